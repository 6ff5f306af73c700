// The PC sequence emulator on its controller, with the real step walk and
// step senders of the channel panel behind it and a recording board: what is
// written, in which order, and the state of the toggle and the timer. Ticks
// are driven one by one.

#include "controllers/ChannelControls.h"
#include "controllers/StepEditing.h"
#include "data/RowText.h"
#include "data/StepListModel.h"
#include "emulation/PcEmulator.h"
#include "emulation/PcEmulatorWindow.h"
#include "emulation/StepTimer.h"
#include "link/BoardCommands.h"
#include "support/ChannelFakes.h"
#include "support/RowList.h"

#include <QTest>

using namespace seq;
using State = PcEmulator::State;

namespace {

// Step s holds channel c at 20 + 8 * s + c, so every write tells its step.
int positionOf(int step, int channel)
{
    // Steps lie 8 apart but a step has twelve channels, so values overlap: 28 is channel 8 of step
    // 0 and also channel 0 of step 1. The step can be read back only when the channel is known,
    // which is why writes() uses channel 0.
    return 20 + 8 * step + channel;
}

// The rig itself plays the window, the board commands and the timer for the emulator, so a test
// reads and changes their state as plain fields. Members are built in the order they are declared,
// and each takes references to earlier ones, so that order must be kept.
struct Rig : PcEmulatorWindow, BoardCommands, StepTimer {
    Declaration d;
    test::RowList list{d.store, d.edit};
    test::FakeChannelPanel panel;
    test::RecordingChannelOutput board;
    ChannelControls channels{list, d.config, panel, board};
    StepEditing editing{d.store, list, panel, channels};
    PcEmulator emulator{list, editing, *this, *this, *this};

    bool portOpen = true;
    bool toggle = false;
    // A start value that tests with nothing to arm compare against: still 20 means that the
    // interval was left alone.
    int timerInterval = 20;
    bool timerOn = false;
    QStringList messages;

    Rig()
    {
        DefaultConfig(d.config);
        // Slider changes on the fake panel are passed to the real channel controls, as a user's
        // would be. The lambda holds this rig's address, so a rig must not be copied or moved.
        panel.onSlider = [this](int c, int v) { channels.onSliderValueChanged(c, v); };
    }

    // Rows with the given step times, none selected.
    void fill(const QList<int> &times)
    {
        list.clear();
        // The list was just cleared, so row s and EditBuffer[s] describe the same step with the
        // same positions and time. Buffer steps beyond the given times keep what they held.
        for (int s = 0; s < int(times.size()); ++s) {
            std::array<int, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c) {
                positions[c] = positionOf(s, c);
                d.edit.EditBuffer[s][c] = positions[c];
            }
            d.edit.EditBuffer[s][kTimeRow] = times[s];
            d.edit.EditBuffer[s][kBreakRow] = 0;
            list.appendRow(loadedRow(positions, times[s]));
        }
    }
    void setBreak(int step)
    {
        // The step stays selected afterwards, so a test that starts elsewhere must select its
        // start row after calling this. CommandBrk flips the mark: a second call for the same step
        // would take it off and fail the check below.
        list.setSelectedIndex(step);
        emulator.CommandBrk();
        QCOMPARE(d.edit.EditBuffer[step][kBreakRow], 1);
    }

    // The user flips the toggle: its value changes, then its handler runs.
    void switchTo(bool on)
    {
        // Setting the value it already has runs no handler. On a real change the toggle is set
        // first, so the handler already sees the new value.
        if (toggle == on)
            return;
        toggle = on;
        emulator.CWButtonEmuPCValueChanged(on);
    }
    // One tick of the timer, which only ticks while enabled.
    void tick()
    {
        // A failed check returns before the tick is delivered, so a test that ticks once too often
        // after a pause fails here instead of moving the run on.
        QVERIFY2(timerOn, "the timer ticked while disabled");
        emulator.onTimerTick();
    }

