// "Play" of the timeline window on the real main window over the virtual
// board (a pseudo-terminal, the real QSerialPort): the steps reach the board
// in order, the first at once and each next one no earlier than its time,
// Loop starts again at step 0, and Stop ends it.

#include "support/ui/EmulatorBench.h"
#include "support/ui/Form1Access.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

using namespace seq;
using namespace seq::test;
using Bench = EmulatorBench;

namespace {

// The port's stamp of the write of the first byte of each of the first
// `count` steps, in ns.
QList<qint64> writeTimes(Bench &b, const WriteLog &written, int count)
{
    QList<qint64> times;
    const QList<qint64> &stamps = written.timesNs();
    const qsizetype stepBytes = b.stepBytes(0).size();
    for (int i = 0; i < count; ++i)
        times << stamps.value(i * stepBytes);
    return times;
}

} // namespace

class TestTimelinePlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
    }

    void stepsReachTheBoardInOrderAndTime()
    {
        Bench b;
        QVERIFY(b.start(4, 150));
        b.select(1);
        TimelineWindow &t = Form1Access::timelineWindow(*b.w);
        TimelinePlayer &player = Form1Access::timelinePlayer(*b.w);
        t.loopButton()->setChecked(false);
        b.board.board().clearHistory();
        b.written->clear();
        const WriteLog &written = *b.written;
        const qint64 startNs = sim::BoardSimulator::clockNs();
        t.playButton()->click();
        // At once: step 1 is on its way before the event loop has run (written
        // in the click; whether the line still carries it by now depends on
        // how long the machine held this thread since).
        QCOMPARE(player.step(), 1);
        QCOMPARE(written.bytes(), b.stepBytes(1));
        QVERIFY(!t.playNote()->isVisible()); // a port is open: no note
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);
        QVERIFY(b.waitFor(ids("S1 S2 S3")));
        QCOMPARE(b.received(), ids("S1 S2 S3"));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().receivedBytes(), written.bytes(), kWaitMs);
        // Each next step written no earlier than its time from the start of
        // the play.
        const QList<qint64> at = writeTimes(b, written, 3);
        qint64 dueMs = 0;
        for (int k = 1; k < 3; ++k) {
            dueMs += b.stepTime(k);
            const double afterMs = double(at[k] - startNs) / 1e6;
            QVERIFY2(afterMs >= double(dueMs - 3),
                     qPrintable(QStringLiteral("step %1 left %2 ms after the start, due at %3 ms")
                                    .arg(k + 1)
                                    .arg(afterMs)
                                    .arg(dueMs)));
        }
        QCOMPARE(b.selected(), 1); // playing moves nothing
        QVERIFY(b.messages.messages.isEmpty());
    }

    void loopStartsAgainAndStopEndsIt()
    {
        Bench b;
        QVERIFY(b.start(3, 40));
        b.select(2);
        TimelineWindow &t = Form1Access::timelineWindow(*b.w);
        TimelinePlayer &player = Form1Access::timelinePlayer(*b.w);
        t.loopButton()->setChecked(true);
        b.board.board().clearHistory();
        t.playButton()->click();
        QCOMPARE(t.playButton()->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(b.received().size() >= 5, kWaitMs);
        t.playButton()->click();
        QVERIFY(!player.isPlaying());
        QCOMPARE(t.playButton()->text(), QStringLiteral("Play"));
        QVERIFY(b.waitFor({}));
        const QStringList sent = b.received();
        QCOMPARE(sent.mid(0, 5), ids("S2 S0 S1 S2 S0"));
        QTest::qWait(3 * 40); // three step times: a run would have gone on
        QCOMPARE(b.received(), sent);
        t.loopButton()->setChecked(false);
    }
};

#else

class TestTimelinePlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestTimelinePlay)
#include "tst_timelineplay.moc"
