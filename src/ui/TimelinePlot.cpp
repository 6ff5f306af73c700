/*
 * The interactive timeline: it paints the controller's sequence and turns mouse, wheel and keys
 * into calls on the controller, which does the editing. The view is startMs_ and zoom_; total_ is
 * the time across the plot that follows from them, kept so that painting and hit tests convert
 * alike. A press chooses a gesture, moves feed it and the release ends it. The controller's and
 * the player's signals bring the repaints, and each paint works from a fresh frame().
 */
#include "ui/TimelinePlot.h"

#include "audio/AudioTrack.h"
#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace seq {

namespace {

constexpr double kGrab = 4;      // pixels a boundary or a point may be missed by
constexpr int kPlayFrameMs = 30; // the play cursor's repaints

} // namespace

TimelinePlot::TimelinePlot(TimelineController &controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("TimelinePlot"));
    setAccessibleName(tr("Sequence timeline"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt then doesn't clear the background before a paint, so paintEvent() has to cover the whole
    // widget; the content picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    colours_ = TimelineColours::fromPalette(palette());
    connect(&controller_, &TimelineController::timelineChanged, this, [this] {
        setStartMs(startMs_); // the sequence may have become shorter
        update();
        describe();
    });
    playFrames_ = new QTimer(this);
    playFrames_->setInterval(kPlayFrameMs);
    connect(playFrames_, &QTimer::timeout, this, &TimelinePlot::followPlay);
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

void TimelinePlot::setPlayer(const TimelinePlayer *player)
{
    player_ = player;
    // Without a player nothing is connected; followPlay() and frame() test for null themselves.
    if (!player_)
        return;
    // Repainted just after each step has gone out, and between steps only
    // while there is time for a paint before the next one is due: the steps'
    // timing comes before the cursor's smoothness.
    connect(player_, &TimelinePlayer::stepPlayed, this, [this] { update(); });
    connect(player_, &TimelinePlayer::playingChanged, this, [this](bool playing) {
        if (playing)
            playFrames_->start();
        else
            playFrames_->stop();
        update();
    });
}

void TimelinePlot::followPlay()
{
    // After a paint of 5 ms, a frame is skipped when the next step is due in less than 12 ms.
    if (!player_ || !player_->isPlaying())
        return;
    // Kept in view: when the cursor leaves the part shown, the part shown
    // moves on to begin just before it.
    if (player_->msToNextStep() < 2 * lastPaintMs_ + 2)
        return;
    const double at = player_->cursorMs();
    const double shown = shownMs();
    // With 5000 ms shown from 0, a cursor at 4800 moves the start to 4550. In the last stretch the
    // start is already the latest allowed, so setStartMs() changes nothing and the cursor runs on
    // towards the edge.
    if (zoom_ > 1 && (at < startMs_ || at > startMs_ + shown * 0.95))
        setStartMs(at - shown * 0.05);
    update();
}

double TimelinePlot::sequenceMs()
{
    // Steps previewed past the sequence's end are shown too.
    // So is a sound that runs on after the last step.
    const int previewed = preview_ ? preview_->totalMs() : 0;
    // At least 1 ms, so that an empty sequence doesn't make the conversions divide by zero.
    return std::max({1.0, controller_.lengthMs(), double(previewed)});
}

// The steps aren't copied: sequenceMs() and frame() read them through the pointer later, so they
// must stay alive until another model or null is set.
void TimelinePlot::setPreview(const TimelineModel *steps, int channel)
{
    preview_ = steps;
    previewChannel_ = channel;
    update();
}

// The time across the plot at the present zoom: 10000 ms at zoom 4 shows 2500. Very high zooms
// stop at kLeastShownMs, and a sequence shorter than that is shown whole.
double TimelinePlot::shownMs()
{
    const double whole = sequenceMs();
    return std::min(whole, std::max(whole / zoom_, kLeastShownMs));
}

void TimelinePlot::setZoom(double zoom)
{
    zoomAround(zoom, plotArea().center().x());
}

// Keeps the time under x in place. With 10000 ms shown from 0 and x in the middle, the anchor is
// 5000 and the share 0.5; at zoom 2, 5000 ms are shown and the start becomes 5000 - 2500 = 2500.
// Near either end setStartMs() limits the start, and the anchor shifts.
void TimelinePlot::zoomAround(double zoom, double x)
{
    total_ = shownTotal();
    const double anchor = timeOfX(x);
    const double share = (x - plotArea().left()) / plotArea().width();
    // A zoom that isn't finite counts as 1. The further limit below keeps zoom_ from growing while
    // the view stands still, which zooming out would first have to undo.
    const double wanted = std::clamp(std::isfinite(zoom) ? zoom : 1.0, 1.0, kMostZoom);
    // The zoom goes no further than kLeastShownMs across.
    zoom_ = std::min(wanted, std::max(1.0, sequenceMs() / kLeastShownMs));
    total_ = shownTotal();
    startMs_ = anchor - share * total_;
    setStartMs(startMs_);
    // setStartMs() returns early when the start needed no limiting, so the repaint and the signal
    // are given here as well.
    update();
    Q_EMIT viewChanged();
}

void TimelinePlot::zoomIn()
{
    setZoom(zoom_ * 2);
}

void TimelinePlot::zoomOut()
{
    setZoom(zoom_ / 2);
}

void TimelinePlot::fit()
{
    setZoom(1);
}

void TimelinePlot::setStartMs(double ms)
{
    // At zoom 1 the latest start is 0. If 10000 ms shrink to 6000 at zoom 2, 3000 are shown and a
    // start of 5000 falls back to 3000.
    const double latest = std::max(0.0, sequenceMs() - shownMs());
    const double start = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, latest);
    if (start == startMs_)
        return;
    startMs_ = start;
    update();
    Q_EMIT viewChanged();
}

double TimelinePlot::shownTotal()
{
    // During a drag the scale stays as it was at the press. Otherwise lengthening a step would
    // change the scale, and with it the time under a pointer that hasn't moved.
    if (heldTotal_)
        return *heldTotal_;
    return shownMs();
}

// Uses total_ as last set, as does timeOfX(). Code that converts outside a paint first sets it
// from shownTotal().
double TimelinePlot::xOfTime(double ms) const
{
    const QRectF area = plotArea();
    return area.left() + (ms - startMs_) / total_ * area.width();
}

double TimelinePlot::timeOfX(double x) const
{
    const QRectF area = plotArea();
    return startMs_ + (x - area.left()) / area.width() * total_;
}

double TimelinePlot::yOfPosition(double position) const
{
    const QRectF area = plotArea();
    return area.bottom() - position / 255.0 * area.height();
}

// The inverse of yOfPosition(), without limits: above the plot it gives more than 255, below it
// less than 0.
double TimelinePlot::positionOfY(double y) const
{
    const QRectF area = plotArea();
    return (area.bottom() - y) / area.height() * 255.0;
}

void TimelinePlot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        colours_ = TimelineColours::fromPalette(palette());
    QWidget::changeEvent(event);
}

