// Steps leave from the port's output thread, on the real main window over the
// virtual board (a pseudo-terminal, the real QSerialPort): the window's
// thread hands a step out ahead of its moment and goes on with its events;
// the step leaves when the sound reaches it, not before; a step handed out
// does not leave after Stop or once the board has gone; and a system that
// grants no real-time priority is told of once. Times are the port's own
// stamps of its writes and the program's monotonic clock.

#include "support/ui/EmulatorBench.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "emulation/HiTimer.h"
#include "link/TimedOutput.h"
#include "timing/MonotonicTimer.h"
#include "ui/TimelineWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>

using namespace seq;
using namespace seq::test;
using Bench = EmulatorBench;

namespace {

// The sound of the tests is this far behind the steps' own schedule, so the
// steps wait for it: long enough that the window's thread has every chance to
// run its events while a step waits, short enough that the player follows it.
constexpr double kSoundBehindMs = 300.0;

// A play of four steps of 150.. ms from step 0 whose sound runs
// kSoundBehindMs behind, started from the Play button.
struct SoundPlay {
    Bench b;
    qint64 startNs = 0;

    bool start()
    {
        if (!b.start(4, 150))
            return false;
        b.select(0);
        Form1Access::timelineWindow(*b.w).loopButton()->setChecked(false);
        TimelinePlayer &player = Form1Access::timelinePlayer(*b.w);
        player.setSoundPending({});
        player.setClock([this]() -> std::optional<double> {
            return double(MonotonicTimer::nowNs() - startNs) / 1e6 - kSoundBehindMs;
        });
        b.board.board().clearHistory();
        b.written->clear();
        startNs = MonotonicTimer::nowNs();
        Form1Access::timelineWindow(*b.w).playButton()->click();
        return player.isPlaying();
    }
    TimelinePlayer &player() { return Form1Access::timelinePlayer(*b.w); }
    // When the sound reaches step `step`, in ns of the monotonic clock.
    qint64 soundReachesNs(int step)
    {
        const qint64 startMs = Form1Access::timeline(*b.w).model().stepStartMs(step);
        return startNs + qint64((double(startMs) + kSoundBehindMs) * 1e6);
    }
};

} // namespace

class TestOutputThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
    }
    void cleanup() { TimedOutput::setPriorityRequest({}); }

    // An event posted as a step is handed out is handled before the step
    // leaves, and the step leaves when the sound reaches it.
    void windowRunsItsEventsWhileAStepWaits()
    {
        SoundPlay play;
        QVERIFY(play.start());
        QList<int> handedOut;
        QList<qint64> handledNs;
        // Connected after the player's own handler: the step has been handed out.
        connect(play.player().ownTimer(), &HiTimer::tick, this, [&] {
            if (!play.player().isPlaying())
                return;
            handedOut << play.player().step();
            QMetaObject::invokeMethod(
                this, [&] { handledNs << MonotonicTimer::nowNs(); }, Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!play.player().isPlaying(), kWaitMs);
        QVERIFY(play.b.waitFor(ids("S0 S1 S2 S3")));
        QCOMPARE(handedOut, QList<int>({1, 2, 3}));
        QCOMPARE(handledNs.size(), 3);
        const QList<qint64> &stamps = play.b.written->timesNs();
        const qsizetype stepBytes = play.b.stepBytes(0).size();
        QCOMPARE(stamps.size(), 4 * stepBytes);
        for (int step = 1; step <= 3; ++step) {
            const qint64 leftNs = stamps[step * stepBytes];
            QVERIFY2(handledNs[step - 1] < leftNs,
                     qPrintable(QStringLiteral("step %1: the event waited %2 ms past the step")
                                    .arg(step)
                                    .arg(double(handledNs[step - 1] - leftNs) / 1e6)));
            QVERIFY2(leftNs >= play.soundReachesNs(step),
                     qPrintable(QStringLiteral("step %1 left %2 ms before the sound reached it")
                                    .arg(step)
                                    .arg(double(play.soundReachesNs(step) - leftNs) / 1e6)));
        }
    }

    void stepHandedOutDoesNotLeaveAfter_data()
    {
        QTest::addColumn<bool>("boardGoes");
        QTest::newRow("Stop") << false;
        QTest::newRow("the board goes away") << true;
    }
    void stepHandedOutDoesNotLeaveAfter()
    {
        QFETCH(bool, boardGoes);
        SoundPlay play;
        QVERIFY(play.start());
        Bench &b = play.b;
        connect(play.player().ownTimer(), &HiTimer::tick, this, [&] {
            if (play.player().step() != 1)
                return;
            QMetaObject::invokeMethod(
                this,
                [&] {
                    if (boardGoes)
                        b.board.board().vanish();
                    else
                        Form1Access::timelineWindow(*b.w).playButton()->click();
                },
                Qt::QueuedConnection);
        });
        const qint64 dueNs = play.soundReachesNs(1);
        QTRY_VERIFY_WITH_TIMEOUT(MonotonicTimer::nowNs() > dueNs + 100'000'000, kWaitMs);
        if (boardGoes)
            QTRY_VERIFY_WITH_TIMEOUT(Form1Access::port(*b.w).isLinkLost(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!play.player().isPlaying(), kWaitMs);
        QCOMPARE(b.written->bytes(), b.stepBytes(0));
        if (!boardGoes) {
            QVERIFY(b.waitFor(ids("S0")));
            QCOMPARE(b.received(), ids("S0"));
        }
    }

    void missingRealtimePriorityToldOnce_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("refused") << QStringLiteral("Operation not permitted");
        QTest::newRow("granted") << QString();
    }
    void missingRealtimePriorityToldOnce()
    {
        QFETCH(QString, refusal);
        TimedOutput::setPriorityRequest([refusal] { return refusal; });
        Bench b;
        QVERIFY(b.start(3, 40));
        QSignalSpy told(&Form1Access::port(*b.w), &MsComm::outputNote);
        TimelineWindow &t = Form1Access::timelineWindow(*b.w);
        t.loopButton()->setChecked(false);
        for (int run = 0; run < 2; ++run) {
            b.select(0);
            b.written->clear();
            t.playButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!Form1Access::timelinePlayer(*b.w).isPlaying(), kWaitMs);
            // The last step went out from the output thread.
            QTRY_COMPARE_WITH_TIMEOUT(b.written->bytes(),
                                      b.stepBytes(0) + b.stepBytes(1) + b.stepBytes(2), kWaitMs);
        }
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) {
            QVERIFY(told.at(0).at(0).toString().contains(refusal));
            QCOMPARE(b.w->statusBar()->currentMessage(), told.at(0).at(0).toString());
        }
    }
};

#else

class TestOutputThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestOutputThread)
#include "tst_outputthread.moc"
