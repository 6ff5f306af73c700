#pragma once

// The plot of the sequence timeline as a widget: it paints what the
// TimelineController holds (through TimelinePainter) and hands the mouse and
// the keys to it; it decides nothing itself.

#include "ui/TimelinePainter.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace seq {

class TimelineController;

class TimelinePlot : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePlot(TimelineController &controller, QWidget *parent = nullptr);

    // Paints the whole plot at `size` (the widget, a picture, a benchmark).
    void render(QPainter &painter, QSize size);

    // Where things are, in the widget's coordinates at its size now.
    QRectF plotArea() const;
    double xOfTime(double ms) const;
    double timeOfX(double x) const;
    double yOfPosition(double position) const;
    double positionOfY(double y) const;
    static constexpr int kScrubHeight = TimelinePainter::kScrubHeight;

    QSize sizeHint() const override { return {900, 420}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Gesture { None, Scrub, Drag };
    TimelineFrame frame();
    double shownTotal();
    void describe();

    TimelineController &controller_;
    Gesture gesture_ = Gesture::None;
    // The time scale is held while a drag widens or narrows the sequence, so
    // the step under the pointer stays under it.
    std::optional<double> heldTotal_;
    double total_ = 1; // the time across the plot at the last paint
};

} // namespace seq