void TimelinePlot::paintEvent(QPaintEvent *)
{
    QElapsedTimer took;
    took.start();
    // The content into a picture of the plot's own, which the painter fills
    // several times faster than the window's (see TimelinePainter), then the
    // texts and the cursors straight onto the window.
    const TimelineFrame shown = frame();
    const qreal ratio = devicePixelRatioF();
    // In device pixels: a widget of 800 by 300 at a ratio of 1.5 gets a picture of 1200 by 450. It
    // is kept between paints and made anew only when the size or the ratio changes.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (content_.size() != pixels || content_.devicePixelRatio() != ratio) {
        content_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        content_.setDevicePixelRatio(ratio);
    }
    {
        // In a block of its own, so that this painter has finished with the picture before the
        // picture is drawn onto the window.
        QPainter inside(&content_);
        TimelinePainter::paintContent(inside, size(), shown);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), content_);
    TimelinePainter::paintOverlay(painter, size(), shown);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // One pixel less each way, since the outline would otherwise fall outside the widget on
        // the right and at the bottom.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // followPlay() judges by this whether another paint fits in before the next step.
    lastPaintMs_ = double(took.nsecsElapsed()) / 1e6;
}

// The frame points to the controller's model and too-short steps rather than copying them, so it
// is meant for immediate use. It also refreshes total_, which keeps later conversions in step with
// what was painted.
TimelineFrame TimelinePlot::frame()
{
    TimelineFrame shown;
    shown.model = &controller_.model();
    shown.tooShort = &controller_.tooShortSteps();
    shown.offGrid = controller_.boardDrift().offGridSteps;
    for (int c = 0; c < kChannels; ++c)
        shown.shown[std::size_t(c)] = controller_.channelShown(c);
    shown.selected = controller_.selectedStep();
    shown.played = controller_.playingStep();
    shown.scrubMs = controller_.scrubTime();
    if (player_ && player_->isPlaying()) {
        // While playing, the player's step takes the place of the controller's.
        shown.played = player_->step();
        shown.playMs = player_->cursorMs();
    }
    if (const audio::AudioTrack *track = controller_.markerTrack()) {
        shown.markers = track->state().markers.times();
        shown.grid = track->state().grid;
    }
    shown.preview = preview_;
    shown.previewChannel = previewChannel_;
    total_ = shownTotal();
    shown.startMs = startMs_;
    shown.totalMs = total_;
    shown.colours = colours_;
    return shown;
}

