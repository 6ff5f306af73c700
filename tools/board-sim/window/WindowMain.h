#pragma once

// servo-board-sim with its window.

#include "board-sim/BoardCli.h"

namespace seq::sim {

// Whether a window can be shown: a display to connect to, or a platform chosen
// through QT_QPA_PLATFORM.
bool displayAvailable();
// Runs the board with its window until the window is closed, SIGINT or SIGTERM
// arrives, or the board goes away.
int runWindow(int &argc, char **argv, CliOptions &options);

} // namespace seq::sim
