/*
 * Splits received bytes into channel/position pairs and other bytes, and makes steps that can be
 * recognised from one position. stepOfTagged searches by recomputing taggedStep, so the two cannot
 * disagree.
 */
#include "support/WireStream.h"

#include "link/Commands.h"

namespace seq::test {

int channelOfCode(std::uint8_t code)
{
    for (int c = 0; c < kChannels; ++c)
        if (ChannelCode(c) == code)
            return c;
    return -1;
}

WireStream parseWire(const QByteArray &bytes)
{
    WireStream result;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int channel = channelOfCode(std::uint8_t(bytes[i]));
        if (channel < 0) {
            result.commands += bytes[i];
            result.commandsAt << int(result.pairs.size());
            continue;
        }
        if (i + 1 >= bytes.size()) {
            result.wellFormed = false;
            break;
        }
        // The position is consumed here, so one that equals a channel code does not start a new
        // pair.
        result.pairs << std::pair{channel, std::uint8_t(bytes[++i])};
    }
    return result;
}

std::array<std::uint8_t, kChannels> taggedStep(int step)
{
    std::array<std::uint8_t, kChannels> p{};
    // 7 and 250 share no factor, so 250 steps in a row differ on each channel; step 40 on channel
    // 2 gives 1 + 320 % 250 = 71.
    for (int c = 0; c < kChannels; ++c)
        p[c] = std::uint8_t(1 + (step * 7 + c * 20) % 250);
    return p;
}

int stepOfTagged(int channel, std::uint8_t position, int count)
{
    for (int k = 0; k < count; ++k)
        if (taggedStep(k)[channel] == position)
            return k;
    return -1;
}

} // namespace seq::test
