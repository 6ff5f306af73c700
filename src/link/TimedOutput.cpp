#include "link/TimedOutput.h"

#include "timing/MonotonicTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace seq {

namespace {

// Above the sound server's own threads would starve them: a middle priority
// is enough to be woken ahead of every ordinary thread.
constexpr int kWantedPriority = 10;
// How long a write that found the device full waits before it tries again.
constexpr auto kRetry = std::chrono::milliseconds(1);

std::mutex requestMutex;
TimedOutput::PriorityRequest &request()
{
    static TimedOutput::PriorityRequest current = &TimedOutput::requestRealtimePriority;
    return current;
}

std::chrono::steady_clock::time_point onSteadyClock(qint64 ns)
{
    // Both are CLOCK_MONOTONIC on Linux.
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

} // namespace

TimedOutput::TimedOutput(DeviceWrite write, DeviceReady ready, Refused refused)
    : write_(std::move(write))
    , ready_(std::move(ready))
    , refused_(std::move(refused))
{
}

TimedOutput::~TimedOutput()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TimedOutput::setPriorityRequest(PriorityRequest request_)
{
    const std::lock_guard lock(requestMutex);
    request() = request_ ? std::move(request_) : &TimedOutput::requestRealtimePriority;
}

QString TimedOutput::requestRealtimePriority()
{
#ifdef Q_OS_LINUX
    int priority = std::min(kWantedPriority, ::sched_get_priority_max(SCHED_FIFO));
    rlimit limit{};
    if (::geteuid() != 0 && ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(priority)) {
        // The soft limit may be raised as far as the hard one.
        if (limit.rlim_max > limit.rlim_cur) {
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(priority));
            ::setrlimit(RLIMIT_RTPRIO, &limit);
        }
        if (limit.rlim_cur < 1)
            return QCoreApplication::translate("TimedOutput",
                                               "the limit of real-time priority is 0");
        priority = int(limit.rlim_cur);
    }
    sched_param param{};
    param.sched_priority = priority;
    const int error = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    return QString();
#else
    return QCoreApplication::translate("TimedOutput", "not offered by this system");
#endif
}

void TimedOutput::write(qint64 dueNs, const QByteArray &bytes, const std::function<void()> &now)
{
    std::unique_lock lock(mutex_);
    if (dueNs <= 0 && queue_.empty()) {
        now();
        return;
    }
    if (dueNs > 0 && !thread_.joinable() && !startThread()) {
        now(); // no thread to be had: the write goes at once
        return;
    }
    queue_.push_back(Pending{std::max<qint64>(dueNs, 0), bytes, dueNs > 0});
    lock.unlock();
    changed_.notify_all();
}

bool TimedOutput::startThread()
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        return false; // the system has no thread to give
    }
    return true;
}

void TimedOutput::cancelTimed()
{
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(queue_, [](const Pending &p) { return p.timed; });
    }
    changed_.notify_all();
}

void TimedOutput::takeAll(const std::function<void(const std::deque<QByteArray> &waiting)> &then)
{
    std::deque<QByteArray> waiting;
    const std::lock_guard lock(mutex_);
    for (Pending &p : queue_)
        waiting.push_back(std::move(p.bytes));
    queue_.clear();
    then(waiting);
}

bool TimedOutput::busy() const
{
    const std::lock_guard lock(mutex_);
    return !queue_.empty();
}

void TimedOutput::run()
{
    PriorityRequest ask;
    {
        const std::lock_guard lock(requestMutex);
        ask = request();
    }
    const QString refusal = ask ? ask() : QString();
    if (!refusal.isEmpty() && refused_)
        refused_(refusal);

    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (queue_.empty()) {
            changed_.wait(lock);
            continue;
        }
        Pending &next = queue_.front();
        if (next.dueNs > 0 && MonotonicTimer::nowNs() < next.dueNs) {
            // Woken when the queue changes, else at the deadline itself.
            changed_.wait_until(lock, onSteadyClock(next.dueNs));
            continue;
        }
        if (!ready_()) {
            changed_.wait_for(lock, kRetry);
            continue;
        }
        const qint64 taken = write_(next.bytes);
        if (taken < 0 || taken >= next.bytes.size()) {
            queue_.pop_front();
            continue;
        }
        // The rest goes as soon as the device takes it; begun, it is no
        // longer a step that may be called off.
        next.bytes.remove(0, taken);
        next.dueNs = 0;
        next.timed = false;
        if (taken == 0)
            changed_.wait_for(lock, kRetry);
    }
}

} // namespace seq
