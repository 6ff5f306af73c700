/*
 * Keeps a timed model of the step list and turns gestures on it into selections, previews and
 * edits of the list. Two flags drive the recalculation: stale_ makes sync() rebuild the model, and
 * tooShortStale_, set by a rebuild, a speed change or a drag, makes refreshTooShort() list the
 * short steps again. Code that needs the current steps therefore goes through model() or sync()
 * first. A drag lives in drag_ and in the model until endDrag() writes its value to the list,
 * while scrubbing and activating a step act through the channel controls.
 */
#include "controllers/TimelineController.h"

#include "audio/AudioTrack.h"
#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "data/Position.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace seq {

TimelineController::TimelineController(const Configuration &config, StepListModel &list,
                                       ChannelPanelView &view, ChannelControls &channels,
                                       WorkChanges &changes, QObject *parent)
    : QObject(parent)
    , config_(config)
    , list_(list)
    , view_(view)
    , channels_(channels)
    , changes_(changes)
{
    // The array starts out all false, which would hide every channel.
    shown_.fill(true);
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        sync();
        Q_EMIT timelineChanged();
        Q_EMIT cursorsChanged();
    });
    // A step just added is selected as it is made: "Play" still starts at
    // step 0 then, not at the one step at the end.
    connect(&list_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) {
                // When several rows come in at once, the last one counts as the added step. It may
                // already be selected when this runs; if the selection follows a moment later,
                // selectionChanged() sets the flag instead.
                addedStep_ = last;
                addedSelected_ = selectedStep() == last;
                // Selected as it is made, or not at all.
                QTimer::singleShot(0, this, [this] {
                    // This runs once control is back in the event loop. If the new row was not
                    // selected by then, the mark is dropped, so that a later selection of that row
                    // counts as an ordinary one.
                    if (!addedSelected_)
                        addedStep_ = -1;
                });
            });
}

QString TimelineController::dragCaption(DragKind kind)
{
    return kind == DragKind::Duration ? tr("Change Duration") : tr("Move Point");
}

// ---- Following the work ----------------------------------------------------

