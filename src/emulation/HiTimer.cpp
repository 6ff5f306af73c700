#include "emulation/HiTimer.h"

#include <algorithm>
#include <limits>

namespace seq {

namespace {
constexpr qint64 kNsPerMs = 1000000;
// Short stalls of the event loop are caught up so that the run keeps its
// time; after a longer one the schedule starts again.
constexpr qint64 kLongestCatchUpNs = 100 * kNsPerMs;
} // namespace

HiTimer::HiTimer(QObject *parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, &HiTimer::fire);
}

void HiTimer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    if (enabled_ && !inTick_) {
        dueNs_ = clock_.nsecsElapsed() + effectiveIntervalNs();
        arm();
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
        dueNs_ = clock_.nsecsElapsed() + effectiveIntervalNs();
        arm();
    }
}

qint64 HiTimer::effectiveIntervalNs() const
{
    return qint64(interval_ > 0 ? interval_ : kShortestIntervalMs) * kNsPerMs;
}

void HiTimer::arm()
{
    const qint64 remainingNs = dueNs_ - clock_.nsecsElapsed();
    // Round up so that the tick never comes before it is due.
    const qint64 remainingMs = std::max<qint64>(0, (remainingNs + kNsPerMs - 1) / kNsPerMs);
    timer_.start(int(std::min<qint64>(remainingMs, std::numeric_limits<int>::max())));
}

void HiTimer::fire()
{
    if (!enabled_)
        return;
    const qint64 now = clock_.nsecsElapsed();
    if (now < dueNs_) { // woken early by the system timer
        arm();
        return;
    }
    lastDueNs_ = dueNs_;
    inTick_ = true;
    Q_EMIT tick();
    inTick_ = false;
    if (!enabled_)
        return;
    dueNs_ += effectiveIntervalNs();
    const qint64 after = clock_.nsecsElapsed();
    if (after - dueNs_ > std::max(effectiveIntervalNs(), kLongestCatchUpNs))
        dueNs_ = after + effectiveIntervalNs();
    arm();
}

} // namespace seq
