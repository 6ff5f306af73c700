/*
 * Keeps one due moment and waits for it on a timerfd, or on a millisecond QTimer where there is
 * none or setting it fails. Both end in fire(), which reads the clock again and arms anew when it
 * is early. The active flag is cleared before timeout() goes out, so a slot may call start() again
 * at once.
 */
#include "timing/MonotonicTimer.h"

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
} // namespace

MonotonicTimer::MonotonicTimer(QObject *parent)
    : QObject(parent)
    , fallback_(this)
{
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, &MonotonicTimer::fire);
#ifdef Q_OS_LINUX
    // QDeadlineTimer's clock is CLOCK_MONOTONIC on Linux.
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, &MonotonicTimer::onTimerFd);
    }
#endif
}

MonotonicTimer::~MonotonicTimer()
{
    // Deleted here, not later with the QObject's children, so that it is gone before the
    // descriptor it watches is closed.
    delete notifier_;
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0)
        ::close(timerFd_);
#endif
}

qint64 MonotonicTimer::nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

void MonotonicTimer::start(qint64 dueNs)
{
    dueNs_ = dueNs;
    active_ = true;
    arm();
}

void MonotonicTimer::stop()
{
    if (!active_)
        return;
    active_ = false;
    fallback_.stop();
#ifdef Q_OS_LINUX
    if (notifier_) {
        const itimerspec off{};
        ::timerfd_settime(timerFd_, 0, &off, nullptr);
        notifier_->setEnabled(false);
    }
#endif
}

void MonotonicTimer::arm()
{
#ifdef Q_OS_LINUX
    if (notifier_) {
        itimerspec spec{};
        const qint64 due = std::max<qint64>(dueNs_, 1); // 0 would disarm it
        // 2500000000 ns becomes 2 s and 500000000 ns; timerfd_settime refuses a tv_nsec of a full
        // second or more.
        spec.it_value.tv_sec = time_t(due / kNsPerSecond);
        spec.it_value.tv_nsec = long(due % kNsPerSecond);
        if (::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0) {
            notifier_->setEnabled(true);
            return;
        }
    }
#endif
    // With 1200001 ns left the rounding below gives 2 ms; a moment already past gives 0.
    const qint64 remainingNs = dueNs_ - nowNs();
    // Round up so that it never fires before it is due.
    const qint64 remainingMs = std::max<qint64>(0, (remainingNs + kNsPerMs - 1) / kNsPerMs);
    // A wait too long for an int of ms is cut to the longest one; fire() then finds it early and
    // arms the rest.
    fallback_.start(int(std::min<qint64>(remainingMs, std::numeric_limits<int>::max())));
}

void MonotonicTimer::onTimerFd()
{
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    if (::read(timerFd_, &expirations, sizeof expirations) < 0)
        return; // nothing expired after all (stopped or started again meanwhile)
    notifier_->setEnabled(false);
#endif
    fire();
}

void MonotonicTimer::fire()
{
    if (!active_)
        return;
    if (nowNs() < dueNs_) { // woken early by the system timer
        arm();
        return;
    }
    active_ = false;
    Q_EMIT timeout();
}

} // namespace seq
