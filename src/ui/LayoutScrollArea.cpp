#include "ui/LayoutScrollArea.h"

#include <QEvent>

namespace seq {

LayoutScrollArea::LayoutScrollArea(QWidget *client, const QSize &layoutSize, QWidget *parent)
    : QScrollArea(parent)
    , layoutSize_(layoutSize)
{
    client->setMinimumSize(layoutSize);
    client->resize(layoutSize);
    // The client fills the viewport, never less than the layout: the scroll
    // bars come where the viewport is the smaller.
    setWidgetResizable(true);
    setWidget(client);
    setFrameShape(QFrame::NoFrame);
    client->installEventFilter(this);
}

QSize LayoutScrollArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return layoutSize_ + QSize(frame, frame);
}

bool LayoutScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::Resize) {
        const QSize extra = (widget()->size() - layoutSize_).expandedTo(QSize(0, 0));
        if (extra != extra_) {
            extra_ = extra;
            Q_EMIT grown(extra);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace seq
