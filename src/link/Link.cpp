#include "link/Link.h"

#include "link/Commands.h"
#include "link/LinkTexts.h"
#include "link/MsComm.h"
#include "ui/Seams.h"

namespace seq {

Link::Link(MsComm &port, Messenger &messenger)
    : port_(port)
    , messenger_(messenger)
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
    messenger_.inform(linktext::programTitle(), linktext::noConnection());
    return false;
}

bool Link::sendByte(std::uint8_t value)
{
    if (!port_.PortOpen())
        return false;
    OutputByte[0] = char(value);
    port_.Output(OutputByte);
    return true;
}

bool Link::sendPosition(int channel, std::uint8_t position)
{
    if (!port_.PortOpen() || channel < 0 || channel >= kChannels)
        return false;
    sendByte(ChannelCode(channel));
    sendByte(position);
    return true;
}

bool Link::sendAllPositions(const std::array<std::uint8_t, kChannels> &positions, int channelCount)
{
    if (!port_.PortOpen())
        return false;
    port_.Output(AllPositionsMessage(positions, channelCount));
    return true;
}

} // namespace seq
