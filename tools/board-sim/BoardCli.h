#pragma once

// The command line of servo-board-sim.

#include "board-sim/BoardOptions.h"

#include <QString>
#include <QStringList>

#include <array>

#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;
class QObject;

namespace seq::sim {

class BoardSimulator;

// Where the window goes on the screen: x and y of its top left corner, or, for
// a negative "-X" or "-Y" of --geometry, of its right or bottom edge from the
// screen's right or bottom edge.
struct WindowPlace {
    int x = 0;
    int y = 0;
    bool fromRight = false;
    bool fromBottom = false;
    bool operator==(const WindowPlace &) const = default;
};

struct CliOptions {
    BoardOptions board;
    QString flashFile;
    bool verbose = false;
    bool headless = false;
    bool help = false;
    std::optional<WindowPlace> place; // --geometry
    // --servo-speeds: each channel's speed for the window's dials, in seconds
    // per 60 degrees; 0 where none was given (the dials' default).
    std::array<double, 12> servoSpeeds{};
    QString error; // set when the arguments cannot be used
};

// Reads the arguments (the program name first). --flash is only noted here; the
// file is loaded by loadFlashFile().
CliOptions parseCli(const QStringList &arguments);
QString cliHelp();
// Puts the contents of options.flashFile into options.board.flash; false with
// options.error set when it cannot be read. Warnings go to `warnings`.
bool loadFlashFile(CliOptions &options, QStringList &warnings);
// Reads "S" (every channel) or "S0,S1,..." (channels 0, 1, .., up to 12), each
// within 0.05 .. 1.00 seconds per 60 degrees; nothing when it is none of these.
std::optional<std::array<double, 12>> parseServoSpeeds(const QString &text);
// Reads "+X+Y", "-X+Y", "+X-Y" or "-X-Y" (pixels); nothing when it is none of these.
std::optional<WindowPlace> parseGeometry(const QString &text);

// What shows the board while it runs (its window); it is made once the board
// has started and ends before the board does.
using BoardView = std::function<std::unique_ptr<QObject>(BoardSimulator &board)>;
// Loads the flash file, starts the board, prints where to find it and runs
// `app` until SIGINT or SIGTERM, until the board goes away or until `app`
// quits otherwise (its window is closed). The exit code of the program.
int runBoard(QCoreApplication &app, CliOptions &options, const BoardView &view = {});
// Runs the board without a window.
int runHeadless(int &argc, char **argv, CliOptions &options);

} // namespace seq::sim