void TimelineController::workChanged()
{
    // The flag is set even while the timer is pending, because a reader may have called sync() and
    // cleared it since the timer was started.
    stale_ = true;
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

void TimelineController::sync()
{
    if (!stale_)
        return;
    stale_ = false;
    TimelineSequence sequence = TimelineSequence::fromSteps(
        list_.steps(), [this](int step) { return list_.breakFlag(step); }, config_);
    // The chosen speeds are kept in this class, so each rebuild has to put them into the new
    // sequence before the model takes it over.
    sequence.servoSpeed = speeds_[0].secondsPer60Degrees();
    for (int c = 0; c < kChannels; ++c)
        sequence.channelSpeeds[std::size_t(c)] = speeds_[std::size_t(c)].secondsPer60Degrees();
    model_.setSequence(std::move(sequence));
    tooShortStale_ = true;
    if (drag_) {
        // The sequence changed under a drag: the drag goes on over it, or ends
        // when its step has gone.
        if (drag_->step >= model_.stepCount())
            drag_.reset();
        else
            applyDrag();
    }
    // With -1 the next scrubTo() shows and sends whatever step it finds, even one with the same
    // number as before.
    if (scrubbedStep_ >= model_.stepCount())
        scrubbedStep_ = -1;
}

// The reference is to the member itself, so a later rebuild or drag changes what the caller sees
// through it.
const TimelineModel &TimelineController::model()
{
    sync();
    return model_;
}

void TimelineController::setServoSpeed(double secondsPer60Degrees)
{
    const ServoSpeed speed(secondsPer60Degrees);
    // All channels are compared, not just channel 0: if channel 3 has a speed of its own, setting
    // the speed that channel 0 already has still brings channel 3 back into line.
    if (std::all_of(speeds_.begin(), speeds_.end(),
                    [&speed](const ServoSpeed &s) { return s == speed; }))
        return;
    speeds_.fill(speed);
    // If the model was stale, this rebuild already picks up the new speeds. If it was not, sync()
    // does nothing and the next call brings the speed into the model.
    sync();
    model_.setServoSpeed(speed.secondsPer60Degrees());
    tooShortStale_ = true;
    Q_EMIT timelineChanged();
}

double TimelineController::channelSpeed(int channel) const
{
    return channel >= 0 && channel < kChannels ? speeds_[std::size_t(channel)].secondsPer60Degrees()
                                               : ServoSpeed::kDefault;
}

void TimelineController::setChannelSpeed(int channel, double secondsPer60Degrees)
{
    if (channel < 0 || channel >= kChannels)
        return;
    const ServoSpeed speed(secondsPer60Degrees);
    if (speed == speeds_[std::size_t(channel)])
        return;
    speeds_[std::size_t(channel)] = speed;
    sync();
    model_.setChannelSpeed(channel, speed.secondsPer60Degrees());
    tooShortStale_ = true;
    Q_EMIT timelineChanged();
}

bool TimelineController::channelShown(int channel) const
{
    return channel >= 0 && channel < kChannels && shown_[channel];
}

void TimelineController::setChannelShown(int channel, bool shown)
{
    if (channel < 0 || channel >= kChannels || shown_[channel] == shown)
        return;
    shown_[channel] = shown;
    Q_EMIT timelineChanged();
}

// ---- Steps too short ---------------------------------------------------------

void TimelineController::refreshTooShort()
{
    // This comes before the flag is tested, because a rebuild in sync() is one of the things that
    // set it.
    sync();
    if (!tooShortStale_)
        return;
    tooShortStale_ = false;
    std::vector<TooShortStep> entries = model_.tooShortSteps();
    if (entries == tooShort_ && !tooShortTexts_.isEmpty())
        return;
    tooShort_ = std::move(entries);
    tooShortTexts_.clear();
    const QString format = TimelineModel::tooShortFormat();
    for (const TooShortStep &entry : tooShort_)
        tooShortTexts_ << model_.tooShortText(entry, format);
    // The listing gets a line even when no step is too short. That line has no entry in tooShort_,
    // so the two lists then differ in length.
    if (tooShortTexts_.isEmpty())
        tooShortTexts_ << (model_.stepCount() == 0 ? TimelineModel::noStepsText()
                                                   : TimelineModel::allLongEnoughText());
}

const std::vector<TooShortStep> &TimelineController::tooShortSteps()
{
    refreshTooShort();
    return tooShort_;
}

const QStringList &TimelineController::tooShortListing()
{
    refreshTooShort();
    return tooShortTexts_;
}

void TimelineController::activateTooShortEntry(int index)
{
    const std::vector<TooShortStep> &entries = tooShortSteps();
    // The check also covers a click on the single line shown when there are no entries: index 0 is
    // then not below the size of 0, and nothing is selected.
    if (index >= 0 && index < int(entries.size()))
        selectStep(entries[std::size_t(index)].step);
}

// ---- The board's 20-ms grid -----------------------------------------------------

namespace {

std::vector<int> durationsOf(const TimelineModel &model)
{
    std::vector<int> durations(std::size_t(model.stepCount()));
    for (int k = 0; k < model.stepCount(); ++k)
        durations[std::size_t(k)] = model.durationMs(k);
    return durations;
}

} // namespace

BoardDrift TimelineController::boardDrift()
{
    // The qualifier is needed because the member function of the same name hides the free
    // function.
    return seq::boardDrift(durationsOf(model()));
}

QString TimelineController::boardDriftText()
{
    return model().stepCount() == 0 ? TimelineModel::noStepsText()
                                    : seq::boardDriftText(boardDrift());
}

QString TimelineController::fitCaption()
{
    return tr("Fit to the Board's 20-ms Grid");
}

bool TimelineController::fitToBoardGrid()
{
    // A running drag has changed a duration in the model only. It is taken back first, so that the
    // comparison with the list's durations below is not upset by a preview.
    cancelDrag();
    const TimelineModel &timeline = model();
    // The list's own durations: one the timeline shows as 0 (a negative one)
    // is fitted to 0 too.
    std::vector<int> durations(std::size_t(timeline.stepCount()));
    bool offGrid = false;
    for (int k = 0; k < timeline.stepCount(); ++k) {
        durations[std::size_t(k)] = list_.step(k).durationMs;
        offGrid = offGrid || !onBoardGrid(durations[std::size_t(k)]) ||
                  durations[std::size_t(k)] != timeline.durationMs(k);
    }
    if (!offGrid)
        return false;
    // All durations go in together, since a step's edge lies at the sum of the durations up to it
    // and cannot be fitted from its own duration alone.
    const std::vector<int> fitted = fittedToBoardGrid(durations);
    const ChangeScope change(changes_, fitCaption());
    for (int k = 0; k < int(fitted.size()); ++k) {
        if (fitted[std::size_t(k)] == durations[std::size_t(k)])
            continue;
        // The step is copied and only its duration replaced, so its positions and other fields
        // survive.
        Step step = list_.step(k);
        step.durationMs = fitted[std::size_t(k)];
        list_.setStep(k, step);
    }
    return true;
}

// ---- Selection ---------------------------------------------------------------

int TimelineController::selectedStep() const
{
    return list_.selectedIndex();
}

void TimelineController::selectStep(int step)
{
    // This check lets the callers pass an index without testing for an empty list: selectLast()
    // then passes -1 and selectFirst() 0, and both do nothing.
    if (step < 0 || step >= list_.rowCount())
        return;
    // The play cursor goes even when the step is already selected, which is why cursorsChanged()
    // is emitted below whether or not the selection moved.
    playCursorMs_.reset();
    addedStep_ = -1; // picked by hand, even the step just added
    if (list_.selectedIndex() != step)
        list_.setSelectedIndex(step);
    Q_EMIT cursorsChanged();
}

void TimelineController::activateStep(int step)
{
    if (step < 0 || step >= list_.rowCount())
        return;
    selectStep(step);
    // As the list's double-click: the step onto the sliders, then to the board.
    channels_.ShowStep(step);
    channels_.SendStep(step);
}

void TimelineController::selectPrevious()
{
    const int selected = selectedStep();
    // There is no wrapping: step 0 stays at 0, and with nothing selected (-1) the first step is
    // taken.
    selectStep(selected <= 0 ? 0 : selected - 1);
}

void TimelineController::selectNext()
{
    const int selected = selectedStep();
    selectStep(selected < 0 ? 0 : std::min(selected + 1, list_.rowCount() - 1));
}

void TimelineController::selectFirst()
{
    selectStep(0);
}

void TimelineController::selectLast()
{
    selectStep(list_.rowCount() - 1);
}

void TimelineController::selectionChanged()
{
    const int selected = selectedStep();
    // Selecting the row just inserted confirms the mark for the zero timer set in the constructor;
    // selecting another row removes it.
    if (selected == addedStep_)
        addedSelected_ = true;
    else
        addedStep_ = -1;
    // The cursor survives a notification that leaves the selection as it was when the cursor was
    // set, and goes once another row is selected.
    if (playCursorMs_ && selected != cursorSelection_)
        playCursorMs_.reset();
    Q_EMIT cursorsChanged();
}

QString TimelineController::selectionDescription()
{
    const TimelineModel &timeline = model();
    const int step = selectedStep();
    if (step < 0 || step >= timeline.stepCount())
        return tr("No step selected");
    return tr("Step %1 selected: %2 ms, from %3 ms to %4 ms")
        .arg(step)
        .arg(timeline.durationMs(step))
        .arg(timeline.stepStartMs(step))
        .arg(timeline.stepEndMs(step));
}

// ---- Drags -------------------------------------------------------------------

bool TimelineController::beginDurationDrag(int step)
{
    const TimelineModel &timeline = model();
    if (step < 0 || step >= timeline.stepCount())
        return false;
    const int duration = timeline.durationMs(step);
    // The original and the current value start equal, so a press released without a move commits
    // nothing in endDrag().
    drag_ = Drag{DragKind::Duration, step, 0, duration, duration};
    return true;
}

int TimelineController::dragDurationTo(double ms)
{
    if (!drag_ || drag_->kind != DragKind::Duration)
        return 0;
    const qint64 start = model().stepStartMs(drag_->step);
    // Snapping works on the edge's place in the whole sequence, not on the duration: a step that
    // starts at 2000 ms and is dragged to 527 ms has its edge sought at 2527 ms. A value that is
    // not finite puts the edge at the step's start.
    const int snapped = snappedEdgeDuration(
        {start, std::isfinite(ms) ? double(start) + ms : double(start), markerSnapMs_},
        edgeTargets_);
    // Mouse moves that snap to the value already shown cause no model change and no signal.
    if (snapped != drag_->value) {
        drag_->value = snapped;
        applyDrag();
        Q_EMIT stepPreviewed(drag_->step);
    }
    return snapped;
}

void TimelineController::setMarkerSnap(const audio::AudioTrack *track, double withinMs)
{
    // markers_ is in edgeTargets_ from the start, so changing its track is enough; a null track
    // makes it offer no target.
    markers_.track = track;
    markerSnapMs_ = withinMs;
}

void TimelineController::addEdgeTargets(const EdgeTargets *source)
{
    // Null and a source already in the list are ignored, so one removal is enough however often a
    // source was added.
    if (source && std::find(edgeTargets_.begin(), edgeTargets_.end(), source) == edgeTargets_.end())
        edgeTargets_.push_back(source);
}

void TimelineController::removeEdgeTargets(const EdgeTargets *source)
{
    // The built-in marker source cannot be removed here; setMarkerSnap() with a null track
    // silences it.
    if (source != &markers_)
        edgeTargets_.erase(std::remove(edgeTargets_.begin(), edgeTargets_.end(), source),
                           edgeTargets_.end());
}

std::optional<qint64> TimelineController::MarkerTargets::nearestTarget(qint64 ms,
                                                                       qint64 withinMs) const
{
    return track ? track->state().markers.nearest(ms, withinMs) : std::nullopt;
}

bool TimelineController::beginPointDrag(int step, int channel)
{
    const TimelineModel &timeline = model();
    if (step < 0 || step >= timeline.stepCount() || channel < 0 ||
        channel >= timeline.channelCount())
        return false;
    const int position = timeline.commanded(step, channel);
    drag_ = Drag{DragKind::Point, step, channel, position, position};
    return true;
}

int TimelineController::dragPointTo(double position)
{
    if (!drag_ || drag_->kind != DragKind::Point)
        return 0;
    // The value is rounded and clamped before the conversion to int, which could not hold every
    // double: 300.4 becomes 300 and then 255, and -3.2 becomes 0. The channel's limits may narrow
    // it further. A value that is not finite falls back to the position before the press.
    const double rounded = std::isfinite(position) ? std::round(position) : drag_->original;
    const int snapped =
        model_.positionWithinLimits(drag_->channel, int(std::clamp(rounded, 0.0, 255.0)));
    if (snapped != drag_->value) {
        drag_->value = snapped;
        applyDrag();
        // The board receives it as a slider move sends it.
        view_.setSliderValue(drag_->channel, snapped);
        Q_EMIT stepPreviewed(drag_->step);
    }
    return snapped;
}

// drag_ must be set, as it is read without a test. Besides the drag functions, sync() calls this
// to lay the dragged value over a freshly rebuilt model.
void TimelineController::applyDrag()
{
    if (drag_->kind == DragKind::Duration)
        model_.setDuration(drag_->step, drag_->value);
    else
        model_.setPosition(drag_->step, drag_->channel, drag_->value);
    tooShortStale_ = true;
}

void TimelineController::endDrag()
{
    if (!drag_)
        return;
    // The drag is copied and ended before the list changes. Otherwise a rebuild set off by
    // setStep() would find it still running and apply it again.
    const Drag done = *drag_;
    drag_.reset();
    // A drag back to its start needs no repair of the model, which already shows the original
    // value. The second test covers a step removed from the list during the drag.
    if (done.value == done.original || done.step >= list_.rowCount())
        return;
    const ChangeScope change(changes_, dragCaption(done.kind));
    Step dragged = list_.step(done.step);
    if (done.kind == DragKind::Duration)
        dragged.durationMs = done.value;
    else
        dragged.positions[std::size_t(done.channel)] = clampToByte(done.value);
    // The step keeps its form; the edit buffer follows it. The timeline
    // already shows the change; the step's change marks it stale, and the
    // rebuild finds the same sequence.
    list_.setStep(done.step, dragged);
}

void TimelineController::cancelDrag()
{
    if (!drag_)
        return;
    // The preview is undone by dragging back to the original value. The step number is kept aside
    // because drag_ is cleared before the signal, so that listeners no longer see a drag.
    drag_->value = drag_->original;
    applyDrag();
    const int step = drag_->step;
    drag_.reset();
    Q_EMIT stepPreviewed(step);
}

// ---- Scrubbing -----------------------------------------------------------------

void TimelineController::scrubTo(double ms)
{
    const TimelineModel &timeline = model();
    // The cursor stays between 0 and the sequence's end: in a sequence of 3000 ms, 3500 becomes
    // 3000 and -20 becomes 0. A value that is not finite counts as 0.
    scrubMs_ = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, double(timeline.totalMs()));
    const int step = timeline.stepAt(*scrubMs_);
    // A step is shown and sent once when the cursor enters it, not for each mouse move within it.
    if (step >= 0 && step != scrubbedStep_) {
        scrubbedStep_ = step;
        channels_.ShowStep(step);
        channels_.SendStep(step);
    }
    Q_EMIT cursorsChanged();
}

void TimelineController::endScrub()
{
    // Where the time axis was let go, the play begins.
    if (scrubMs_)
        setPlayCursor(*scrubMs_);
    scrubMs_.reset();
    // Forgetting the step lets a new scrub send it again, even if it starts on the step where this
    // one ended.
    scrubbedStep_ = -1;
    Q_EMIT cursorsChanged();
}

// ---- The PC emulator's cursor ------------------------------------------------

void TimelineController::setPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    Q_EMIT cursorsChanged();
}

int TimelineController::playingStep() const
{
    // With no row selected the result is negative even while playing, so a caller cannot take it
    // for a valid row without checking.
    return playing_ ? list_.selectedIndex() : -1;
}

} // namespace seq
