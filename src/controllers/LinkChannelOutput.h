#pragma once

// The channel panel's board output over the controller link's sender: the
// port-open test, the position message as two single-byte writes through
// OutputByte, and the all-positions message in one write.

#include "controllers/ChannelPanelView.h"
#include "link/Link.h"

namespace seq {

class LinkChannelOutput : public ChannelOutput {
public:
    explicit LinkChannelOutput(Link &link)
        : link_(link)
    {
    }

    void sendPosition(int channel, std::uint8_t position) override
    {
        link_.sendPosition(channel, position);
    }
    void sendAllPositions(const std::array<std::uint8_t, kChannels> &positions,
                          int channelCount) override
    {
        link_.sendAllPositions(positions, channelCount);
    }

private:
    Link &link_;
};

} // namespace seq
