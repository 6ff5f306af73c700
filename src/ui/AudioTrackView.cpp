/*
 * Draws the sound's envelope, the beats, the markers and the play position on the timeline's
 * scale, and turns mouse and key input into requests. The view keeps just the visible range, the
 * overlays, the selection and a drag under way; sound, offset and markers are read from the track
 * when needed. A request leaves as a signal, which the panel connects to the controller, and the
 * track's changed signal then refreshes both the view and the offset box. The selection is a time
 * in ms, not an index, so a move has to update it before the request goes out.
 */
#include "ui/AudioTrackView.h"

#include "controllers/AudioTrackController.h"
#include "data/ReadableColour.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace seq {

namespace {

constexpr qint64 kKeyStepMs = 10;
constexpr qint64 kShiftKeyStepMs = 100;
// The farthest a sound may start from the timeline's zero, either way.
constexpr int kMostOffsetMs = 3600 * 1000;

} // namespace

AudioTrackView::AudioTrackView(audio::AudioTrack &track, QWidget *parent)
    : QWidget(parent)
    , track_(track)
{
    setObjectName(QStringLiteral("AudioTrack"));
    setAccessibleName(tr("Audio track"));
    setToolTip(tr("The sound under the timeline: drag it, or press Left or Right (with Shift: "
                  "100 ms), to move it along. Click a marker to select it, drag it to move "
                  "it, press Delete to delete it; Ctrl+Left and Ctrl+Right select another, "
                  "Alt+Left and Alt+Right move it"));
    setFocusPolicy(Qt::StrongFocus);
    // render() fills the whole area first, so Qt need not clear the background before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    deleteMarker_ = new QAction(tr("Delete Marker"), this);
    deleteMarker_->setObjectName(QStringLiteral("AudioDeleteMarker"));
    deleteMarker_->setShortcut(QKeySequence(Qt::Key_Delete));
    // The shortcut works only while the view itself has the focus, so Delete elsewhere in the
    // window is left alone.
    deleteMarker_->setShortcutContext(Qt::WidgetShortcut);
    deleteMarker_->setEnabled(false);
    connect(deleteMarker_, &QAction::triggered, this, &AudioTrackView::deleteSelectedMarker);
    // The view's own key, as its context menu shows it (the key itself is
    // taken by markerKey first).
    addAction(deleteMarker_);
    connect(&track_, &audio::AudioTrack::changed, this, &AudioTrackView::trackChanged);
    describe();
}

// Drops the selection when its marker is no longer in the track, for example after a marker at
// 2000 ms was deleted. A marker that moved counts as gone too, unless selectedMarker_ already
// holds its new time.
void AudioTrackView::trackChanged()
{
    if (selectedMarker_ && !track_.state().markers.times().contains(*selectedMarker_))
        selectMarker(std::nullopt);
    describe();
    update();
}

// A time that is not one of the track's markers counts as no selection. The action is set before
// the early return because callers that move a marker write selectedMarker_ themselves and then
// call this to have the new time checked.
void AudioTrackView::selectMarker(std::optional<qint64> ms)
{
    if (ms && !track_.state().markers.times().contains(*ms))
        ms.reset();
    deleteMarker_->setEnabled(ms.has_value());
    if (ms == selectedMarker_)
        return;
    selectedMarker_ = ms;
    update();
}

// Finds the nearest marker in whole ms, then measures again in pixels, because rounding can widen
// the reach. At 0.5 ms per pixel, 5 px are 2.5 ms, which rounds to 3 ms or 6 px; the second test
// turns down a marker that far away.
std::optional<qint64> AudioTrackView::markerAt(double x) const
{
    const std::optional<qint64> near = track_.state().markers.nearest(
        std::llround(timeOfX(x)), std::llround(kMarkerGrabPx * msPerPixel()));
    if (near && std::abs(xOfTime(double(*near)) - x) <= kMarkerGrabPx)
        return near;
    return std::nullopt;
}

void AudioTrackView::deleteSelectedMarker()
{
    if (!selectedMarker_)
        return;
    // Copied first, since clearing the selection empties selectedMarker_. The request goes out
    // with nothing selected, so the track's change finds no stale selection.
    const qint64 ms = *selectedMarker_;
    selectMarker(std::nullopt);
    Q_EMIT markerDeleteChosen(ms);
}

void AudioTrackView::describe()
{
    setAccessibleDescription(track_.description());
}