// The size may differ from the widget's; the stretch of time shown stays the same.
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
    // The margin lets the last step's end be grabbed from just outside the plot.
    if (at.x() < area.left() - kGrab || at.x() > area.right() + kGrab)
        return;
    const double t = timeOfX(at.x());
    // stepAt() is asked only about times within the sequence.
    const int under = t >= 0 && t < m.totalMs() ? m.stepAt(t) : -1;
    // A commanded point of a shown channel under the pointer.
    if (under >= 0) {
        int nearest = -1;
        double best = kGrab + 1;
        for (int c = 0; c < m.channelCount(); ++c) {
            if (!controller_.channelShown(c))
                continue;
            // Only the height counts, so the commanded line can be taken anywhere along the step.
            // It must be less than 5 pixels away; of channels at the same distance the lowest
            // wins.
            const double distance = std::abs(yOfPosition(m.commanded(under, c)) - at.y());
            if (distance < best) {
                best = distance;
                nearest = c;
            }
        }
        // Points come before boundaries. If the controller refuses the drag, the press goes on to
        // the boundaries and then to plain selection.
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
        // With <=, if steps 2 and 3 end at the same place, step 3 is taken.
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
        // A boundary's drag gives the step's new length: a step starting at 400 ms with the
        // pointer at 650 becomes 250.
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
    // After Escape the gesture is already None, so the release calls neither endScrub() nor
    // endDrag().
    const Gesture ended = gesture_;
    gesture_ = Gesture::None;
    if (ended == Gesture::Scrub)
        controller_.endScrub();
    else if (ended == Gesture::Drag)
        controller_.endDrag();
    // Released only after the drag has ended; the repaint then takes the scale of the new length.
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
        controller_.setPlayCursor(0);
        break;
    case Qt::Key_End:
        controller_.selectLast();
        controller_.setPlayCursor(controller_.lengthMs());
        break;
    case Qt::Key_Space:
        Q_EMIT playKeyPressed();
        break;
    case Qt::Key_Escape:
        // Only a drag is cancelled here. Without one, Escape goes to QWidget, which lets it pass
        // on to the parent.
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

void TimelinePlot::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch is 120 units and zooms by 1.5; half a notch gives about 1.22, so two halves
        // make a whole one.
        if (steps != 0)
            zoomAround(zoom_ * std::pow(1.5, steps / 120.0), event->position().x());
        event->accept();
        return;
    }
    // At zoom 1 everything is in view, so the wheel is left to the parent.
    if (zoom_ > 1 && (steps != 0 || event->angleDelta().x() != 0)) {
        const int delta = steps != 0 ? steps : event->angleDelta().x();
        // One notch moves by an eighth of the time shown, 250 ms of 2000; a positive delta goes to
        // earlier times.
        setStartMs(startMs_ - delta / 120.0 * shownMs() / 8);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

} // namespace seq
