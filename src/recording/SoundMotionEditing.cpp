/*
 * Builds servo steps from a sound as a preview and, on request, writes them into the step list.
 * The setters store their input and rebuild only while a preview is active, so the first refresh()
 * has to come from the caller. refresh() reads the list without editing it and leaves the part's
 * bounds, the preview and the room behind for fits(), refusal() and apply(). apply() and cancel()
 * both end the preview.
 */
#include "recording/SoundMotionEditing.h"

#include "data/StepListModel.h"

#include <algorithm>

namespace seq {

SoundMotionEditing::SoundMotionEditing(StepListModel &list, WorkChanges &changes, QObject *parent)
    : QObject(parent)
    , list_(list)
    , changes_(changes)
{
    speeds_.fill(ServoSpeed::kDefault);
}

void SoundMotionEditing::setSound(std::shared_ptr<const audio::DecodedAudio> audio, qint64 offsetMs)
{
    audio_ = std::move(audio);
    offsetMs_ = offsetMs;
    if (active_)
        refresh();
}

void SoundMotionEditing::setTimeline(const TimelineChannels &channels,
                                     const std::array<double, kChannels> &secondsPer60Degrees)
{
    channels_ = channels;
    speeds_ = secondsPer60Degrees;
    if (active_)
        refresh();
}

void SoundMotionEditing::setChoice(const Choice &choice)
{
    if (active_ && choice == choice_)
        return;
    choice_ = choice;
    if (active_)
        refresh();
}

bool SoundMotionEditing::hasSelection() const
{
    return !list_.selectedRange().empty();
}

bool SoundMotionEditing::refresh()
{
    if (!audio_ || audio_->isEmpty()) {
        cancel();
        return false;
    }
    const Steps &steps = list_.steps();
    const StepRange range = list_.selectedRange();
    // Durations are summed to find the span, negative ones counting as 0: with steps of 100, 40
    // and 60 ms and the last two selected, the part runs from 100 to 200.
    if (choice_.span == Span::Selected && !range.empty()) {
        qint64 at = 0;
        for (int k = 0; k < range.first; ++k)
            at += std::max(steps[k].durationMs, 0);
        fromMs_ = at;
        for (int k = range.first; k <= range.last; ++k)
            at += std::max(steps[k].durationMs, 0);
        toMs_ = at;
    } else {
        // With an offset of -500 and a sound of 2000 ms, the part starts at 0 and the end passed
        // on is 1500.
        fromMs_ = std::max<qint64>(offsetMs_, 0);
        toMs_ = wholeUnitsEnd(fromMs_, offsetMs_ + audio_->durationMs());
    }

    SoundMotionPart part;
    part.audio = audio_.get();
    part.soundStartMs = offsetMs_;
    part.fromMs = fromMs_;
    part.toMs = toMs_;
    const int channel = std::clamp(choice_.shape.channel, 0, kChannels - 1);
    part.speed = ServoSpeed(speeds_[std::size_t(channel)]);
    motion_ = std::make_unique<SoundMotion>(part, choice_.shape);
    // The end is read back from the motion, so that the counting here and the selection in apply()
    // use the same one.
    toMs_ = motion_->part().toMs;
    preview_ = motion_->applied(steps);
    partSteps_ = 0;
    qint64 at = 0;
    for (const Step &step : preview_) {
        // A step belongs to the part by its start; one starting exactly at toMs_ comes after it.
        if (at >= fromMs_ && at < toMs_)
            ++partSteps_;
        at += std::max(step.durationMs, 0);
    }

    TimelineSequence sequence;
    sequence.channels = channels_;
    sequence.servoSpeed = speeds_[0];
    sequence.channelSpeeds = speeds_;
    sequence.steps.reserve(std::size_t(preview_.size()));
    for (const Step &step : preview_)
        sequence.steps.push_back({step.positions, step.durationMs, false});
    model_.setSequence(std::move(sequence));

    const SequenceStore store = list_.storeWithShownSequence();
    room_ = sequenceRoom(store.StepCount, store.CurrentSequence);
    active_ = true;
    Q_EMIT previewChanged();
    return true;
}

QString SoundMotionEditing::refusal() const
{
    if (!active_ || fits())
        return {};
    return SoundMotion::refusal(int(preview_.size()), choice_.shape.toleranceDegrees, room_,
                                motion_->tightestFitting(list_.steps(), room_));
}

bool SoundMotionEditing::apply()
{
    // fits() is also false without an active preview, so a second call changes nothing.
    if (!fits())
        return false;
    const Steps &before = list_.steps();
    // Only the rows that change: the same rows at both ends stay.
    qsizetype same = 0;
    while (same < before.size() && same < preview_.size() && before[same] == preview_[same])
        ++same;
    qsizetype tail = 0;
    // Leaving out the rows already matched keeps head and tail from overlapping: two equal rows
    // becoming three give same 2, tail 0 and one row to insert.
    while (tail < before.size() - same && tail < preview_.size() - same &&
           before[before.size() - 1 - tail] == preview_[preview_.size() - 1 - tail])
        ++tail;
    const Steps adding = preview_.mid(same, preview_.size() - same - tail);
    const int removing = int(before.size() - same - tail);
    const Steps made = preview_;
    // Cleared before the list is edited: a setter called during the edit then only stores its
    // value. The copy in made outlives preview_ for the selection below.
    active_ = false;
    preview_.clear();
    if (removing > 0 || !adding.isEmpty()) {
        const ChangeScope change(changes_, SoundMotion::stepText());
        if (removing > 0)
            list_.removeSteps(int(same), removing);
        if (!adding.isEmpty())
            list_.insertSteps(int(same), adding);
        list_.storeShownSequence();
        // The part's steps selected, the last one current.
        int first = -1;
        int last = -1;
        qint64 at = 0;
        for (qsizetype k = 0; k < made.size(); ++k) {
            if (at >= fromMs_ && at < toMs_) {
                first = first < 0 ? int(k) : first;
                last = int(k);
            }
            at += std::max(made[k].durationMs, 0);
        }
        if (first >= 0)
            list_.setSelectedRange(first, last, last);
    }
    Q_EMIT previewChanged();
    return true;
}

void SoundMotionEditing::cancel()
{
    if (!active_)
        return;
    active_ = false;
    preview_.clear();
    Q_EMIT previewChanged();
}

} // namespace seq
