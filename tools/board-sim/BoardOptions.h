#pragma once

#include "board-sim/BoardFault.h"
#include "board-sim/BoardFlash.h"

#include <QString>

namespace seq::sim {

struct BoardOptions {
    // What the flash holds when the board starts.
    BoardFlash flash;
    // Milliseconds the board takes before it starts each reply.
    int answerDelayMs = 0;
    // Move bytes no faster than a real 9600-baud 8N2 line, in both directions.
    bool paced = false;
    FaultSetting fault;
    // Name of the link in the port directory; empty gives "board-<pid>-<n>".
    QString linkName;
    // Whether to register a link at all.
    bool registerLink = true;
};

// One byte on the line: a start bit, 8 data bits and 2 stop bits at 9600 baud.
inline constexpr qint64 kByteTimeNs = 11 * 1'000'000'000LL / 9600;

} // namespace seq::sim
