#pragma once

// The board as the emulators reach it: the two port guards, single command
// bytes and the end of live PC control. PcControl implements it over the
// link, so the emulators send without going through a window.

#include <QtGlobal>

#include <cstdint>

namespace seq {

class BoardCommands {
public:
    virtual ~BoardCommands() = default;

    // The port-open test.
    virtual bool PortOpen() const = 0;
    // Guard with message: true when the port is open; otherwise the user has
    // been told "No Connection Available!" and false is returned.
    virtual bool requirePort() = 0;
    // Silent guard: one byte through OutputByte, nothing when the port is closed.
    virtual void sendByte(std::uint8_t value) = 0;
    // CommandStop: CmdPcControlOff when the port is open.
    virtual void CommandStop() = 0;

    // What is sent from now on leaves at `dueNs` on the monotonic clock (that
    // of QDeadlineTimer, in ns) from the port's output thread, or at once when
    // that has passed; 0 sends at once again. A board without an output
    // thread sends at once.
    virtual void setWriteDue(qint64 dueNs) { (void)dueNs; }
    // Drops what still waits for its moment.
    virtual void cancelTimedWrites() {}
};

// What is sent while it lives leaves at `dueNs` (0: at once).
class WritesAt {
public:
    WritesAt(BoardCommands &board, qint64 dueNs)
        : board_(board)
    {
        board_.setWriteDue(dueNs);
    }
    ~WritesAt() { board_.setWriteDue(0); }
    WritesAt(const WritesAt &) = delete;
    WritesAt &operator=(const WritesAt &) = delete;

private:
    BoardCommands &board_;
};

} // namespace seq
