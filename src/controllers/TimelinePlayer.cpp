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
    if (ownTimer_) {
        ownTimer_->setLeadNs(HiTimer::kStepLeadNs);
        connect(ownTimer_.get(), &HiTimer::tick, this, &TimelinePlayer::tick);
    }
    connect(&playedTimer_, &MonotonicTimer::timeout, this,
            [this] { Q_EMIT stepPlayed(playedStep_); });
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
    playedTimer_.stop();
    // A step handed out ahead of its moment does not leave after Stop.
    board_.cancelTimedWrites();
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
        // The step leaves when the sound is heard.
        const qint64 dueNs =
            untilMs && ownTimer_ ? MonotonicTimer::nowNs() + qint64(*untilMs * 1e6) : 0;
        waiting_ = false;
        if (step_ < timeline_.model().stepCount())
            playStep(step_, dueNs);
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
    }
    qint64 dueNs = 0;
    if (ownTimer_) {
        // The own timer ticks ahead of the step's moment: the step leaves at
        // it, or when the sound reaches the step.
        dueNs = ownTimer_->lastDueNs();
        if (next == step_ + 1) {
            if (const qint64 soundDue = soundDueNs(next))
                dueNs = soundDue;
        }
    }
    playStep(next, dueNs);
}

void TimelinePlayer::playStep(int step, qint64 dueNs)
{
    // The step's time first: set inside the tick, it runs from the moment
    // the tick was due, so the schedule does not drift by the write's time.
    if (ownTimer_ && dueNs > 0) {
        const qint64 shiftNs = dueNs - ownTimer_->lastDueNs();
        const int duration = timeline_.model().durationMs(step);
        timer_.setInterval(std::max(1, duration + int(std::lround(double(shiftNs) / 1e6))));
    } else {
        timer_.setInterval(stepInterval(step));
    }
    toBoard_ = sends_ && board_.PortOpen();
    if (toBoard_) {
        const WritesAt at(board_, dueNs);
        steps_.SendStep(step);
    }
    step_ = step;
    const qint64 nowNs = MonotonicTimer::nowNs();
    stepBeganNs_ = dueNs > 0 ? dueNs : nowNs;
    if (dueNs > nowNs) {
        // Told when it leaves: what it repaints then stays out of the time
        // before the step.
        playedStep_ = step;
        playedTimer_.start(dueNs);
        return;
    }
    Q_EMIT stepPlayed(step);
}

qint64 TimelinePlayer::soundDueNs(int step) const
{
    const std::optional<double> soundMs = clock_ ? clock_() : std::nullopt;
    if (!soundMs || !ownTimer_)
        return 0;
    const qint64 nowNs = MonotonicTimer::nowNs();
    const double aheadMs = double(timeline_.model().stepStartMs(step)) - *soundMs;
    const qint64 dueNs = nowNs + qint64(aheadMs * 1e6);
    // Against the timer's own schedule, as far as a step is corrected.
    if (std::abs(double(dueNs - ownTimer_->lastDueNs()) / 1e6) > kMaxCorrectionMs)
        return 0;
    return dueNs;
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
    // A timer handed in ticks when the step is due: the sound is compared
    // with the step there.
    const double behindMs = double(model.stepStartMs(step)) - *soundMs;
    if (std::abs(behindMs) > kMaxCorrectionMs)
        return duration;
    return std::max(1, duration + int(std::lround(behindMs)));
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
