// Where scripts/run puts the virtual board's window: beside the editor where
// the screen holds both, else below it, else over it; and the two windows are
// no larger than the script counts on.

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/BoardWindow.h"
#include "data/Declaration.h"
#include "support/TempRuntimeDir.h"
#include "ui/Form1.h"

#include <QProcess>
#include <QTest>

namespace {

const QString kScript = QStringLiteral(SERVO_TEST_SOURCE_DIR "/../scripts/board-place");

// The figures scripts/board-place takes the two windows for, frame included.
constexpr QSize kEditor(870, 790);
constexpr QSize kBoard(680, 770);
// What a window manager's frame may add.
constexpr QSize kFrame(8 + 8, 32 + 8);

QString placeFor(int width, int height)
{
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {kScript, QString::number(width), QString::number(height)});
    if (!script.waitForFinished(10000) || script.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(script.readAllStandardError());
    return QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
}

} // namespace

class TestBoardPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theBoardGoesWhereBothFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("place");
        QTest::newRow("1920x1080: beside") << 1920 << 1080 << "+902+48";
        QTest::newRow("just wide enough: beside") << 24 + 870 + 8 + 680 << 700 << "+902+48";
        QTest::newRow("one pixel narrower, tall: below") << 24 + 870 + 8 + 679 << 1700 << "+24+846";
        QTest::newRow("1600x1000 at 1.5: over") << 1067 << 667 << "-0+48";
        QTest::newRow("1280x1024: over") << 1280 << 1024 << "-0+48";
        QTest::newRow("unknown screen: beside") << 0 << 0 << "+902+48";
    }
    void theBoardGoesWhereBothFit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, place);
        QCOMPARE(placeFor(width, height), place);
    }

    // The script's figures hold for the real windows.
    void theWindowsAreNoLargerThanCounted()
    {
        seq::Declaration d;
        seq::Form1 editor(d);
        QVERIFY2((editor.sizeHint() + kFrame).boundedTo(kEditor) == editor.sizeHint() + kFrame,
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(editor.sizeHint().width())
                                .arg(editor.sizeHint().height())));
#ifdef SERVO_HAVE_BOARD_SIM
        seq::test::TempRuntimeDir runtime;
        seq::sim::BoardSimulator board;
        QVERIFY(board.start());
        seq::sim::BoardWindow window(board);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = window.size() + kFrame;
        QVERIFY2(size.boundedTo(kBoard) == size,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
#endif
    }
};

QTEST_MAIN(TestBoardPlacement)
#include "tst_boardplacement.moc"