    // The writes so far: "S3" for the one-write message of step 3, "P3" for
    // the twelve position messages of step 3 (sliders set to it).
    QStringList writes() const
    {
        QStringList out;
        // The order list holds only the kind of each write; the contents are in two separate
        // lists, so s and p each advance when their kind comes up. A step message whose channel 0
        // is at 44 gives (44 - 20) / 8 = 3, hence "S3".
        qsizetype s = 0, p = 0;
        for (const QString &kind : board.order) {
            if (kind == QLatin1String("step")) {
                out << QStringLiteral("S%1").arg((board.steps[s++].positions[0] - 20) / 8);
            } else if (board.positions[p].channel == 0) {
                out << QStringLiteral("P%1").arg((board.positions[p].position - 20) / 8);
                ++p;
            } else {
                ++p; // channels 1..11 of the same step
            }
        }
        return out;
    }
    void clearWrites()
    {
        // All three lists must be emptied together, since writes() counts through steps and
        // positions from zero for the kinds in order.
        board.order.clear();
        board.steps.clear();
        board.positions.clear();
    }
    bool slidersShow(int step) const
    {
        // Compares all the channels, whereas a "P" entry in writes() vouches for channel 0 alone.
        for (int c = 0; c < kChannels; ++c) {
            if (panel.sliders[c] != positionOf(step, c))
                return false;
        }
        return true;
    }

    bool PortOpen() const override { return portOpen; }
    // Unlike PortOpen(), which asks quietly, this leaves a message for each refusal, so a test can
    // count how often the user was told.
    bool requirePort() override
    {
        if (!portOpen)
            messages << QStringLiteral("Program: No Connection Available!");
        return portOpen;
    }
    bool emulatorToggle() const override { return toggle; }
    // Changes the value without running CWButtonEmuPCValueChanged, so putting the toggle back does
    // not start the switching-off path.
    void setEmulatorToggleSilently(bool on) override { toggle = on; }
    // Single bytes and the stop command are dropped, so they do not show up in writes().
    void sendByte(std::uint8_t) override {}
    void CommandStop() override {}
    int interval() const override { return timerInterval; }
    void setInterval(int milliseconds) override { timerInterval = milliseconds; }
    bool enabled() const override { return timerOn; }
    // Only a flag: no time passes in these tests, and a tick comes only from tick().
    void setEnabled(bool on) override { timerOn = on; }
};

