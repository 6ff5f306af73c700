/*
 * Writes commands, blocks and live positions to the port, and drops them when it is closed.
 * Commands and blocks first flush the positions held in positions_, while live positions are
 * written directly or held there, depending on whether the line is free. Link reports to the
 * listener only the positions it writes itself.
 */
#include "link/Link.h"
#include "data/SequenceData.h"

#include "link/Commands.h"
#include "link/LinkTexts.h"
#include "link/MsComm.h"
#include "seams/Messenger.h"

#include <algorithm>

namespace seq {

Link::Link(MsComm &port, Messenger &messenger)
    : port_(port)
    , messenger_(messenger)
    , positions_(port)
{
}

bool Link::PortOpen() const
{
    return port_.PortOpen();
}

bool Link::requirePort()
{
    if (port_.PortOpen())
        return true;
    messenger_.inform(programTitle(), linktext::noConnection());
    return false;
}

bool Link::sendByte(std::uint8_t value)
{
    if (!port_.PortOpen())
        return false;
    // Held positions were requested before this byte, so they must leave first.
    positions_.flush();
    writeByte(value);
    return true;
}

bool Link::sendBytes(const QByteArray &bytes)
{
    if (!port_.PortOpen())
        return false;
    positions_.flush();
    port_.Output(bytes);
    return true;
}

bool Link::sendPosition(int channel, std::uint8_t position)
{
    if (!port_.PortOpen() || channel < 0 || channel >= kChannels)
        return false;
    if (positions_.lineFree()) {
        writeByte(ChannelCode(channel));
        writeByte(position);
        if (listener_)
            listener_->positionWritten(channel, position);
    } else {
        positions_.hold(channel, position);
    }
    // True also when the position is only held and not yet written.
    return true;
}

bool Link::sendAllPositions(const std::array<std::uint8_t, kChannels> &positions, int channelCount)
{
    if (!port_.PortOpen())
        return false;
    if (positions_.lineFree()) {
        port_.Output(AllPositionsMessage(positions, channelCount));
        if (listener_) {
            // Same clamp as in AllPositionsMessage, so a count of 15 reports channels 0 to 11 and
            // -1 reports none.
            const int count = std::clamp(channelCount, 0, kChannels);
            for (int c = 0; c < count; ++c)
                listener_->positionWritten(c, positions[c]);
        }
    } else {
        const int count = std::clamp(channelCount, 0, kChannels);
        for (int c = 0; c < count; ++c)
            positions_.hold(c, positions[c]);
    }
    return true;
}

void Link::setPositionListener(PositionWrites *listener)
{
    listener_ = listener;
    positions_.setListener(listener);
}

void Link::writeByte(std::uint8_t value)
{
    // Overwrites the one element in place, so OutputByte must keep its length of one.
    OutputByte[0] = char(value);
    port_.Output(OutputByte);
}

} // namespace seq