void AudioTrackView::setVisibleRange(double fromMs, double toMs)
{
    // Written as a negation so that NaN is turned down as well as an empty or reversed range. The
    // scale therefore stays above zero, and xOfTime() can divide by it.
    if (!(toMs > fromMs) || (fromMs == fromMs_ && toMs == toMs_))
        return;
    fromMs_ = fromMs;
    toMs_ = toMs;
    update();
}

void AudioTrackView::setMargins(int left, int right)
{
    leftMargin_ = std::max(0, left);
    rightMargin_ = std::max(0, right);
    update();
}

void AudioTrackView::setPlayPosition(std::optional<double> ms)
{
    if (ms == playMs_)
        return;
    playMs_ = ms;
    update();
}

void AudioTrackView::setPreviewMarkers(const QList<qint64> &times)
{
    // Sizes first: Qt 6.4 compares two empty lists with a null pointer.
    if (times.size() == previewMarkers_.size() && (times.isEmpty() || times == previewMarkers_))
        return;
    previewMarkers_ = times;
    update();
}

// The scale of the widget as it is now, used for the pointer. With a width of 900, margins of 50
// and 50 and a range of 0 to 10000 ms, a pixel is 10000 / 800 = 12.5 ms. The span is at least 1,
// so margins wider than the widget do not divide by zero.
double AudioTrackView::msPerPixel() const
{
    const int span = std::max(1, width() - leftMargin_ - rightMargin_);
    return (toMs_ - fromMs_) / span;
}

// The inverse of timeOfX(). With a left margin of 50 and 12.5 ms per pixel from 0, 2000 ms lies at
// 50 + 160 = 210 px, and timeOfX(210) gives 2000 again.
double AudioTrackView::xOfTime(double ms) const
{
    return leftMargin_ + (ms - fromMs_) / msPerPixel();
}

double AudioTrackView::timeOfX(double x) const
{
    return fromMs_ + (x - leftMargin_) * msPerPixel();
}

qint64 AudioTrackView::shownOffset() const
{
    return dragOffset_.value_or(track_.state().offsetMs);
}

void AudioTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, size());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Works out its own scale from `size` instead of calling msPerPixel(), which goes by the widget's
// width, so a picture of another size comes out right. Later layers cover earlier ones: sound,
// middle line, beats, markers, preview, play position.
void AudioTrackView::render(QPainter &painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    const int left = leftMargin_;
    const int columns = std::max(0, size.width() - leftMargin_ - rightMargin_);
    const double middle = size.height() / 2.0;
    const double half = std::max(1.0, size.height() / 2.0 - 2);
    const audio::AudioTrackState &state = track_.state();
    const double perPixel = (toMs_ - fromMs_) / std::max(1, columns);

    if (state.hasSound() && columns > 0) {
        // Uses the shown offset, so the sound follows the pointer during a drag although the track
        // has not changed yet.
        const std::vector<audio::Peak> peaks = state.envelope->columns(
            fromMs_, fromMs_ + perPixel * columns, columns, double(shownOffset()));
        std::vector<QLineF> lines;
        lines.reserve(peaks.size());
        for (int c = 0; c < columns; ++c) {
            const audio::Peak &peak = peaks[size_t(c)];
            // Silent columns get no line of their own; the middle line drawn below stands for
            // them.
            if (peak.high == 0 && peak.low == 0)
                continue;
            const double x = left + c + 0.5;
            // y grows downwards, so the high peak is subtracted from the middle. At a height of
            // 80, middle is 40 and half is 38: a high of 1 starts at y 2 and a low of -1 ends at
            // 79. The extra pixel keeps a line visible where high and low are equal.
            lines.emplace_back(x, middle - peak.high * half, x, middle - peak.low * half + 1);
        }
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawLines(lines.data(), int(lines.size()));
    } else {
        painter.setPen(readableOn(palette().color(QPalette::PlaceholderText),
                                  palette().color(QPalette::Base), kTextContrast));
        painter.drawText(QRect(QPoint(left, 0), QSize(columns, size.height())), Qt::AlignCenter,
                         state.path.isEmpty() ? tr("No sound")
                                              : tr("%1 is missing").arg(state.path));
    }

    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(left, middle), QPointF(left + columns, middle));
    // The beats: short ticks at the top and the bottom, a bar's first beat across.
    for (const audio::BeatGrid::Beat &beat :
         state.grid.beatsBetween(fromMs_, fromMs_ + perPixel * columns, columns / 3)) {
        const double x = left + (double(beat.ms) - fromMs_) / perPixel;
        painter.setPen(QPen(palette().color(QPalette::Mid), beat.bar ? 2 : 1));
        // For a bar's first beat both lines span the full height and coincide. Another beat at a
        // height of 80 gets 16 px at the top and 16 at the bottom.
        const double tick = beat.bar ? size.height() : size.height() / 5.0;
        painter.drawLine(QPointF(x, 0), QPointF(x, tick));
        painter.drawLine(QPointF(x, size.height() - tick), QPointF(x, size.height()));
    }
    for (qint64 marker : state.markers.times()) {
        const bool selected = marker == selectedMarker_;
        // The track keeps the old time until the drag ends, so the dragged marker is drawn from
        // the view's own value.
        const double at = selected && draggedMarker_ ? double(*draggedMarker_) : double(marker);
        const double x = left + (at - fromMs_) / perPixel;
        // Keeps markers outside the visible range from being drawn over the margins.
        if (x < left || x > left + columns)
            continue;
        painter.setPen(selected ? QPen(palette().color(QPalette::Highlight), 3)
                                : QPen(palette().color(QPalette::Link), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    painter.setPen(QPen(palette().color(QPalette::Link), 2, Qt::DotLine));
    for (qint64 marker : previewMarkers_) {
        const double x = left + (double(marker) - fromMs_) / perPixel;
        if (x >= left && x <= left + columns)
            painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    if (playMs_) {
        const double x = left + (*playMs_ - fromMs_) / perPixel;
        painter.setPen(QPen(palette().color(QPalette::Text), 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
}

// Starts a drag of the marker under the pointer, or of the sound when there is none. Without a
// sound the press goes to the base class, so neither can be dragged.
void AudioTrackView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !track_.state().hasSound()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const std::optional<qint64> marker = markerAt(event->position().x());
    // A press away from the markers passes nothing here and so clears the selection.
    selectMarker(marker);
    dragStartX_ = event->position().x();
    if (marker) {
        draggedMarker_ = *marker;
        event->accept();
        return;
    }
    dragStartOffset_ = track_.state().offsetMs;
    event->accept();
}

void AudioTrackView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragStartX_)
        return;
    // Measured from where the press was, not from the last move, so rounding to whole ms does not
    // add up over a long drag.
    const double moved = (event->position().x() - *dragStartX_) * msPerPixel();
    if (draggedMarker_ && selectedMarker_) {
        // selectedMarker_ stays at the starting time throughout the drag; only draggedMarker_
        // moves, and not below zero.
        draggedMarker_ = std::max<qint64>(0, *selectedMarker_ + std::llround(moved));
        update();
        return;
    }
    dragOffset_ =
        std::clamp<qint64>(dragStartOffset_ + std::llround(moved), -kMostOffsetMs, kMostOffsetMs);
    update();
}

// Ends the drag and sends at most one request. The values are copied and the drag state cleared
// before a signal goes out, so a repaint caused by the answer shows the track's values. A click
// without movement yields the old values and sends nothing.
void AudioTrackView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragStartX_)
        return;
    // Takes in the release position, which may differ from that of the last move event.
    mouseMoveEvent(event);
    const std::optional<qint64> chosen = dragOffset_;
    const std::optional<qint64> marker = draggedMarker_;
    dragStartX_.reset();
    dragOffset_.reset();
    draggedMarker_.reset();
    update();
    if (marker && selectedMarker_ && *marker != *selectedMarker_) {
        const qint64 from = *selectedMarker_;
        selectedMarker_ = *marker; // it stays selected where it went
        Q_EMIT markerMoveChosen(from, *marker);
        // Checks the new time against the track: if the move did not take place, the selection is
        // cleared.
        selectMarker(*marker);
    }
    if (chosen && *chosen != track_.state().offsetMs)
        Q_EMIT offsetChosen(*chosen);
}

// Handles the keys meant for markers and returns whether the key is used up; on false
// keyPressEvent() goes on to move the sound. Ctrl is tested before Alt, so with both held another
// marker is selected and none is moved.
bool AudioTrackView::markerKey(QKeyEvent *event)
{
    const QList<qint64> &markers = track_.state().markers.times();
    const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape) && selectedMarker_) {
        if (event->key() == Qt::Key_Delete)
            deleteSelectedMarker();
        else
            selectMarker(std::nullopt);
        return true;
    }
    if (sideways && (event->modifiers() & Qt::ControlModifier) && !markers.isEmpty()) {
        // The marker after (before) the selected one, or the first (last).
        const bool right = event->key() == Qt::Key_Right;
        qint64 next = right ? markers.first() : markers.last();
        if (selectedMarker_) {
            const qsizetype at = markers.indexOf(*selectedMarker_) + (right ? 1 : -1);
            // Stops at the ends instead of wrapping round: with three markers and the last
            // selected, Ctrl+Right gives index 3, which is held to 2.
            next = markers[std::clamp<qsizetype>(at, 0, markers.size() - 1)];
        }
        selectMarker(next);
        return true;
    }
    if (sideways && (event->modifiers() & Qt::AltModifier) && selectedMarker_) {
        const qint64 step = event->modifiers() & Qt::ShiftModifier ? kShiftKeyStepMs : kKeyStepMs;
        const qint64 from = *selectedMarker_;
        const qint64 to = std::max<qint64>(0, from + (event->key() == Qt::Key_Left ? -step : step));
        // A marker at 5 ms goes to 0 with Left, and a further Left sends nothing. The key still
        // counts as used, or it would move the sound instead.
        if (to != from) {
            // Set before the signal, because trackChanged() would otherwise look for the old time
            // and drop the selection.
            selectedMarker_ = to;
            Q_EMIT markerMoveChosen(from, to);
            selectMarker(to);
        }
        return true;
    }
    return false;
}

