// servo-board-sim: a virtual servo-controller board for trying Servo Sequencer
// without hardware.

#include "board-sim/BoardCli.h"
#include "board-sim/window/WindowMain.h"

#include <cstdio>

// The exit status is 0 after the help, 2 for arguments that cannot be used, otherwise whatever the
// chosen run returns. Help is tested first, so it wins if an error is set too.
int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    seq::sim::CliOptions options = seq::sim::parseCli(arguments);
    if (options.help) {
        std::fputs(qPrintable(seq::sim::cliHelp()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "servo-board-sim: %s\nTry --help.\n", qPrintable(options.error));
        return 2;
    }
    if (options.headless)
        return seq::sim::runHeadless(argc, argv, options);
    // Tested before any window code runs, because a Qt GUI application aborts the process when it
    // cannot reach a display.
    if (!seq::sim::displayAvailable()) {
        std::fputs("servo-board-sim: no display to show the window on; running without one\n",
                   stderr);
        return seq::sim::runHeadless(argc, argv, options);
    }
    return seq::sim::runWindow(argc, argv, options);
}
