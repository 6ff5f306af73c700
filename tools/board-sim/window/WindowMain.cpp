/*
 * Starts the Qt application and hands runBoard() a callback that builds the window for a board.
 * The callback sets speeds, size and place before showing the window, then returns it as the
 * owning pointer.
 */
#include "board-sim/window/WindowMain.h"

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/BoardWindow.h"
#include "board-sim/window/EditorSpeeds.h"
#include "files/SettingsFile.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <algorithm>

namespace seq::sim {

namespace {

// Puts the window where --geometry says, kept on the screen.
void placeWindow(QWidget &window, const WindowPlace &place)
{
    const QScreen *screen = window.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize size = window.size();
    // QRect::right() is the last pixel inside, hence the 1: on a screen 1920 wide from 0, a 700
    // wide window 10 from the right gets x = 1210.
    int x = place.fromRight ? area.right() + 1 - size.width() - place.x : area.left() + place.x;
    int y = place.fromBottom ? area.bottom() + 1 - size.height() - place.y : area.top() + place.y;
    // The left limit is applied last, so a window wider than the area keeps its left edge visible.
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    window.move(x, y);
}

} // namespace

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

int runWindow(int &argc, char **argv, CliOptions &options)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/servo-board-sim.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("servo-board-sim"));
    return runBoard(app, options, [&options](BoardSimulator &board) {
        auto window = std::make_unique<BoardWindow>(board);
        useServoSpeeds(*window, options.servoSpeeds, SettingsFile::defaultPath());
        // Fitting comes before placing, because placeWindow() computes from the window's current
        // size.
        window->fitToScreen();
        if (options.place)
            placeWindow(*window, *options.place);
        window->show();
        return std::unique_ptr<QObject>(std::move(window));
    });
}

} // namespace seq::sim
