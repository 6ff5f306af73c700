#pragma once

// Helpers for tests that talk to the virtual board from the PC's side with raw
// bytes: flash contents of a given shape and the PC's half of the exchanges.

#if SERVO_HAVE_BOARD_SIM

#include "board-sim/BoardFlash.h"
#include "board-sim/BoardSimulator.h"
#include "support/SerialPeer.h"

#include <QList>

namespace seq::test {

// A flash with counts[i] steps in sequence i, each step with positions and a
// duration of its own (step k lasts k + 1 units of 20 ms).
sim::BoardFlash flashWith(const QList<int> &counts);
// The total of what flashWith(counts) holds, in image bytes.
int imageBytes(const QList<int> &counts);

// Programs `flash` as the PC does: the command and the header, one acknowledge,
// then the image in blocks of 256 bytes with an acknowledge awaited after each
// full block. Checks that the board acknowledges no block before its last byte.
// Fails the running test (QVERIFY) when the board does not answer as it must.
void programAsPc(sim::BoardSimulator &board, SerialPeer &pc, const sim::BoardFlash &flash);

} // namespace seq::test

#endif
