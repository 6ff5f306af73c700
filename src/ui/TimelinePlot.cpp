#include "ui/TimelinePlot.h"

#include "controllers/TimelineController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace seq {

namespace {

constexpr double kGrab = 4; // pixels a boundary or a point may be missed by

} // namespace

TimelinePlot::TimelinePlot(TimelineController &controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("TimelinePlot"));
    setAccessibleName(QStringLiteral("Sequence timeline"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    connect(&controller_, &TimelineController::timelineChanged, this, [this] {
        update();
        describe();
    });
    connect(&controller_, &TimelineController::stepPreviewed, this, [this] { update(); });
    connect(&controller_, &TimelineController::cursorsChanged, this, [this] {
        update();
        describe();
    });
}

void TimelinePlot::describe()
{
    setAccessibleDescription(controller_.selectionDescription());
}

QRectF TimelinePlot::plotArea() const
{
    return TimelinePainter::plotArea(size());
}

double TimelinePlot::shownTotal()
{
    if (heldTotal_)
        return *heldTotal_;
    return std::max(1, controller_.model().totalMs());
}

double TimelinePlot::xOfTime(double ms) const
{
    const QRectF area = plotArea();
    return area.left() + ms / total_ * area.width();
}

double TimelinePlot::timeOfX(double x) const
{
    const QRectF area = plotArea();
    return (x - area.left()) / area.width() * total_;
}

double TimelinePlot::yOfPosition(double position) const
{
    const QRectF area = plotArea();
    return area.bottom() - position / 255.0 * area.height();
}

double TimelinePlot::positionOfY(double y) const
{
    const QRectF area = plotArea();
    return (area.bottom() - y) / area.height() * 255.0;
}

void TimelinePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TimelinePainter::paint(painter, size(), frame());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

TimelineFrame TimelinePlot::frame()
{
    TimelineFrame shown;
    shown.model = &controller_.model();
    shown.tooShort = &controller_.tooShortSteps();
    for (int c = 0; c < kChannels; ++c)
        shown.shown[std::size_t(c)] = controller_.channelShown(c);
    shown.selected = controller_.selectedStep();
    shown.played = controller_.playingStep();
    shown.scrubMs = controller_.scrubTime();
    total_ = shownTotal();
    shown.totalMs = total_;
    return shown;
}

void TimelinePlot::render(QPainter &painter, QSize size)
{
    TimelinePainter::paint(painter, size, frame());
}

// ---- Mouse and keys ------------------------------------------------------------

void TimelinePlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const TimelineModel &m = controller_.model();
    total_ = shownTotal();
    const QPointF at = event->position();
    const QRectF area = plotArea();
    if (at.y() < kScrubHeight) {
        gesture_ = Gesture::Scrub;
        controller_.scrubTo(timeOfX(at.x()));
        return;
    }
    if (at.x() < area.left() - kGrab || at.x() > area.right() + kGrab)
        return;
    const double t = timeOfX(at.x());
    const int under = t >= 0 && t < m.totalMs() ? m.stepAt(t) : -1;
    // A commanded point of a shown channel under the pointer.
    if (under >= 0) {
        int nearest = -1;
        double best = kGrab + 1;
        for (int c = 0; c < m.channelCount(); ++c) {
            if (!controller_.channelShown(c))
                continue;
            const double distance = std::abs(yOfPosition(m.commanded(under, c)) - at.y());
            if (distance < best) {
                best = distance;
                nearest = c;
            }
        }
        if (nearest >= 0 && controller_.beginPointDrag(under, nearest)) {
            controller_.selectStep(under);
            heldTotal_ = total_;
            gesture_ = Gesture::Drag;
            return;
        }
    }
    // A step's right boundary (the later of steps ending there).
    int boundary = -1;
    double best = kGrab + 1;
    for (int k = 0; k < m.stepCount(); ++k) {
        const double distance = std::abs(xOfTime(m.stepEndMs(k)) - at.x());
        if (distance <= best) {
            best = distance;
            boundary = k;
        }
    }
    if (boundary >= 0 && controller_.beginDurationDrag(boundary)) {
        controller_.selectStep(boundary);
        heldTotal_ = total_;
        gesture_ = Gesture::Drag;
        return;
    }
    if (under >= 0)
        controller_.selectStep(under);
}

void TimelinePlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (gesture_ == Gesture::Scrub) {
        controller_.scrubTo(timeOfX(at.x()));
    } else if (gesture_ == Gesture::Drag && controller_.drag()) {
        const TimelineController::Drag &drag = *controller_.drag();
        if (drag.kind == TimelineController::DragKind::Duration)
            controller_.dragDurationTo(timeOfX(at.x()) -
                                       controller_.model().stepStartMs(drag.step));
        else
            controller_.dragPointTo(positionOfY(at.y()));
    }
}

void TimelinePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Gesture ended = gesture_;
    gesture_ = Gesture::None;
    if (ended == Gesture::Scrub)
        controller_.endScrub();
    else if (ended == Gesture::Drag)
        controller_.endDrag();
    heldTotal_.reset();
    update();
}

void TimelinePlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->position().y() < kScrubHeight)
        return;
    const TimelineModel &m = controller_.model();
    total_ = shownTotal();
    const double t = timeOfX(event->position().x());
    if (t >= 0 && t < m.totalMs())
        controller_.activateStep(m.stepAt(t));
}

void TimelinePlot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        controller_.selectPrevious();
        break;
    case Qt::Key_Right:
        controller_.selectNext();
        break;
    case Qt::Key_Home:
        controller_.selectFirst();
        break;
    case Qt::Key_End:
        controller_.selectLast();
        break;
    case Qt::Key_Escape:
        if (gesture_ == Gesture::Drag) {
            controller_.cancelDrag();
            gesture_ = Gesture::None;
            heldTotal_.reset();
            break;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace seq
