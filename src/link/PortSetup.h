#pragma once

// Configuring and opening the port, and the pick of a port in the selector.

#include <QString>

namespace seq {

class MsComm;

// Line settings of the board's link.
inline constexpr int kInBufferSize = 20000;
QString boardLineSettings(); // "9600,N,8,2"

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
