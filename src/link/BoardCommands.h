#pragma once

// The board as the emulators reach it: the two port guards, single command
// bytes and the end of live PC control. PcControl implements it over the
// link, so the emulators send without going through a window.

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
};

} // namespace seq
