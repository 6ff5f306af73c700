#include "controllers/TimelinePlayer.h"

#include "controllers/TimelineController.h"
#include "emulation/HiTimer.h"
#include "emulation/StepPlayer.h"
#include "link/BoardCommands.h"
#include "timing/MonotonicTimer.h"

#include <algorithm>
#include <cmath>

namespace seq {

namespace {

// Waits `ms` (at most a wake-up's margin and a little) on the monotonic clock.
void spinFor(double ms)
{
    const double waitMs = std::min(ms, TimelinePlayer::kWakeEarlyMs + 2.0);
    if (waitMs <= 0)
        return;
    const qint64 untilNs = MonotonicTimer::nowNs() + qint64(waitMs * 1e6);
    while (MonotonicTimer::nowNs() < untilNs) {
    }
}

StepTimer &timerOrOwn(StepTimer *timer, std::unique_ptr<HiTimer> &own)
{
    if (timer)
        return *timer;
    own = std::make_unique<HiTimer>();
    return *own;
}

} // namespace

TimelinePlayer::TimelinePlayer(TimelineController &timeline, StepPlayer &steps,
                               BoardCommands &board, StepTimer *timer, QObject *parent)
    : QObject(parent)
    , timeline_(timeline)
    , steps_(steps)
    , board_(board)
    , timer_(timerOrOwn(timer, ownTimer_))
{
    if (ownTimer_)
        connect(ownTimer_.get(), &HiTimer::tick, this, &TimelinePlayer::tick);
}

TimelinePlayer::~TimelinePlayer()
{
    timer_.setEnabled(false);
}

void TimelinePlayer::play()
{
    start(true);
}

void TimelinePlayer::follow()
{
    start(false);
}

void TimelinePlayer::start(bool sends)
{
    if (isPlaying())
        return;
    const TimelineModel &model = timeline_.model();
    if (model.stepCount() == 0)
        return;
    const int first = std::clamp(timeline_.playStartStep(), 0, model.stepCount() - 1);
    sends_ = sends;
    // Playing from here on: a sound starts with the play on playingChanged.
    step_ = first;
    stepBeganNs_ = MonotonicTimer::nowNs();
    Q_EMIT playingChanged(true);
    if (!isPlaying())
        return; // stopped by a listener
    waiting_ = soundPending_ && soundPending_().has_value();
    if (waiting_)
        timer_.setInterval(kPendingPollMs);
    else
        playStep(first);
    timer_.setEnabled(true);
}

void TimelinePlayer::stop()
{
    if (!isPlaying())
        return;
    timer_.setEnabled(false);
    step_ = -1;
    sends_ = true;
    waiting_ = false;
    Q_EMIT playingChanged(false);
}

void TimelinePlayer::toggle()
{
    if (isPlaying())
        stop();
    else
        play();
}

void TimelinePlayer::tick()
{
    if (!isPlaying())
        return;
    if (waiting_) {
        const std::optional<double> untilMs = soundPending_ ? soundPending_() : std::nullopt;
        if (untilMs && *untilMs > (ownTimer_ ? kWakeEarlyMs : 0.0))
            return; // asked again at the next poll
        if (untilMs && ownTimer_)
            spinFor(*untilMs);
        waiting_ = false;
        if (step_ < timeline_.model().stepCount())
            playStep(step_);
        else
            stop(); // the sequence was shortened under the play
        return;
    }
    const int count = timeline_.model().stepCount();
    int next = step_ + 1;
    if (next >= count) {
        if (!sends_ && count > 0) {
            // Followed to the end: the cursor stays there, the sound goes on.
            timer_.setEnabled(false);
            return;
        }
        if (!loop_ || count == 0) {
            stop();
            return;
        }
        next = 0;
    } else if (clock_) {
        waitForSoundAt(double(timeline_.model().stepStartMs(next)));
    }
    playStep(next);
}

void TimelinePlayer::playStep(int step)
{
    // The step's time first: set inside the tick, it runs from the moment
    // the tick was due, so the schedule does not drift by the write's time.
    timer_.setInterval(stepInterval(step));
    toBoard_ = sends_ && board_.PortOpen();
    if (toBoard_)
        steps_.SendStep(step);
    step_ = step;
    stepBeganNs_ = MonotonicTimer::nowNs();
    Q_EMIT stepPlayed(step);
}

int TimelinePlayer::stepInterval(int step) const
{
    const TimelineModel &model = timeline_.model();
    const int duration = model.durationMs(step);
    // Only the step after the one played follows the sound: at the first
    // step and at a loop's restart the sound starts again from this step.
    if (!clock_ || !isPlaying() || step != step_ + 1)
        return duration;
    const std::optional<double> soundMs = clock_();
    if (!soundMs)
        return duration;
    // The interval runs from the moment the tick was due: compare the sound
    // with the step where it was then, not after the tick came late.
    const qint64 lateNs = ownTimer_ ? MonotonicTimer::nowNs() - ownTimer_->lastDueNs() : 0;
    const double soundAtDueMs = *soundMs - double(std::max<qint64>(0, lateNs)) / 1e6;
    const double behindMs = double(model.stepStartMs(step)) - soundAtDueMs;
    if (std::abs(behindMs) > kMaxCorrectionMs)
        return duration;
    // The own timer wakes early; waitForSoundAt() waits out the rest.
    const double earlyMs = ownTimer_ ? wakeEarlyMs(duration) : 0.0;
    return std::max(1, duration + int(std::lround(behindMs - earlyMs)));
}

void TimelinePlayer::waitForSoundAt(double ms) const
{
    if (!ownTimer_)
        return;
    const std::optional<double> soundMs = clock_();
    if (soundMs)
        spinFor(ms - *soundMs);
}

double TimelinePlayer::msToNextStep() const
{
    if (!isPlaying())
        return 0;
    const double elapsed = double(MonotonicTimer::nowNs() - stepBeganNs_) / 1e6;
    return std::max(0.0, timer_.interval() - elapsed);
}

double TimelinePlayer::cursorMs() const
{
    if (!isPlaying())
        return 0;
    const TimelineModel &model = timeline_.model();
    if (step_ >= model.stepCount())
        return model.totalMs();
    // While a sound plays the cursor is where the sound is: the steps follow
    // the same clock.
    if (const std::optional<double> soundMs = clock_ ? clock_() : std::nullopt)
        return std::clamp(*soundMs, 0.0, double(model.totalMs()));
    if (waiting_)
        return model.stepStartMs(step_);
    const double elapsed = double(MonotonicTimer::nowNs() - stepBeganNs_) / 1e6;
    return model.stepStartMs(step_) + std::clamp(elapsed, 0.0, double(model.durationMs(step_)));
}

} // namespace seq
