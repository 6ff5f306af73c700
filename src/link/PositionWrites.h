#pragma once

// Told of every live position the moment it is written to the port: those
// written at once and those that waited in PositionOutput and went out later,
// as the line drained. What a listener hears is exactly what the board is
// sent, in the order it is sent. It is called on the write path, so it does
// no more than note the position.

#include <cstdint>

namespace seq {

class PositionWrites {
public:
    virtual ~PositionWrites() = default;
    // Channel `channel` (0..11) was sent `position`.
    virtual void positionWritten(int channel, std::uint8_t position) = 0;
};

} // namespace seq
