#include "data/Declaration.h"
#include "ui/Form1.h"

#include <QApplication>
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

    seq::Declaration declaration;
    seq::Form1 window(declaration);
    window.adjustSize();
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return app.exec();
}
