#pragma once

// The yield of the program's wait loops. A wait runs the pending events and,
// when there are none, sleeps until one arrives (bytes received, a click, a
// timer); a short heartbeat makes sure the loop re-checks its condition at
// least every few milliseconds.
//
//     EventWait wait;
//     while (!d.flags.ReplyDone) {
//         wait.yield();
//         if (d.flags.AbortRequested) ...
//     }

#include <QTimer>

namespace seq {

class EventWait {
public:
    EventWait();
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    // Lets pending events run (including nested handlers and user clicks).
    void yield();

private:
    QTimer heartbeat_;
};

} // namespace seq
