#pragma once

// The emulator's timer: an interval in milliseconds, an enabled flag and a
// tick on the UI thread.
//
// Ticks follow a monotonic schedule: each tick is due one interval after the
// previous tick was due, not after its handler returned, so the handler's
// own time never accumulates over a long run. An interval set inside the
// tick handler applies from that tick's due time; set at any other time while
// running, it restarts the count from now. An interval of 0 or less is held
// for 20 ms, the board's own unit of time. Ticks delayed by a short stall of
// the event loop are caught up; after a stall longer than 100 ms (and than one
// interval) the schedule restarts from then instead of bursting.
//
// With a lead the tick comes that much before it is due (at most half the
// interval), so that what it sends can be handed to the port's output thread
// to leave at the due time itself while the tick's thread goes on with its
// events.
//
// The due time goes to a MonotonicTimer: to the nanosecond where the system
// has a timer file descriptor, else a millisecond QTimer rounded up.

#include "timing/MonotonicTimer.h"

#include "emulation/StepTimer.h"

#include <QObject>

#include <algorithm>

namespace seq {

class HiTimer : public QObject, public StepTimer {
    Q_OBJECT
public:
    static constexpr int kShortestIntervalMs = 20;
    // A lead that hands a step to the output thread in time even when a busy
    // machine wakes the tick's thread several ms late.
    static constexpr qint64 kStepLeadNs = 20'000'000;

    explicit HiTimer(QObject *parent = nullptr);
    ~HiTimer() override;

    int interval() const override { return interval_; }
    void setInterval(int milliseconds) override;

    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // Nanoseconds on the monotonic clock (that of QDeadlineTimer) at which
    // the last tick was due.
    qint64 lastDueNs() const { return lastDueNs_; }
    qint64 dueNs() const override { return lastDueNs_; }

    // How long before it is due each tick comes, in ns (0 by default).
    void setLeadNs(qint64 leadNs) { leadNs_ = std::max<qint64>(0, leadNs); }
    qint64 leadNs() const { return leadNs_; }

Q_SIGNALS:
    void tick();

private:
    qint64 effectiveIntervalNs() const;
    // The moment the timer wakes for the tick due at dueNs_.
    qint64 wakeNs() const;
    void fire();

    MonotonicTimer timer_;
    int interval_ = kShortestIntervalMs;
    bool enabled_ = false;
    bool inTick_ = false;
    qint64 dueNs_ = 0;
    qint64 lastDueNs_ = 0;
    qint64 leadNs_ = 0;
};

} // namespace seq
