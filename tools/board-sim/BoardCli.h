#pragma once

// The command line of servo-board-sim.

#include "board-sim/BoardOptions.h"

#include <QString>
#include <QStringList>

namespace seq::sim {

struct CliOptions {
    BoardOptions board;
    QString flashFile;
    bool verbose = false;
    bool headless = false;
    bool help = false;
    QString error; // set when the arguments cannot be used
};

// Reads the arguments (the program name first). --flash is only noted here; the
// file is loaded by loadFlashFile().
CliOptions parseCli(const QStringList &arguments);
QString cliHelp();
// Puts the contents of options.flashFile into options.board.flash; false with
// options.error set when it cannot be read. Warnings go to `warnings`.
bool loadFlashFile(CliOptions &options, QStringList &warnings);
// Runs the board without a window until SIGINT or SIGTERM, or until it goes away.
int runHeadless(int &argc, char **argv, CliOptions &options);

} // namespace seq::sim
