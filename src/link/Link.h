#pragma once

// The sending side of the controller link. Every transmission first tests
// whether the port is open, in one of two styles:
//
// - guard with message (requirePort): with no port the user is told
//   "No Connection Available!" and the caller does nothing else;
// - silent guard (the send functions): with no port nothing is sent and the
//   caller goes on with its work.
//
// Single bytes go out through OutputByte, one write each; the all-positions
// message is one write.
//
// Live positions (sendPosition, sendAllPositions) are written at once while
// the line is free; while it is busy they wait in a PositionOutput, where a
// newer position of a channel replaces the older one, so the board follows
// in real time however fast positions come. Every other byte first lets the
// waiting positions go, so nothing is reordered.

#include "data/Declaration.h"
#include "link/PositionOutput.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace seq {

class Messenger;
class MsComm;

class Link {
public:
    Link(MsComm &port, Messenger &messenger);

    MsComm &port() { return port_; }

    // The port-open test.
    bool PortOpen() const;

    // Guard with message: true when the port is open; otherwise shows
    // "No Connection Available!" (title "Program") and returns false.
    bool requirePort();

    // Silent guard, one byte through OutputByte. Returns whether it was sent.
    bool sendByte(std::uint8_t value);
    // Silent guard: `bytes` in one write, after the waiting positions (a
    // block of the flash image). Returns whether it was sent.
    bool sendBytes(const QByteArray &bytes);
    // Silent guard: channel code and position, two single-byte writes
    // (held while the line is busy, see above). Nothing is sent for a channel
    // outside 0..11.
    bool sendPosition(int channel, std::uint8_t position);
    // Silent guard: the positions of channels 0 .. channelCount - 1 in one
    // write (held while the line is busy; nothing is written when
    // channelCount is 0).
    bool sendAllPositions(const std::array<std::uint8_t, kChannels> &positions, int channelCount);

    // Positions waiting for the line.
    const PositionOutput &positions() const { return positions_; }
    // Told of every live position as it is written, at once or after waiting
    // for the line (none: nullptr). A motion recorder listens here.
    void setPositionListener(PositionWrites *listener);

    // The one-byte array every single-byte write goes through.
    QByteArray OutputByte = QByteArray(1, '\0');

private:
    void writeByte(std::uint8_t value);

    MsComm &port_;
    Messenger &messenger_;
    PositionOutput positions_;
    PositionWrites *listener_ = nullptr;
};

} // namespace seq
