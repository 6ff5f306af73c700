#pragma once

// The output thread of a port: writes that must leave at a moment of the
// monotonic clock (that of QDeadlineTimer, in ns) wait here and leave from a
// thread of their own, which sleeps to each moment as an absolute deadline
// (a condition wait on CLOCK_MONOTONIC, woken at once when the queue
// changes). The thread asks for real-time scheduling (SCHED_FIFO within
// RLIMIT_RTPRIO) when it starts; where the system refuses, it runs at the
// normal priority and says why once, through the refusal callback.
//
// Writes keep their order: while anything waits here, a write for "now"
// joins the queue behind it, so nothing overtakes a step that waits for its
// moment. With nothing waiting a write for now runs at once on the caller's
// thread, under the same lock as the output thread's writes.
//
// The owner's device write is called under the lock, from whichever thread
// writes. The thread starts with the first timed write and ends with the
// object.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace seq {

class TimedOutput {
public:
    // Writes what it can of `bytes` from the output thread: the number of
    // bytes taken, 0 when the device takes none just now, -1 when it failed
    // (the bytes are dropped then).
    using DeviceWrite = std::function<qint64(const QByteArray &bytes)>;
    // Whether bytes may go out from the output thread now (none written
    // earlier still wait elsewhere).
    using DeviceReady = std::function<bool()>;
    // Asks for real-time priority for the calling thread: empty when granted,
    // else why it was not.
    using PriorityRequest = std::function<QString()>;
    // Told once, from the output thread, why the priority was refused.
    using Refused = std::function<void(const QString &reason)>;

    TimedOutput(DeviceWrite write, DeviceReady ready, Refused refused);
    ~TimedOutput();
    TimedOutput(const TimedOutput &) = delete;
    TimedOutput &operator=(const TimedOutput &) = delete;

    // `bytes` leave at `dueNs` (at once when that has passed); with `dueNs`
    // 0 they leave as soon as everything before them has. A write for now
    // with nothing waiting runs `now` at once, under the lock.
    void write(qint64 dueNs, const QByteArray &bytes, const std::function<void()> &now);
    // Drops the timed writes that have not left yet; writes for now queued
    // behind them still go, in order.
    void cancelTimed();
    // Everything still waiting, in order, taken out of the queue; a write in
    // progress has finished when it returns. Runs `then` under the lock, so
    // that nothing is written between.
    void takeAll(const std::function<void(const std::deque<QByteArray> &waiting)> &then);
    // Whether anything waits or is being written.
    bool busy() const;

    // The priority request every new output thread makes (the system's by
    // default); tests hand in their own.
    static void setPriorityRequest(PriorityRequest request);
    static QString requestRealtimePriority();

private:
    struct Pending {
        qint64 dueNs = 0; // 0: as soon as the writes before it have left
        QByteArray bytes;
        bool timed = false;
    };

    void run();
    // False when the system gives no thread.
    bool startThread();

    DeviceWrite write_;
    DeviceReady ready_;
    Refused refused_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace seq
