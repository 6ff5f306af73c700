#pragma once

// The main window's client area: the controls sit at fixed places in a
// client of a fixed layout size, inside a scroll area. A window smaller than
// the layout scrolls (the scroll bars reach every control); a larger one
// gives the client the room beyond the layout, which the window hands to the
// controls that grow (grown()).

#include <QScrollArea>

namespace seq {

class LayoutScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes `client`, laid out at `layoutSize`.
    LayoutScrollArea(QWidget *client, const QSize &layoutSize, QWidget *parent = nullptr);

    // The whole layout, without scroll bars.
    QSize sizeHint() const override;
    QSize layoutSize() const { return layoutSize_; }

Q_SIGNALS:
    // The client is larger than the layout by `extra` (0 by 0 when it is not).
    void grown(QSize extra);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSize layoutSize_;
    QSize extra_;
};

} // namespace seq
