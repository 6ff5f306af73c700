#pragma once

// A single-shot timer that fires at a moment of the monotonic clock (that of
// QDeadlineTimer), given in nanoseconds, in the event loop of its thread.
//
// Where the system has a timer file descriptor (Linux timerfd) the moment is
// handed to it to the nanosecond and a socket notifier wakes the event loop;
// elsewhere a millisecond QTimer, rounded up, stands in. It never fires
// before its moment: a system timer that wakes early is armed again.

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace seq {

class MonotonicTimer : public QObject {
    Q_OBJECT
public:
    explicit MonotonicTimer(QObject *parent = nullptr);
    ~MonotonicTimer() override;

    // Now on the timer's clock, in ns.
    static qint64 nowNs();

    // Fires once at `dueNs` (as soon as possible when that has passed),
    // replacing the moment of an earlier start.
    void start(qint64 dueNs);
    void stop();
    bool isActive() const { return active_; }

Q_SIGNALS:
    void timeout();

private:
    void arm();
    void onTimerFd();
    void fire();

    QTimer fallback_;
    int timerFd_ = -1;
    QSocketNotifier *notifier_ = nullptr; // a child
    qint64 dueNs_ = 0;
    bool active_ = false;
};

} // namespace seq
