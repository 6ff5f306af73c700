// The virtual board's window on a screen smaller than its panels (1600x1000
// at a scale factor of 1.5): it opens inside the screen, and its scroll bars
// reach every panel down to the log.

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/BoardWindow.h"
#include "support/SmallScreen.h"
#include "support/TempRuntimeDir.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace seq::sim;

class TestBoardWindowScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensInsideASmallScreenAndScrollsToEveryPanel()
    {
        seq::test::TempRuntimeDir runtime;
        QVERIFY(runtime.isValid());
        BoardSimulator board{BoardOptions{}};
        QVERIFY(board.start());
        BoardWindow window(board);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The panels are taller than this screen: the case that needs scrolling.
        QVERIFY2(window.sizeHint().height() > available.height(),
                 qPrintable(QString::number(window.sizeHint().height())));

        window.fitToScreen();
        window.move(available.topLeft());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(available.contains(window.geometry()));

        auto *area = window.findChild<QScrollArea *>(QStringLiteral("BoardScrollArea"));
        QVERIFY(area);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        // The log, the lowest panel, is then wholly in view.
        QPlainTextEdit *log = window.logView();
        const QRect logInView(log->mapTo(area->viewport(), QPoint(0, 0)), log->size());
        QVERIFY2(area->viewport()->rect().contains(logInView),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(logInView.x())
                                .arg(logInView.y())
                                .arg(logInView.width())
                                .arg(logInView.height())));
    }
};

int main(int argc, char **argv)
{
    // A 1600x1000 screen at a scale factor of 1.5, before the application starts.
    QTemporaryDir dir;
    if (!seq::test::useSmallScaledScreen(dir))
        return 1;
    QApplication app(argc, argv);
    TestBoardWindowScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boardwindowscreen.moc"