QStringList ids(const char *compact)
{
    return QString::fromLatin1(compact).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// Each test builds its own Rig, so nothing carries over between them. The checks take Running as
// toggle on with the timer enabled, Paused as toggle on with the timer disabled, and Idle as
// toggle off.
class TestPcEmulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchingOnWithThePortClosedIsRefusedOnce()
    {
        Rig r;
        r.fill({100, 200});
        r.portOpen = false;
        r.switchTo(true);
        QCOMPARE(r.messages, QStringList{QStringLiteral("Program: No Connection Available!")});
        // switchTo had already set the toggle, so the emulator must have put it back itself.
        QVERIFY(!r.toggle);
        QVERIFY(!r.timerOn);
        QCOMPARE(r.emulator.state(), State::Idle);
        QCOMPARE(r.list.selectedIndex(), -1);
        QVERIFY(r.board.order.isEmpty());
    }

    void aRunWhosePortWentAwayEndsWhenSwitchedOff_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void aRunWhosePortWentAwayEndsWhenSwitchedOff()
    {
        QFETCH(bool, paused);
        Rig r;
        r.fill({100, 200});
        r.switchTo(true);
        QCOMPARE(r.emulator.state(), State::Running);
        // The pause is made by stopping the timer directly, with the toggle left on; no breakpoint
        // is needed.
        r.timerOn = !paused;
        r.portOpen = false;
        r.switchTo(false);
        QVERIFY(r.messages.isEmpty()); // switching off needs no port
        QVERIFY(!r.toggle);
        QVERIFY(!r.timerOn);
        QCOMPARE(r.emulator.state(), State::Idle);
        // With the port open, switching off writes the current step again and moves the sliders to
        // it; with the port gone both are left out.
        QVERIFY(r.board.order.isEmpty());
        QCOMPARE(r.panel.stepLabel, QString()); // nothing shown either
    }

    // A tick first advances, then writes the row it lands on and sets that row's time. Row 0 is
    // therefore only held for its 150 ms at the start, and the first write is row 1, held for 60
    // ms.
    void switchingOnSelectsRowZeroAndHoldsItForItsTime()
    {
        Rig r;
        r.fill({150, 60, 90});
        r.switchTo(true);
        QCOMPARE(r.list.selectedIndex(), 0);
        QCOMPARE(r.emulator.state(), State::Running);
        QCOMPARE(r.timerInterval, 150);
        QVERIFY(r.writes().isEmpty()); // nothing until the first tick
        r.tick();
        QCOMPARE(r.writes(), ids("S1"));
        QCOMPARE(r.list.selectedIndex(), 1);
        QCOMPARE(r.timerInterval, 60);
        QCOMPARE(r.panel.stepLabel, QStringLiteral("Step N° 1"));
        QCOMPARE(r.panel.duration, 60);
        QVERIFY(r.panel.sliderEvents.isEmpty()); // the sliders stay
    }

    void switchingOnKeepsTheSelectedRow()
    {
        Rig r;
        r.fill({10, 20, 30, 40});
        r.list.setSelectedIndex(2);
        r.switchTo(true);
        QCOMPARE(r.timerInterval, 30);
        r.tick();
        r.tick();
        r.tick();
        QCOMPARE(r.writes(), ids("S3 S0 S1")); // wraps after the last row
        // This is the time of row 1, not the rig's start value, as the interval was 30 before the
        // ticks.
        QCOMPARE(r.timerInterval, 20);
        QCOMPARE(r.emulator.state(), State::Running);
    }

    // Advancing from the last row wraps to row 0, which here is the same row.
    void aSingleRowIsWrittenOnEveryTick()
    {
        Rig r;
        r.fill({70});
        r.switchTo(true);
        for (int k = 0; k < 3; ++k)
            r.tick();
        QCOMPARE(r.writes(), ids("S0 S0 S0"));
        QCOMPARE(r.timerInterval, 70);
    }

    // An empty list is no reason to refuse: the toggle stays on without a message, but with no row
    // there is no time to arm the timer with.
    void anEmptyListArmsNothing()
    {
        Rig r;
        r.switchTo(true);
        QVERIFY(r.toggle);
        QVERIFY(!r.timerOn);
        QCOMPARE(r.emulator.state(), State::Paused); // toggle on, no timer
        QCOMPARE(r.timerInterval, 20);
        r.emulator.CommandContinue();
        r.emulator.CommandRepeat();
        QVERIFY(!r.timerOn);
        r.switchTo(false);
        QVERIFY(!r.timerOn);
        QVERIFY(r.board.order.isEmpty());
        QVERIFY(r.messages.isEmpty());
    }

    void aBreakpointPausesAfterItsRowWasWritten_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("breakRow");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("afterContinue");

        // Rows 0..4 of 100, 110, .. 140 ms.
        QTest::newRow("break on row 3") << 0 << 3 << 3 << ids("S1 S2 S3") << ids("S4");
        // From row 3 the ticks reach row 4 and then row 0, where the run pauses after two ticks.
        QTest::newRow("wrap onto a break on row 0") << 3 << 0 << 2 << ids("S4 S0") << ids("S1");
        // A break counts only when a tick arrives at its row, so starting on it does not pause;
        // five ticks go round the list and back to row 2.
        QTest::newRow("start on the break row")
            << 2 << 2 << 5 << ids("S3 S4 S0 S1 S2") << ids("S3");
        QTest::newRow("break on the last row") << 1 << 4 << 3 << ids("S2 S3 S4") << ids("S0");
    }
    void aBreakpointPausesAfterItsRowWasWritten()
    {
        QFETCH(int, start);
        QFETCH(int, breakRow);
        QFETCH(int, ticks);
        QFETCH(QStringList, written);
        QFETCH(QStringList, afterContinue);

        Rig r;
        r.fill({100, 110, 120, 130, 140});
        r.setBreak(breakRow);
        // setBreak left the break row selected, so the start row has to be chosen after it.
        r.list.setSelectedIndex(start);
        r.switchTo(true);
        for (int k = 0; k < ticks; ++k) {
            // Checked before each tick, so a pause that comes too early fails as well as one that
            // is missing.
            QCOMPARE(r.emulator.state(), State::Running);
            r.tick();
        }
        QCOMPARE(r.writes(), written);
        QCOMPARE(r.emulator.state(), State::Paused);
        QVERIFY(r.toggle);
        QCOMPARE(r.list.selectedIndex(), breakRow);
        // The break row's own time is already set when the run pauses, for example 130 for row 3.
        QCOMPARE(r.timerInterval, 100 + 10 * breakRow);

        r.clearWrites();
        r.emulator.CommandContinue();
        QCOMPARE(r.emulator.state(), State::Running);
        QCOMPARE(r.timerInterval, 100 + 10 * breakRow); // the break row is held once more
        QVERIFY(r.writes().isEmpty());
        r.tick();
        QCOMPARE(r.writes(), afterContinue);
        QCOMPARE(r.emulator.state(), State::Running);
    }

    // Repeat looks for the nearest break strictly before the current row and falls back to row 0.
    // With breaks on rows 2 and 5, row 5 goes to 2 because its own break does not count, and row 2
    // goes to 0.
    void repeatGoesBackToTheBreakpointBefore_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("from 5") << 5 << 2;
        QTest::newRow("from 7") << 7 << 5;
        QTest::newRow("from 6") << 6 << 5;
        QTest::newRow("from 2") << 2 << 0;
        QTest::newRow("from 1") << 1 << 0;
        QTest::newRow("from 0") << 0 << 0;
    }
    void repeatGoesBackToTheBreakpointBefore()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Rig r;
        r.fill({100, 101, 102, 103, 104, 105, 106, 107, 108});
        r.setBreak(2);
        r.setBreak(5);
        r.list.setSelectedIndex(from);
        r.switchTo(true);
        // Most of the start rows carry no break to pause on, so the timer is stopped by hand.
        r.timerOn = false; // paused there
        r.emulator.CommandRepeat();
        QCOMPARE(r.list.selectedIndex(), to);
        // The row is sent by way of the sliders as position messages, not as a one-write step.
        QCOMPARE(r.writes(), QStringList{QStringLiteral("P%1").arg(to)});
        QVERIFY(r.slidersShow(to));
        QCOMPARE(r.panel.stepLabel, QStringLiteral("Step N° %1").arg(to));
        QCOMPARE(r.emulator.state(), State::Running);
        QCOMPARE(r.timerInterval, 100 + to);
        r.tick();
        QCOMPARE(r.writes().last(), QStringLiteral("S%1").arg(to + 1));
    }

    void continueAndRepeatNeedTheToggleOnAndARow_data()
    {
        QTest::addColumn<bool>("toggleOn");
        QTest::addColumn<int>("selected");
        QTest::newRow("toggle off") << false << 3;
        QTest::newRow("no row selected") << true << -1;
    }
    void continueAndRepeatNeedTheToggleOnAndARow()
    {
        QFETCH(bool, toggleOn);
        QFETCH(int, selected);
        Rig r;
        r.fill({100, 110, 120, 130});
        r.setBreak(1);
        // Set directly, without the handler, so that no run is started and the timer is still off
        // for the checks.
        r.toggle = toggleOn;
        r.list.setSelectedIndex(selected);
        r.emulator.CommandContinue();
        r.emulator.CommandRepeat();
        QVERIFY(!r.timerOn);
        QCOMPARE(r.timerInterval, 20);
        QCOMPARE(r.list.selectedIndex(), selected);
        QVERIFY(r.board.order.isEmpty());
    }

    void setResetBreakTwiceRestoresRowAndFlag_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::newRow("loaded row") << false;
        QTest::newRow("entered row") << true;
    }
    void setResetBreakTwiceRestoresRowAndFlag()
    {
        QFETCH(bool, entered);
        Rig r;
        r.fill({100, 110, 120});
        if (entered) {
            std::array<QString, kChannels> fields;
            fields.fill(QStringLiteral("1.5 \u00B0"));
            // Only the row text is replaced. The mark must come off this form of text as exactly
            // as off a loaded row.
            r.list.setRowText(1, enteredRow(fields, 110));
        }
        const QString before = r.list.rowText(1);
        r.list.setSelectedIndex(1);
        r.emulator.CommandBrk();
        QCOMPARE(r.list.rowText(1), before + QStringLiteral("\tBREAK!"));
        QCOMPARE(r.d.edit.EditBuffer[1][kBreakRow], 1);
        r.emulator.CommandBrk();
        QCOMPARE(r.list.rowText(1), before);
        QCOMPARE(r.d.edit.EditBuffer[1][kBreakRow], 0);
        // The neighbouring row must be untouched; 20 to 31 are the positions of step 0.
        QCOMPARE(r.list.rowText(0),
                 loadedRow({20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 100));
    }

    // A step carries one break mark however often it is set, and resetting
    // the break takes every marker off its row.
    void resettingABreakRemovesEveryMarkerOfTheRow()
    {
        Rig r;
        r.fill({100});
        const QString row = r.list.rowText(0);
        r.list.setBreakMark(0, true);
        // The second call must not append another marker.
        r.list.setBreakMark(0, true);
        QCOMPARE(r.list.rowText(0), row + breakMarker());
        QCOMPARE(r.d.edit.EditBuffer[0][kBreakRow], 1);
        r.list.setSelectedIndex(0);
        r.emulator.CommandBrk();
        QCOMPARE(r.list.rowText(0), row);
        QCOMPARE(r.d.edit.EditBuffer[0][kBreakRow], 0);
    }

    // With no row selected the index is -1, which must not be used to reach into EditBuffer.
    void setResetBreakWithoutASelectionDoesNothing()
    {
        Rig r;
        r.fill({100, 110});
        const QStringList rows = r.list.rows();
        r.emulator.CommandBrk();
        QCOMPARE(r.list.rows(), rows);
        QCOMPARE(r.d.edit.EditBuffer[0][kBreakRow], 0);
        QCOMPARE(r.d.edit.EditBuffer[1][kBreakRow], 0);
    }

    void aBreakSetDuringARunActsWhenTheRunGetsThere()
    {
        Rig r;
        r.fill({100, 110, 120, 130});
        r.switchTo(true);
        r.tick(); // row 1
        r.setBreak(3);
        // setBreak moved the selection to row 3; it goes back to the row the run has reached, so
        // that the next ticks write rows 2 and 3.
        r.list.setSelectedIndex(1);
        QCOMPARE(r.emulator.state(), State::Running);
        r.tick();
        QCOMPARE(r.emulator.state(), State::Running);
        r.tick();
        QCOMPARE(r.emulator.state(), State::Paused);
        QCOMPARE(r.writes(), ids("S1 S2 S3"));
    }

    void resetAllBreakClearsFlagsAndMarkers()
    {
        Rig r;
        r.fill({100, 110, 120});
        const QStringList rows = r.list.rows();
        r.setBreak(0);
        r.setBreak(2);
        // Step 200 has a flag but no row in the list, so the reset has to cover the whole buffer
        // and not just the rows shown.
        r.d.edit.EditBuffer[200][kBreakRow] = 1;
        r.emulator.CommandResBrk();
        QCOMPARE(r.list.rows(), rows);
        for (int s = 0; s < kSteps; ++s)
            QCOMPARE(r.d.edit.EditBuffer[s][kBreakRow], 0);
    }

    void switchingOffWritesTheCurrentStepOnceMoreAndShowsIt_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void switchingOffWritesTheCurrentStepOnceMoreAndShowsIt()
    {
        QFETCH(bool, paused);
        Rig r;
        r.fill({100, 110, 120, 130});
        // The break on row 2 pauses the run at the very row where the unpaused case stands after
        // two ticks, so both cases share the checks below.
        if (paused)
            r.setBreak(2);
        r.list.setSelectedIndex(0);
        r.switchTo(true);
        r.tick();
        r.tick();
        QCOMPARE(r.emulator.state(), paused ? State::Paused : State::Running);
        r.clearWrites();
        r.switchTo(false);
        QCOMPARE(r.emulator.state(), State::Idle);
        QVERIFY(!r.timerOn);
        // The sliders did not follow the run, so after the one-write message they are set to the
        // step, which sends its positions too.
        QCOMPARE(r.writes(), ids("S2 P2"));
        QVERIFY(r.slidersShow(2));
        QCOMPARE(r.list.selectedIndex(), 2);
        QCOMPARE(r.timerInterval, 120);
    }

    void clearingTheListDuringARunLeavesNothingToWrite()
    {
        Rig r;
        r.fill({100, 110, 120});
        r.switchTo(true);
        r.tick();
        r.editing.CommandClear();
        // Drops the earlier writes, so what follows shows only what the tick and switching off
        // send.
        r.clearWrites();
        r.tick(); // the advance finds no row
        QVERIFY(r.writes().isEmpty());
        QCOMPARE(r.list.selectedIndex(), -1);
        // Still the time of row 1, since there was no row to take a new one from.
        QCOMPARE(r.timerInterval, 110);
        r.switchTo(false);
        QCOMPARE(r.emulator.state(), State::Idle);
        QVERIFY(!r.timerOn);
        QVERIFY(r.writes().isEmpty());
    }

    void aTickAfterTheToggleWentOffSilentlyOnlyAdvances()
    {
        Rig r;
        r.fill({100, 110, 120});
        r.setBreak(1);
        r.list.setSelectedIndex(0);
        r.switchTo(true);
        r.toggle = false; // switched off without its handler
        r.tick();
        // Row 1 is written although it has a break: with the toggle off the tick does not go on to
        // pause or to set the row's time, so the interval stays at row 0's 100.
        QCOMPARE(r.writes(), ids("S1"));
        QCOMPARE(r.timerInterval, 100); // neither re-timed nor paused
        QVERIFY(r.timerOn);
    }
};

QTEST_GUILESS_MAIN(TestPcEmulator)
#include "tst_pcemulator.moc"
