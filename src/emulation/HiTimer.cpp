#include "emulation/HiTimer.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace seq {

namespace {
constexpr qint64 kNsPerMs = 1000000;
constexpr qint64 kNsPerSecond = 1000 * kNsPerMs;
// Short stalls of the event loop are caught up so that the run keeps its
// time; after a longer one the schedule starts again.
constexpr qint64 kLongestCatchUpNs = 100 * kNsPerMs;

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}
} // namespace

HiTimer::HiTimer(QObject *parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &HiTimer::fire);
#ifdef Q_OS_LINUX
    // QDeadlineTimer's clock is CLOCK_MONOTONIC on Linux.
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
        notifier_->setEnabled(false);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &HiTimer::onTimerFd);
    }
#endif
}

HiTimer::~HiTimer()
{
    notifier_.reset();
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0)
        ::close(timerFd_);
#endif
}

void HiTimer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    if (enabled_ && !inTick_) {
        dueNs_ = nowNs() + effectiveIntervalNs();
        arm();
    }
}

void HiTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled) {
        disarm();
        return;
    }
    if (!inTick_) {
        dueNs_ = nowNs() + effectiveIntervalNs();
        arm();
    }
}

qint64 HiTimer::effectiveIntervalNs() const
{
    return qint64(interval_ > 0 ? interval_ : kShortestIntervalMs) * kNsPerMs;
}

void HiTimer::arm()
{
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0) {
        itimerspec spec{};
        const qint64 due = std::max<qint64>(dueNs_, 1); // 0 would disarm it
        spec.it_value.tv_sec = time_t(due / kNsPerSecond);
        spec.it_value.tv_nsec = long(due % kNsPerSecond);
        if (::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0) {
            notifier_->setEnabled(true);
            return;
        }
    }
#endif
    const qint64 remainingNs = dueNs_ - nowNs();
    // Round up so that the tick never comes before it is due.
    const qint64 remainingMs = std::max<qint64>(0, (remainingNs + kNsPerMs - 1) / kNsPerMs);
    timer_.start(int(std::min<qint64>(remainingMs, std::numeric_limits<int>::max())));
}

void HiTimer::disarm()
{
    timer_.stop();
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0) {
        const itimerspec off{};
        ::timerfd_settime(timerFd_, 0, &off, nullptr);
        notifier_->setEnabled(false);
    }
#endif
}

void HiTimer::onTimerFd()
{
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    if (::read(timerFd_, &expirations, sizeof expirations) < 0)
        return; // nothing expired after all (disarmed or re-armed meanwhile)
    notifier_->setEnabled(false);
#endif
    fire();
}

void HiTimer::fire()
{
    if (!enabled_)
        return;
    const qint64 now = nowNs();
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
    const qint64 after = nowNs();
    if (after - dueNs_ > std::max(effectiveIntervalNs(), kLongestCatchUpNs))
        dueNs_ = after + effectiveIntervalNs();
    arm();
}

} // namespace seq
