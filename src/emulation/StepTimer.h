#pragma once

// The timer the PC emulator holds each step with: an interval in ms and an
// enabled flag. HiTimer implements it; tests drive the ticks by hand.

#include <QtGlobal>

namespace seq {

class StepTimer {
public:
    virtual ~StepTimer() = default;

    virtual int interval() const = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // When the tick being handled is due, in ns of the monotonic clock (that
    // of QDeadlineTimer): what it sends leaves then. 0: at once.
    virtual qint64 dueNs() const { return 0; }
};

} // namespace seq
