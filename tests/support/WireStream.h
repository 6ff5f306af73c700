#pragma once

// What the board received, split into position messages (channel code and
// position) and the other bytes between them, and steps whose positions tell
// which step they belong to.

#include "data/Declaration.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <utility>

namespace seq::test {

struct WireStream {
    QList<std::pair<int, std::uint8_t>> pairs; // (channel, position) in order
    QByteArray commands;                       // every byte that is no channel code
    QList<int> commandsAt;                     // the number of pairs before each command
    bool wellFormed = true;                    // no channel code is left without its position
};

// Channel 0..11 of a channel code; -1 for any other byte.
int channelOfCode(std::uint8_t code);

WireStream parseWire(const QByteArray &bytes);

// Step k of a run of at most 250 steps: every channel shows k on a scale of
// its own (positions 1..250), so any single position tells its step.
std::array<std::uint8_t, kChannels> taggedStep(int step);
// The step of `position` on `channel` among steps 0..count-1; -1 for none.
int stepOfTagged(int channel, std::uint8_t position, int count);

} // namespace seq::test
