#include "data/Declaration.h"
#include "files/ProgramTranslations.h"
#include "files/SettingsFile.h"
#include "history/RecoveryKeeper.h"
#include "ui/Form1.h"
#include "ui/Form1Gamepad.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
    QApplication::setApplicationVersion(QStringLiteral(SERVO_VERSION));
    // The icon of every window of the program, and the launcher entry it belongs to.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/servo-sequencer.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("servo-sequencer"));
    // The texts in the user's language where a translation is installed.
    seq::installTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Composes the motion sequences of a 12-channel servo-controller board."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate(
            "main", "A buffer file (.dat) to load, or a configuration file (.cfg)."),
        QCoreApplication::translate("main", "[file]"));
    parser.process(app);

    // Preferences (where the file dialogs start, the timeline's place and
    // speed) outlive the window, all of them in one file.
    seq::SettingsFile settingsFile;
    seq::Declaration declaration;
    // Every window opens inside the screen's available area.
    seq::keepWindowsOnScreen();
    seq::Form1 window(declaration);
    window.useSettings(settingsFile);
    window.rememberFlashPreferences(&settingsFile.settings());
    seq::attachGamepad(window, &settingsFile.settings());
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.keepRecoveryCopies(seq::RecoveryKeeper::defaultFolder());
    if (!parser.positionalArguments().isEmpty())
        window.openFile(parser.positionalArguments().constFirst());
    return app.exec();
}
