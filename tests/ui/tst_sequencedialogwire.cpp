// The sequence emulation dialog on the real main window over the virtual
// board: what opening it stops, the start and stop commands its buttons and
// its closing put on the line, and the board playing its stored sequences.

#include "support/ui/EmulatorBench.h"
#include "support/ui/Form1Access.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace seq;
using namespace seq::test;
using Bench = EmulatorBench;

// Clicks through the dialog and compares the commands that reach the virtual board, written as
// ids, with the list expected so far. Each test builds its own Bench, starts it and triggers the
// SequenceEmulator action, which creates the dialog. waitFor() gives the bytes time to cross the
// line before received() is compared in full. Tests that want no alert clear SequencesChanged
// between start() and the trigger.
class TestSequenceDialogWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first test expects this name as the title of the alert, so it is set before any window
    // exists.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Servo Sequencer")); }

    void openingTheDialogEndsLiveActivityFirst()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        // Ticks come from the test, so the number of rows on the line is known when the dialog is
        // opened.
        b.tickByHand();
        test::ui(*b.w).CWButtonMainOnOff->click();
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick();
        QVERIFY(b.running());
        bool stoppedAtAlert = false;
        // The state is sampled while the alert is being shown: once trigger() has returned the
        // dialog exists, and a check there could no longer tell which came first. Without a
        // message the flag stays false.
        b.messages.onMessage = [&](const RecordingMessenger::Message &) {
            stoppedAtAlert = b.idle() && !test::ui(*b.w).CWButtonMainOnOff->value() &&
                             test::Form1Access::dialogTestSequence(*b.w).isNull();
        };
        test::ui(*b.w).SequenceEmulator->trigger();
        QVERIFY(stoppedAtAlert);
        QCOMPARE(b.messages.messages,
                 (QList<RecordingMessenger::Message>{
                     {"Servo Sequencer",
                      "Alert: sequences changed form the last Flash programmation!"}}));
        QVERIFY(test::Form1Access::dialogTestSequence(*b.w));
        // PC control off (its toggle), the run's last row, PC control off again.
        const QStringList expected = ids("on S1 off S1 P1 off");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
        QVERIFY(!b.board.board().pcControl());
    }

    void theDialogStartsAndStopsTheBoardsSequences()
    {
        sim::BoardOptions options;
        options.flash = storedSequences();
        Bench b(options);
        QVERIFY(b.start(0, 100));
        b.d.store.SequencesChanged = false;
        test::ui(*b.w).SequenceEmulator->trigger();
        DialogTestSequence *dialog = test::Form1Access::dialogTestSequence(*b.w);
        QVERIFY(dialog);
        QVERIFY(!b.w->isEnabled());
        // Collects every highlighted name, so comparing with a list of one also proves that the
        // previous sequence lost its highlight.
        const auto highlighted = [dialog] {
            QList<int> on;
            for (int i = 0; i < kSequences; ++i) {
                if (dialog->TextSeqName[i]->palette().color(QPalette::Base) ==
                    DialogTestSequence::highlightColour())
                    on << i;
            }
            return on;
        };

        QTest::mouseClick(dialog->CommandSequenceEmulation[5], Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play5")));
        // Pins the raw bytes behind the id once: 0x03, then the sequence number 5.
        QCOMPARE(b.board.board().receivedBytes(), QByteArray("\x03\x05", 2));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 5, kWaitMs);
        QCOMPARE(highlighted(), QList<int>{5});

        // Sequence 5 is still playing; the exact list shows that the change to 12 puts no stop in
        // between.
        QTest::mouseClick(dialog->CommandSequenceEmulation[12], Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play5 play12")));
        QCOMPARE(b.received(), ids("play5 play12"));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 12, kWaitMs);
        QCOMPARE(highlighted(), QList<int>{12});

        QTest::mouseClick(dialog->CommandStopEmulation, Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play5 play12 stop")));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), -1, kWaitMs);
        QVERIFY(highlighted().isEmpty());

        // Sequence 0 is left playing, so the last stop in the expected list comes from closing the
        // dialog and not from its stop button.
        QTest::mouseClick(dialog->CommandSequenceEmulation[0], Qt::LeftButton);
        QVERIFY(dialog->close());
        const QStringList expected = ids("play5 play12 stop play0 stop");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), -1, kWaitMs);
        QVERIFY(b.w->isEnabled());
        QVERIFY(test::ui(*b.w).FrameBuffEdit->isEnabled() && test::ui(*b.w).FrameMan->isEnabled() &&
                test::ui(*b.w).FramePCEmu->isEnabled() && test::ui(*b.w).ListSequence->isEnabled());
        QVERIFY(b.messages.messages.isEmpty());
    }

    void anEmptySequenceIsStartedAllTheSame()
    {
        Bench b; // an erased flash
        QVERIFY(b.start(0, 100));
        b.d.store.SequencesChanged = false;
        test::ui(*b.w).SequenceEmulator->trigger();
        QVERIFY(test::Form1Access::dialogTestSequence(*b.w));
        QTest::mouseClick(test::Form1Access::dialogTestSequence(*b.w)->CommandSequenceEmulation[9],
                          Qt::LeftButton);
        // The command goes out although the board has no steps to play for sequence 9.
        QVERIFY(b.waitFor(ids("play9")));
        QCOMPARE(b.received(), ids("play9"));
    }

    void withNoPortTheDialogSendsNothing()
    {
        Bench b;
        QVERIFY(b.start(0, 100, false));
        b.d.store.SequencesChanged = false;
        test::ui(*b.w).SequenceEmulator->trigger();
        DialogTestSequence *dialog = test::Form1Access::dialogTestSequence(*b.w);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->CommandSequenceEmulation[5], Qt::LeftButton);
        QCOMPARE(b.messages.texts(), QStringList{"No Connection Available!"});
        // A start that cannot be sent highlights nothing. The stop and the closing below stay
        // silent, which is why the message count remains 1.
        QCOMPARE(test::Form1Access::sequenceEmulation(*b.w).highlighted(), -1);
        QTest::mouseClick(dialog->CommandStopEmulation, Qt::LeftButton);
        QVERIFY(dialog->close());
        QCOMPARE(b.messages.messages.size(), 1);
        QVERIFY(b.w->isEnabled());
        // Bytes that must not come cannot be waited for, so stray ones get 50 ms to arrive.
        QTest::qWait(50);
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }
};

#else

// Has the same name as the full class, so the QTEST_MAIN line below serves both builds.
class TestSequenceDialogWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestSequenceDialogWire)
#include "tst_sequencedialogwire.moc"
