#pragma once

// Configuring and opening the port, and the pick of a port in the selector.

#include "link/Commands.h"
#include "link/MsComm.h"

#include <QString>

namespace seq {

// The receive buffer holds a whole read, its header and the largest image,
// and no more: a board that floods the line fills it and is held back.
inline constexpr int kInBufferSize = kHeaderBytes + kFlashCapacity;
// Line settings of the board's link: 9600 baud, no parity, 8 data bits, 2
// stop bits ("9600,N,8,2").
LineSettings boardLineSettings();

// The receive configurations. Both first discard whatever waits.
// Single bytes: InputLen 1, RThreshold 1, binary (every byte raises OnComm).
void setSingleByteReceive(MsComm &port);
// Blocks: InputLen and RThreshold `bytes`, binary (OnComm once `bytes` wait).
void setBlockReceive(MsComm &port, int bytes);

// Sets the buffer size and line settings, opens the port on the CommPort
// already set (when it is not open), discards whatever was already received
// and leaves the single-byte receive configuration (InputLen 1, RThreshold 1,
// binary). Returns whether the port is open.
bool PortInit(MsComm &port);

struct PortPick {
    bool opened = false;
    QString failure; // message for the user when the port could not be opened
};

// The pick of entry commPort (1..8): closes the port if it is open, sets
// CommPort and runs PortInit.
PortPick pickPort(MsComm &port, int commPort);

} // namespace seq
