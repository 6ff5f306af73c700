// Where the timeline's "Play" starts, the play cursor and the timeline's
// length with its sound.

#include "controllers/TimelineController.h"

#include "audio/AudioTrack.h"

#include <algorithm>
#include <cmath>

namespace seq {

void TimelineController::setSound(const audio::AudioTrack *track)
{
    // The old track is disconnected before the pointer changes, or its edits would still reach
    // workChanged. A null track is allowed and leaves nothing connected.
    disconnect(soundChanged_);
    sound_ = track;
    if (sound_)
        soundChanged_ =
            connect(sound_, &audio::AudioTrack::changed, this, &TimelineController::workChanged);
    workChanged();
}

double TimelineController::lengthMs()
{
    double length = model().totalMs();
    if (sound_ && sound_->state().hasSound()) {
        const audio::AudioTrackState &state = sound_->state();
        // The sound counts up to its end, offset included: 4000 ms of steps with a 5000 ms sound
        // offset by 1000 give 6000.
        length = std::max(length, double(state.offsetMs + state.audio()->durationMs()));
    }
    return length;
}

void TimelineController::setPlayCursor(double ms)
{
    // clamp would let NaN through, so a non-finite time becomes 0 first. The upper bound includes
    // the sound, so the cursor may stand past the last step.
    playCursorMs_ = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, lengthMs());
    cursorSelection_ = selectedStep();
    Q_EMIT cursorsChanged();
}

void TimelineController::clearPlayCursor()
{
    if (!playCursorMs_)
        return;
    playCursorMs_.reset();
    Q_EMIT cursorsChanged();
}

int TimelineController::playStartStep()
{
    const TimelineModel &timeline = model();
    if (timeline.stepCount() == 0)
        return -1;
    if (playCursorMs_) {
        // From the steps' total onwards no step lies under the cursor, and the play starts at step
        // 0.
        const int under =
            *playCursorMs_ < timeline.totalMs() ? timeline.stepAt(*playCursorMs_) : -1;
        return std::max(0, under);
    }
    const int selected = selectedStep();
    if (selected < 0 || selected >= timeline.stepCount() ||
        (selected == addedStep_ && addedSelected_))
        return 0;
    return selected;
}

double TimelineController::playStartMs()
{
    if (playCursorMs_)
        return *playCursorMs_;
    const int step = playStartStep();
    return step < 0 ? 0.0 : double(model().stepStartMs(step));
}

QString TimelineController::clockText(double ms)
{
    // Rounding comes before the split so that it carries: 59999.6 reads 01:00.000.
    const qint64 whole = std::max<qint64>(0, std::llround(std::isfinite(ms) ? ms : 0.0));
    return QStringLiteral("%1:%2.%3")
        .arg(whole / 60000, 2, 10, QLatin1Char('0'))
        .arg(whole / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace seq