// A click near a marker selects it first; elsewhere the menu acts on the marker already selected.
// The menu is made once and then reused.
void AudioTrackView::contextMenuEvent(QContextMenuEvent *event)
{
    if (const std::optional<qint64> marker = markerAt(event->pos().x()))
        selectMarker(marker);
    if (!selectedMarker_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName(QStringLiteral("AudioTrackMenu"));
        menu_->addAction(deleteMarker_);
    }
    // Not exec(): nothing waits on the menu.
    menu_->popup(event->globalPos());
    event->accept();
}

bool AudioTrackView::event(QEvent *event)
{
    // Delete deletes the selected marker, whatever else it does in the window.
    if (event->type() == QEvent::ShortcutOverride && selectedMarker_) {
        // Accepting a ShortcutOverride makes Qt send the key as a normal key press rather than
        // trigger a shortcut. It then reaches markerKey() through keyPressEvent(). With no marker
        // selected, the window's shortcuts keep both keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void AudioTrackView::keyPressEvent(QKeyEvent *event)
{
    if (markerKey(event))
        return;
    const qint64 step = event->modifiers() & Qt::ShiftModifier ? kShiftKeyStepMs : kKeyStepMs;
    if (!track_.state().hasSound() ||
        (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Starts from the track's offset, so each press builds on the result of the one before.
    const qint64 offset = track_.state().offsetMs + (event->key() == Qt::Key_Left ? -step : step);
    Q_EMIT offsetChosen(std::clamp<qint64>(offset, -kMostOffsetMs, kMostOffsetMs));
}

AudioTrackPanel::AudioTrackPanel(AudioTrackController &controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , view_(new AudioTrackView(controller.track(), this))
    , offset_(new QSpinBox(this))
{
    setObjectName(QStringLiteral("AudioTrackPanel"));
    auto *label = new QLabel(tr("Audio offset (ms)"), this);
    label->setBuddy(offset_);
    offset_->setObjectName(QStringLiteral("AudioOffset"));
    offset_->setAccessibleName(tr("Audio offset (ms)"));
    offset_->setToolTip(tr("Where the sound starts on the timeline, in ms; type a value and "
                           "press Enter, or use Up and Down"));
    offset_->setRange(-kMostOffsetMs, kMostOffsetMs);
    // Without this, typing 250 would set 2, 25 and 250 in turn, each as a change of its own.
    offset_->setKeyboardTracking(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(offset_);
    row->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(view_, 1);

    connect(view_, &AudioTrackView::offsetChosen, &controller_, &AudioTrackController::setOffset);
    connect(view_, &AudioTrackView::markerMoveChosen, &controller_,
            &AudioTrackController::moveMarker);
    connect(view_, &AudioTrackView::markerDeleteChosen, &controller_,
            &AudioTrackController::removeMarker);
    connect(offset_, &QSpinBox::valueChanged, this, [this](int ms) {
        // Leaves out a request that would set the offset the track already has.
        if (ms != controller_.track().state().offsetMs)
            controller_.setOffset(ms);
    });
    connect(&controller_.track(), &audio::AudioTrack::changed, this, &AudioTrackPanel::showOffset);
    showOffset();
}

void AudioTrackPanel::showOffset()
{
    const audio::AudioTrackState &state = controller_.track().state();
    // setValue() would otherwise send valueChanged while the box merely follows the track, and the
    // box could pass a value it had to limit back as a new offset.
    const QSignalBlocker blocker(offset_);
    offset_->setValue(int(state.offsetMs));
    offset_->setEnabled(state.hasSound());
}

} // namespace seq
