// The PC sequence emulator on the real main window over the virtual board:
// what reaches the line, in which order, and the state of the toggle and the
// timer HiTimer1.
//
// Runs that end on a breakpoint are driven by the real timer; where a run
// would go on (loops, switching off, Repeat) the timer's own ticks are held
// back and the test ticks by hand, so the outcome never depends on timing.

#include "support/ui/EmulatorBench.h"
#include "support/ui/Form1Access.h"
#include "support/ui/ToggleGestures.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace seq;
using namespace seq::test;
using Bench = EmulatorBench;

// Tests build a Bench of their own, so no run carries over into the next. Where ticks are given by
// hand, tickByHand() comes before the toggle is switched, or the real timer could get in first.
// Bytes take time to cross the line, so waitFor() comes before the exact comparison of received().
// In the expected lists an S entry is a row written by the run, and a P entry appears where the
// sliders move to a row as well.
class TestEmulatorWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Servo Sequencer")); }

    void switchingOnWithThePortClosedIsRefused()
    {
        Bench b;
        QVERIFY(b.start(3, 20, false));
        test::ui(*b.w).CWButtonEmuPC->click();
        QCOMPARE(b.messages.messages,
                 (QList<RecordingMessenger::Message>{{"Program", "No Connection Available!"}}));
        // The toggle has fallen back by itself: the refusal leaves no run, no selected row and
        // nothing on the line.
        QVERIFY(b.idle());
        QCOMPARE(b.selected(), -1);
        QTest::qWait(50); // a run would have ticked by now
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    // A tick moves to the next row, writes it and takes over that row's duration. With three rows,
    // switching on selects row 0 and waits stepTime(0); the first tick then writes S1 and sets
    // stepTime(1).
    void switchingOnHoldsRowZeroThenWritesRowOne()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        QCOMPARE(b.selected(), 0);
        QVERIFY(b.running());
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(0));
        QVERIFY(b.received().isEmpty()); // row 0 is held first, not written
        b.tick();
        QVERIFY(b.waitFor(ids("S1")));
        QCOMPARE(b.received(), ids("S1"));
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(1));
        QCOMPARE(test::ui(*b.w).LabelStep->text(), QStringLiteral("Step N° 1"));
        QCOMPARE(test::ui(*b.w).CWNumEditTimeStep->value(), b.stepTime(1));
        QCOMPARE(test::ui(*b.w).CWSlide1[0]->value(), 128); // the sliders stay
        QVERIFY(b.messages.messages.isEmpty());
    }

    // With no rows the toggle still goes on, but the timer stays off, and neither Continue nor
    // Repeat can start it. Switching off again has no current row to write, so the line stays
    // silent.
    void anEmptyListArmsNothing()
    {
        Bench b;
        QVERIFY(b.start(0, 20));
        test::ui(*b.w).CWButtonEmuPC->click();
        QVERIFY(test::ui(*b.w).CWButtonEmuPC->value());
        QVERIFY(!test::Form1Access::timer(*b.w).enabled());
        test::ui(*b.w).CommandContinue->click();
        test::ui(*b.w).CommandRepeat->click();
        QVERIFY(!test::Form1Access::timer(*b.w).enabled());
        test::ui(*b.w).CWButtonEmuPC->click();
        QVERIFY(b.idle());
        QTest::qWait(50);
        QVERIFY(b.board.board().receivedBytes().isEmpty());
        QVERIFY(b.messages.messages.isEmpty());
    }

    // Real runs of rows of 20, 21, .. ms up to a breakpoint.
    void aRunPausesOnABreakpoint_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("breaks");
        QTest::addColumn<int>("start"); // -1: none selected
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<int>("pausedOn");
        // The break row is itself written before the run pauses on it, so S3 belongs to the list.
        // With nothing selected the run starts at row 0, which is held and not written.
        QTest::newRow("break on row 3") << 6 << QList<int>{3} << -1 << ids("S1 S2 S3") << 3;
        // Row 2 is held, row 3 written, then the row after the last is row 0, where the break
        // stops the run.
        QTest::newRow("wraps onto a break on row 0")
            << 4 << QList<int>{0} << 2 << ids("S3 S0") << 0;
        // A break counts when a tick reaches its row, not when the run starts there. Row 1 is held
        // like any starting row, and the run goes once round before it pauses on it.
        QTest::newRow("started on a break row")
            << 4 << QList<int>{1} << 1 << ids("S2 S3 S0 S1") << 1;
        // The breaks are set in the order 4, 2 to show that the position in the list decides, not
        // the order of setting.
        QTest::newRow("the nearer of two") << 6 << QList<int>{4, 2} << 0 << ids("S1 S2") << 2;
    }
    void aRunPausesOnABreakpoint()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, breaks);
        QFETCH(int, start);
        QFETCH(QStringList, written);
        QFETCH(int, pausedOn);
        Bench b;
        QVERIFY(b.start(rows, 20));
        for (int row : breaks)
            b.setBreak(row);
        b.select(start);
        test::ui(*b.w).CWButtonEmuPC->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QVERIFY(b.waitFor(written));
        QCOMPARE(b.received(), written);
        QCOMPARE(b.selected(), pausedOn);
        // The break row's duration stays in the timer during the pause.
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(pausedOn));
        QVERIFY(test::ui(*b.w)
                    .ListSequence->model()
                    ->index(pausedOn, 0)
                    .data()
                    .toString()
                    .endsWith(QStringLiteral("\tBREAK!")));
    }

    // Breaks on neighbouring rows show both halves of Continue. Row 2 is held for its duration
    // again but not written again, and the break on row 3 still stops the run one step later.
    void continueHoldsTheBreakRowOnceMoreThenRunsOn()
    {
        Bench b;
        QVERIFY(b.start(6, 20));
        b.setBreak(2);
        b.setBreak(3);
        b.select(-1);
        test::ui(*b.w).CWButtonEmuPC->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QCOMPARE(b.selected(), 2);
        // Drops what the first run wrote, so the comparison below covers Continue alone.
        b.board.board().clearHistory();
        test::ui(*b.w).CommandContinue->click();
        QVERIFY(b.running());
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(2));
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QVERIFY(b.waitFor(ids("S3")));
        QCOMPARE(b.received(), ids("S3"));
        QCOMPARE(b.selected(), 3);
    }

    void repeatGoesBackToTheBreakpointBefore_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // With breaks on 2 and 5, the search begins before the current row: from 5 it passes over
        // the break on 5 itself and finds 2. From 7 it finds 5. From 1 there is no break before,
        // so it falls back to row 0.
        QTest::newRow("from 5") << 5 << 2;
        QTest::newRow("from 7") << 7 << 5;
        QTest::newRow("from 1") << 1 << 0;
    }
    void repeatGoesBackToTheBreakpointBefore()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Bench b;
        QVERIFY(b.start(9, 100));
        b.tickByHand();
        b.setBreak(2);
        b.setBreak(5);
        // The starting row is held and not written, so starting one row earlier makes the first
        // tick land on `from`. For 5 that tick also pauses the run on its break, for 7 and 1 the
        // run is still going; Repeat must work in both states.
        b.select(from - 1);
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick(); // writes row `from`
        QCOMPARE(b.selected(), from);
        test::ui(*b.w).CommandRepeat->click();
        QCOMPARE(b.selected(), to);
        QVERIFY(b.slidersShow(to));
        QVERIFY(b.running());
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(to));
        b.tick();
        // For 5 to 2 this gives S5, P2, S3: going back sends row 2 through the sliders, and the
        // next tick carries on with the row after it.
        const QStringList expected = {QStringLiteral("S%1").arg(from),
                                      QStringLiteral("P%1").arg(to),
                                      QStringLiteral("S%1").arg(to + 1)};
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
    }

    void setResetBreakTwiceLeavesRowAndFlagAsTheyWere()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        const QString before = test::ui(*b.w).ListSequence->model()->index(1, 0).data().toString();
        b.setBreak(1);
        QCOMPARE(test::ui(*b.w).ListSequence->model()->index(1, 0).data().toString(),
                 before + QStringLiteral("\tBREAK!"));
        QCOMPARE(b.d.edit.EditBuffer[1][kBreakRow], 1);
        // Row 1 is still the current row after setBreak(1), so this second click takes the same
        // break away. The mark in the list text and the flag in EditBuffer have to change
        // together.
        test::ui(*b.w).CommandBrk->click();
        QCOMPARE(test::ui(*b.w).ListSequence->model()->index(1, 0).data().toString(), before);
        QCOMPARE(b.d.edit.EditBuffer[1][kBreakRow], 0);
        b.setBreak(0);
        b.setBreak(2);
        test::ui(*b.w).CommandResBrk->click();
        QCOMPARE(b.d.edit.EditBuffer[0][kBreakRow], 0);
        QCOMPARE(b.d.edit.EditBuffer[2][kBreakRow], 0);
        QVERIFY(!test::ui(*b.w).ListSequence->model()->index(0, 0).data().toString().contains(
            QStringLiteral("BREAK!")));
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    void aLoopWrapsToRowZero_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("written");
        // One tick for each expected write. Row 0 is held at the start and so comes third, not
        // first.
        QTest::newRow("three rows") << 3 << ids("S1 S2 S0 S1 S2 S0");
        // The row after the only row is that row itself, so it is written again on every tick.
        QTest::newRow("a single row") << 1 << ids("S0 S0 S0");
    }
    void aLoopWrapsToRowZero()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, written);
        Bench b;
        QVERIFY(b.start(rows, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        for (qsizetype k = 0; k < written.size(); ++k)
            b.tick();
        QVERIFY(b.waitFor(written));
        QCOMPARE(b.received(), written);
        QVERIFY(b.running());
        QCOMPARE(test::Form1Access::timer(*b.w).interval(), b.stepTime(b.selected()));
    }

    // Two ticks bring the run to row 2. Switching off writes that row again as a step (S2), then
    // moves the sliders to it (P2), so that sliders, board and edit buffer agree when the run is
    // over.
    void switchingOffWritesTheCurrentStepOnceMoreAndMovesTheSliders()
    {
        Bench b;
        QVERIFY(b.start(4, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick();
        b.tick();
        test::ui(*b.w).CWButtonEmuPC->click();
        QVERIFY(b.idle());
        QVERIFY(b.waitFor(ids("S1 S2 S2 P2")));
        QCOMPARE(b.received(), ids("S1 S2 S2 P2"));
        QVERIFY(b.slidersShow(2));
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(b.board.board().position(c), b.d.edit.EditBuffer[2][c]);
    }

    void everyWayOfSwitchingStartsAndEndsARun_data()
    {
        QTest::addColumn<QString>("way");
        for (const QString &way : toggleWays())
            QTest::newRow(qPrintable(way)) << way;
    }
    // The expected list is the same for every gesture. A gesture that raised the toggle's event
    // twice, or not at all, would change the list or leave the run in the wrong state.
    void everyWayOfSwitchingStartsAndEndsARun()
    {
        QFETCH(QString, way);
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        QVERIFY(switchToggle(test::ui(*b.w).CWButtonEmuPC, way));
        QVERIFY(b.running());
        QCOMPARE(b.selected(), 0);
        b.tick();
        QVERIFY(switchToggle(test::ui(*b.w).CWButtonEmuPC, way));
        QVERIFY(b.idle());
        QVERIFY(b.waitFor(ids("S1 S1 P1")));
        QCOMPARE(b.received(), ids("S1 S1 P1"));
        QVERIFY(b.messages.messages.isEmpty());
    }

    // The break on row 1 gives Repeat somewhere to go from row 3. An unchanged selection and
    // sliders still at 128 therefore show that it did not act.
    void continueAndRepeatDoNothingWithTheToggleOff()
    {
        Bench b;
        QVERIFY(b.start(6, 20));
        b.setBreak(1);
        b.select(3);
        test::ui(*b.w).CommandContinue->click();
        test::ui(*b.w).CommandRepeat->click();
        QVERIFY(b.idle());
        QCOMPARE(b.selected(), 3);
        QCOMPARE(test::ui(*b.w).CWSlide1[0]->value(), 128);
        QTest::qWait(50);
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    // Clearing takes the rows away but does not stop the timer. Later ticks, and the switching
    // off, must cope with having no current row; S1 from before the clearing stays the only write.
    void clearingTheListDuringARunThenSwitchingOff()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick();
        test::ui(*b.w).CommandClear->click();
        b.tick();
        QVERIFY(b.running()); // the tick found no row and changed nothing
        test::ui(*b.w).CWButtonEmuPC->click();
        QVERIFY(b.idle());
        QVERIFY(b.waitFor(ids("S1")));
        // waitFor() is satisfied as soon as S1 is in, so this pause gives an unwanted later write
        // time to show up.
        QTest::qWait(50);
        QCOMPARE(b.received(), ids("S1"));
    }

    void resetEndsARun()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick();
        test::ui(*b.w).Resetting->trigger();
        QVERIFY(b.idle());
        // The reset goes out first; the closing S1 and P1 of the ended run follow it.
        QVERIFY(b.waitFor(ids("S1 reset S1 P1")));
        QCOMPARE(b.received(), ids("S1 reset S1 P1"));
        QVERIFY(b.messages.messages.isEmpty());
    }

    void erasingTheFlashEndsARun()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        test::ui(*b.w).CWButtonEmuPC->click();
        b.tick();
        test::ui(*b.w).CommandErase->click(); // returns when the board has acknowledged
        QVERIFY(b.idle());
        // Unlike a reset, the erase lets the run finish first: S1 and P1 go out before anything
        // else is sent.
        const QStringList expected = ids("S1 S1 P1 off 0x07");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
    }
};

#else

// Has the same name as the class above, so QTEST_MAIN serves both builds. The skip makes the test
// report show that nothing was tested here.
class TestEmulatorWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestEmulatorWire)
#include "tst_emulatorwire.moc"
