/*
 * Keeps the due time of the next tick in dueNs_ and arms the timer for it, less the lead. fire()
 * moves that time on after the handler returns, so changes made inside the handler only set
 * fields, and inTick_ keeps them from arming the timer themselves.
 */
#include "emulation/HiTimer.h"

#include <algorithm>

namespace seq {

namespace {
constexpr qint64 kNsPerMs = 1000000;
// Short stalls of the event loop are caught up so that the run keeps its
// time; after a longer one the schedule starts again.
constexpr qint64 kLongestCatchUpNs = 100 * kNsPerMs;

qint64 nowNs()
{
    return MonotonicTimer::nowNs();
}
} // namespace

HiTimer::HiTimer(QObject *parent)
    : QObject(parent)
{
    connect(&timer_, &MonotonicTimer::timeout, this, &HiTimer::fire);
}

HiTimer::~HiTimer() = default;

void HiTimer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    if (enabled_ && !inTick_) {
        dueNs_ = nowNs() + effectiveIntervalNs();
        timer_.start(wakeNs());
    }
}

void HiTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled) {
        timer_.stop();
        return;
    }
    if (!inTick_) {
        dueNs_ = nowNs() + effectiveIntervalNs();
        timer_.start(wakeNs());
    }
}

qint64 HiTimer::effectiveIntervalNs() const
{
    return qint64(interval_ > 0 ? interval_ : kShortestIntervalMs) * kNsPerMs;
}

qint64 HiTimer::wakeNs() const
{
    // With a lead of 20 ms and an interval of 30 ms, the lead is cut to 15 ms.
    return dueNs_ - std::min(leadNs_, effectiveIntervalNs() / 2);
}

void HiTimer::fire()
{
    if (!enabled_)
        return;
    // Stored before the tick, so that the handler reads its own due time.
    lastDueNs_ = dueNs_;
    inTick_ = true;
    Q_EMIT tick();
    inTick_ = false;
    // The handler may have switched the timer off.
    if (!enabled_)
        return;
    dueNs_ += effectiveIntervalNs();
    const qint64 after = nowNs();
    if (after - dueNs_ > std::max(effectiveIntervalNs(), kLongestCatchUpNs))
        dueNs_ = after + effectiveIntervalNs();
    timer_.start(wakeNs());
}

} // namespace seq
