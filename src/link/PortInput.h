#pragma once

// The receiving side of the serial port as the receive handler uses it: the
// open test, the event code, the receive configuration it changes and the
// received bytes. MsComm is the one implementation in the program; a harness
// that feeds the handler bytes without a device implements it too and calls
// ReceiveHandler::OnComm itself.

#include <QByteArray>

namespace seq {

class PortInput {
public:
    virtual ~PortInput() = default;

    // True while the port is open.
    virtual bool PortOpen() const = 0;
    // Code of the event being reported (MsComm::comEvReceive for received bytes).
    virtual int CommEvent() const = 0;
    // Removes and returns up to InputLen waiting bytes (all when InputLen is 0).
    virtual QByteArray Input() = 0;
    // Number of bytes waiting.
    virtual int InBufferCount() const = 0;
    virtual void setInputLen(int length) = 0;
    // 0 switches receive events off.
    virtual void setRThreshold(int threshold) = 0;

protected:
    PortInput() = default;
    PortInput(const PortInput &) = default;
    PortInput &operator=(const PortInput &) = default;
};

} // namespace seq
