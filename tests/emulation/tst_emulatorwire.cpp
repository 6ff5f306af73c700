// The PC sequence emulator and the sequence emulation dialog on the real main
// window over the virtual board: what reaches the line, in which order, and
// the state of the toggle and the timer HiTimer1.
//
// Runs that end on a breakpoint are driven by the real timer; where a run
// would go on (loops, switching off, Repeat) the timer's own ticks are held
// back and the test ticks by hand, so the outcome never depends on timing.

#include "support/BoardFixture.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "ui/Form1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace seq;

namespace {

// With four channels SendStep writes 8 bytes and ShowStep 24. With all twelve shown both would be
// the same bytes, and received() could not tell "S" from "P".
constexpr int kShownChannels = 4; // one-write steps differ from slider moves on the line
// An upper limit for waits that end as soon as their condition holds. It costs time only when a
// test fails, so it can be generous.
constexpr int kWaitMs = 20000;

int channelCode(int channel)
{
    // Channels 0..7 have the codes 0x08..0x0f and channels 8..11 the codes 0x28..0x2b. None of
    // them equals a command byte that received() names.
    return channel < 8 ? 8 + channel : 32 + channel;
}

QStringList ids(const char *compact)
{
    // Splits "S1 S2 P2" into the list that received() returns. An empty text gives an empty list.
    return QString::fromLatin1(compact).split(u' ', Qt::SkipEmptyParts);
}

sim::BoardFlash storedSequences()
{
    QList<QList<sim::BoardStep>> sequences;
    for (int i = 0; i < kSequences; ++i) {
        sim::BoardStep step;
        // Each sequence gets a position of its own, 100 for the first and 105 for the sixth, so
        // the stored sequences differ. The sum has to stay within a byte.
        step.positions.fill(std::uint8_t(100 + i));
        step.units = 50;
        sequences << QList<sim::BoardStep>{step, step};
    }
    return sim::BoardFlash::fromSequences(sequences);
}

// One test's board, data and window. Members are destroyed in reverse order, so the window goes
// before the data it works on and before the board whose port it has open. Keep the declarations
// in this order.
struct Bench {
    test::BoardFixture board; // first: the board registers in its own folder
    Declaration d;
    std::unique_ptr<Form1> w;
    test::RecordingMessenger messages;
    int rows_ = 0; // rows loaded at the start, which the line's messages are told by

    explicit Bench(const sim::BoardOptions &options = {})
        : board(options)
    {
    }

    // A shown window with `rows` steps of firstMs, firstMs + 1, .. ms in the
    // list and four channels shown; with `pick` the user has picked the board.
    bool start(int rows, int firstMs, bool pick = true)
    {
        // The board has to be up before the window is built and its port picked. The first failure
        // ends the start with false, so call this inside QVERIFY.
        if (!board.start())
            return false;
        w = std::make_unique<Form1>(d);
        w->setMessenger(&messages);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return false;
        // The window already exists when the number of channels changes, so ConfigRefresh has to
        // follow for it to take effect.
        d.ChannelCount = kShownChannels;
        w->ConfigRefresh();
        rows_ = rows;
        // The steps are written into the data first and then taken over into the window's list.
        // Swapped, the list would not hold them.
        test::fillSequence(d, 0, rows, firstMs);
        DataToBuffer(d, w->stepList());
        if (pick) {
            // commPort() counts from 1 and the combo box from 0. Setting the index in code does
            // not emit activated(), which Qt keeps for the user's choice, so the signal is sent by
            // hand.
            const int entry = board.commPort();
            w->ComboPort->setCurrentIndex(entry - 1);
            Q_EMIT w->ComboPort->activated(entry - 1);
            if (!w->MSComm1->PortOpen())
                return false;
        }
        // Forgets what opening the port may have put on the line, so received() starts with the
        // test's own actions.
        board.board().clearHistory();
        return true;
    }

    // Holds the timer's own ticks back; tick() then stands for one.
    void tickByHand() { w->HiTimer1->blockSignals(true); }
    void tick()
    {
        // Blocking the signals leaves the timer's enabled state and interval readable, so a tick
        // in a state where no real one could come is caught here. The macro only leaves tick();
        // the test itself runs on with the failure recorded.
        QVERIFY2(w->HiTimer1->enabled(), "a tick while the timer is disabled");
        w->pcEmulator->HiTimer1Tick();
    }

    void select(int row) { w->stepList().setSelectedIndex(row); }
    void setBreak(int row)
    {
        // The button toggles the break of the selected row, so a second call for the same row
        // would remove it. The row stays selected: choose the row a run starts from after setting
        // the breaks.
        select(row);
        w->CommandBrk->click();
    }
    int selected() { return w->stepList().selectedIndex(); }
    // The toggle and the timer together make the state: both on is running, the toggle alone is
    // paused, both off is idle. A timer running with the toggle off fits none of the three and
    // fails whichever is asked for.
    bool running() const { return w->CWButtonEmuPC->value() && w->HiTimer1->enabled(); }
    bool paused() const { return w->CWButtonEmuPC->value() && !w->HiTimer1->enabled(); }
    bool idle() const { return !w->CWButtonEmuPC->value() && !w->HiTimer1->enabled(); }
    int stepTime(int row) const { return d.EditBuffer[row][kTimeRow]; }

    // SendStep of `row`: the shown channels in one write.
    QByteArray stepBytes(int row) const
    {
        QByteArray out;
        // The position is wrapped in a QByteArray of one byte so that + joins. Two chars would be
        // added up as numbers. Position 100 in channel 0 gives 08 64.
        for (int c = 0; c < kShownChannels; ++c)
            out += char(channelCode(c)) + QByteArray(1, char(d.EditBuffer[row][c]));
        return out;
    }
    // ShowStep of `row`: all twelve sliders, two bytes each.
    QByteArray showBytes(int row) const
    {
        // All twelve channels, although four are shown, since the hidden sliders write to the line
        // too.
        QByteArray out;
        for (int c = 0; c < kChannels; ++c)
            out += char(channelCode(c)) + QByteArray(1, char(d.EditBuffer[row][c]));
        return out;
    }

    // What the board received, as "S3" (SendStep of row 3), "P3" (ShowStep
    // of row 3), "off" (CmdPcControlOff), "reset", "play5", "stop", or the
    // byte in hex.
    QStringList received()
    {
        // Every call reads the whole history again from the front, so the result grows until
        // clearHistory. Whole rows are matched before single commands, because a position inside a
        // row may have the value of a command byte.
        const QByteArray bytes = board.board().receivedBytes();
        const int rows = rows_;
        QStringList out;
        qsizetype i = 0;
        while (i < bytes.size()) {
            const QByteArray rest = bytes.mid(i);
            QString id;
            qsizetype length = 0;
            for (int r = 0; r < rows && id.isEmpty(); ++r) {
                // The long form has to be tried first: the bytes of stepBytes are the beginning of
                // showBytes for the same row, so in the other order each "P3" would be read as
                // "S3" and leftovers. Of rows with equal positions the lowest is named, so tests
                // need rows that differ.
                if (rest.startsWith(showBytes(r))) {
                    id = QStringLiteral("P%1").arg(r);
                    length = showBytes(r).size();
                } else if (rest.startsWith(stepBytes(r))) {
                    id = QStringLiteral("S%1").arg(r);
                    length = stepBytes(r).size();
                }
            }
            // No row begins here, so this is a command of one byte, except for play, which carries
            // the sequence number: 03 05 becomes "play5". A 0x03 at the very end has no number yet
            // and is shown in hex.
            if (id.isEmpty()) {
                const auto byte = std::uint8_t(bytes[i]);
                length = 1;
                if (byte == 0x00) {
                    id = QStringLiteral("off");
                } else if (byte == 0x01) {
                    id = QStringLiteral("on");
                } else if (byte == 0x11) {
                    id = QStringLiteral("reset");
                } else if (byte == 0x04) {
                    id = QStringLiteral("stop");
                } else if (byte == 0x03 && i + 1 < bytes.size()) {
                    id = QStringLiteral("play%1").arg(int(std::uint8_t(bytes[i + 1])));
                    length = 2;
                } else {
                    // Two digits with a leading zero, so the byte 7 becomes "0x07", the spelling
                    // that the erase test expects.
                    id = QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
                }
            }
            out << id;
            i += length;
        }
        return out;
    }
    // Lets the line deliver `count` messages.
    bool waitFor(const QStringList &expected)
    {
        // Only the number of messages is awaited, not what they are. A wrong message therefore
        // also ends the wait, and the comparison that follows shows it at once instead of after
        // the full time limit.
        return QTest::qWaitFor([&] { return received().size() >= expected.size(); }, kWaitMs);
    }

    bool slidersShow(int row) const
    {
        // Compares all twelve sliders, the hidden ones included, with the row in the edit buffer.
        for (int c = 0; c < kChannels; ++c) {
            if (w->CWSlide1[c]->value() != d.EditBuffer[row][c])
                return false;
        }
        return true;
    }
};

} // namespace

// Each test builds a Bench of its own, so no window, port or history carries over to the next. A
// failed check returns from the slot, and the Bench then cleans up in its destructors.
class TestEmulatorWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the name is set before any window is built. The alert on
    // opening the dialog is expected under this same title.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Servo Sequencer")); }

    void switchingOnWithThePortClosedIsRefused()
    {
        Bench b;
        // The port stays closed because the user has picked no board. The steps last only some 20
        // ms, so a run started by mistake would have written within the 50 ms waited below.
        QVERIFY(b.start(3, 20, false));
        b.w->CWButtonEmuPC->click();
        QCOMPARE(b.messages.messages, (QList<test::RecordingMessenger::Message>{
                                          {"Program", "No Connection Available!"}}));
        // The toggle has to spring back by itself, and no row may be selected: a refused start
        // leaves no trace but the message.
        QVERIFY(b.idle());
        QCOMPARE(b.selected(), -1);
        QTest::qWait(50); // a run would have ticked by now
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    void switchingOnHoldsRowZeroThenWritesRowOne()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        QCOMPARE(b.selected(), 0);
        QVERIFY(b.running());
        // The timer is set to the time of the row being held, not of the one to come. After the
        // tick it changes to row 1's time, so every row stands for its own duration.
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(0));
        QVERIFY(b.received().isEmpty()); // row 0 is held first, not written
        b.tick();
        QVERIFY(b.waitFor(ids("S1")));
        QCOMPARE(b.received(), ids("S1"));
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(1));
        QCOMPARE(b.w->LabelStep->text(), QStringLiteral("Step N° 1"));
        QCOMPARE(b.w->CWNumEditTimeStep->value(), b.stepTime(1));
        QCOMPARE(b.w->CWSlide1[0]->value(), 128); // the sliders stay
        QVERIFY(b.messages.messages.isEmpty());
    }

    void anEmptyListArmsNothing()
    {
        Bench b;
        QVERIFY(b.start(0, 20));
        b.w->CWButtonEmuPC->click();
        // The toggle stays on although there is nothing to run. Without a row the timer is never
        // armed, neither by the toggle nor by Continue or Repeat, and switching off has no current
        // step to write.
        QVERIFY(b.w->CWButtonEmuPC->value());
        QVERIFY(!b.w->HiTimer1->enabled());
        b.w->CommandContinue->click();
        b.w->CommandRepeat->click();
        QVERIFY(!b.w->HiTimer1->enabled());
        b.w->CWButtonEmuPC->click();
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
        // With nothing selected the run starts at row 0, which is held but not written, so the
        // first write is row 1. The break row itself is written before the run pauses on it.
        QTest::newRow("break on row 3") << 6 << QList<int>{3} << -1 << ids("S1 S2 S3") << 3;
        QTest::newRow("wraps onto a break on row 0")
            << 4 << QList<int>{0} << 2 << ids("S3 S0") << 0;
        // A break acts when the run arrives at its row, not when it starts there: from row 1 the
        // run makes a full lap over 2, 3 and 0 before it pauses on 1.
        QTest::newRow("started on a break row")
            << 4 << QList<int>{1} << 1 << ids("S2 S3 S0 S1") << 1;
        // The breaks are set in falling order, to show that the row order decides and not the
        // order of setting.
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
        // Has to come after the breaks, since setting one selects its row. With -1 the selection
        // is cleared again.
        b.select(start);
        b.w->CWButtonEmuPC->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QVERIFY(b.waitFor(written));
        QCOMPARE(b.received(), written);
        QCOMPARE(b.selected(), pausedOn);
        // The interval already holds the break row's time while the timer stands still; the pause
        // changes only whether it runs.
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(pausedOn));
        QVERIFY(b.w->ListSequence->item(pausedOn)->text().endsWith(QStringLiteral("\tBREAK!")));
    }

    void continueHoldsTheBreakRowOnceMoreThenRunsOn()
    {
        Bench b;
        QVERIFY(b.start(6, 20));
        // Breaks on neighbouring rows let the second stretch be a single step. Continue waits out
        // row 2's time without writing row 2 again, then writes row 3 and pauses there.
        b.setBreak(2);
        b.setBreak(3);
        b.select(-1);
        b.w->CWButtonEmuPC->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QCOMPARE(b.selected(), 2);
        // Drops the writes of the first stretch, so the comparison below sees only what Continue
        // caused.
        b.board.board().clearHistory();
        b.w->CommandContinue->click();
        QVERIFY(b.running());
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(2));
        QTRY_VERIFY_WITH_TIMEOUT(b.paused(), kWaitMs);
        QVERIFY(b.waitFor(ids("S3")));
        QCOMPARE(b.received(), ids("S3"));
        QCOMPARE(b.selected(), 3);
    }

    void repeatGoesBackToTheBreakpointBefore_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The breaks are on rows 2 and 5. The search goes strictly backwards, so from the break on
        // 5 it finds 2 and not 5 itself; from 7 it finds 5, and from 1, with no break before it,
        // it ends at row 0.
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
        // The start row is held and not written, so beginning one row earlier makes the single
        // tick write row `from`. For 5 that tick also pauses on the break, and Repeat has to set
        // the timer going again.
        b.select(from - 1);
        b.w->CWButtonEmuPC->click();
        b.tick(); // writes row `from`
        QCOMPARE(b.selected(), from);
        b.w->CommandRepeat->click();
        QCOMPARE(b.selected(), to);
        QVERIFY(b.slidersShow(to));
        QVERIFY(b.running());
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(to));
        b.tick();
        // Repeat shows its target row through the sliders, hence "P", and the next tick goes on
        // with an ordinary write of the row after it. From 5 this reads S5 P2 S3.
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
        const QString before = b.w->ListSequence->item(1)->text();
        b.setBreak(1);
        QCOMPARE(b.w->ListSequence->item(1)->text(), before + QStringLiteral("\tBREAK!"));
        QCOMPARE(b.d.EditBuffer[1][kBreakRow], 1);
        // setBreak left row 1 selected, so this click meets the same row and takes the break away.
        // The text and the flag in the buffer are separate and must both return to what they were.
        b.w->CommandBrk->click();
        QCOMPARE(b.w->ListSequence->item(1)->text(), before);
        QCOMPARE(b.d.EditBuffer[1][kBreakRow], 0);
        // Row 2 is selected when the reset is clicked, yet the break on row 0 has to go as well:
        // the reset covers the whole list and not just the selection.
        b.setBreak(0);
        b.setBreak(2);
        b.w->CommandResBrk->click();
        QCOMPARE(b.d.EditBuffer[0][kBreakRow], 0);
        QCOMPARE(b.d.EditBuffer[2][kBreakRow], 0);
        QVERIFY(!b.w->ListSequence->item(0)->text().contains(QStringLiteral("BREAK!")));
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    void aLoopWrapsToRowZero_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("three rows") << 3 << ids("S1 S2 S0 S1 S2 S0");
        // With one row the next row is the row itself, so every tick writes it again and the loop
        // neither stops nor runs past the end.
        QTest::newRow("a single row") << 1 << ids("S0 S0 S0");
    }
    void aLoopWrapsToRowZero()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, written);
        Bench b;
        QVERIFY(b.start(rows, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        // One tick per expected write. The timer's own ticks are held back, so the endless loop
        // ends exactly where the list does.
        for (qsizetype k = 0; k < written.size(); ++k)
            b.tick();
        QVERIFY(b.waitFor(written));
        QCOMPARE(b.received(), written);
        QVERIFY(b.running());
        QCOMPARE(b.w->HiTimer1->interval(), b.stepTime(b.selected()));
    }

    void switchingOffWritesTheCurrentStepOnceMoreAndMovesTheSliders()
    {
        Bench b;
        QVERIFY(b.start(4, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        b.tick();
        b.tick();
        b.w->CWButtonEmuPC->click();
        QVERIFY(b.idle());
        // The ticks write S1 and S2. Switching off sends row 2 once more as a step and then
        // through the sliders, in this order.
        QVERIFY(b.waitFor(ids("S1 S2 S2 P2")));
        QCOMPARE(b.received(), ids("S1 S2 S2 P2"));
        QVERIFY(b.slidersShow(2));
        // The steps carry only the four shown channels. The other eight reach the row's positions
        // through the slider writes alone, so this also shows that "P2" arrived complete.
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(b.board.board().position(c), b.d.EditBuffer[2][c]);
    }

    void continueAndRepeatDoNothingWithTheToggleOff()
    {
        Bench b;
        QVERIFY(b.start(6, 20));
        // A break on row 1 gives Repeat a row to go back to from row 3. The unchanged selection
        // thus shows that the toggle stopped it and not the lack of a target.
        b.setBreak(1);
        b.select(3);
        b.w->CommandContinue->click();
        b.w->CommandRepeat->click();
        QVERIFY(b.idle());
        QCOMPARE(b.selected(), 3);
        QCOMPARE(b.w->CWSlide1[0]->value(), 128);
        QTest::qWait(50);
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }

    void clearingTheListDuringARunThenSwitchingOff()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        b.tick();
        b.w->CommandClear->click();
        // The timer is still armed after the list has been cleared, so a tick without any row does
        // occur in use and must neither write nor end the run.
        b.tick();
        QVERIFY(b.running()); // the tick found no row and changed nothing
        b.w->CWButtonEmuPC->click();
        QVERIFY(b.idle());
        // Switching off finds no current step, so the repeated write and the slider write that
        // normally follow are absent. The extra 50 ms give a late one time to appear.
        QVERIFY(b.waitFor(ids("S1")));
        QTest::qWait(50);
        QCOMPARE(b.received(), ids("S1"));
    }

    void resetEndsARun()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        b.tick();
        b.w->Resetting->trigger();
        QVERIFY(b.idle());
        // The reset byte leaves before the run is ended; the row is then written once more and
        // shown on the sliders, as with the toggle.
        QVERIFY(b.waitFor(ids("S1 reset S1 P1")));
        QCOMPARE(b.received(), ids("S1 reset S1 P1"));
        QVERIFY(b.messages.messages.isEmpty());
    }

    void erasingTheFlashEndsARun()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        b.w->CWButtonEmuPC->click();
        b.tick();
        b.w->CommandErase->click(); // returns when the board has acknowledged
        QVERIFY(b.idle());
        // Here the run ends first, with the repeated row and its slider writes. Then PC control
        // goes off, and the erase command 0x07 comes last, so no position can follow it.
        const QStringList expected = ids("S1 S1 P1 off 0x07");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
    }

    void openingTheDialogEndsLiveActivityFirst()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.tickByHand();
        b.w->CWButtonMainOnOff->click();
        b.w->CWButtonEmuPC->click();
        b.tick();
        QVERIFY(b.running());
        bool stoppedAtAlert = false;
        // The handler looks at the window at the moment the alert is shown; after trigger() has
        // returned it would be too late. The flag starts as false, so an alert that never comes
        // fails the test as well.
        b.messages.onMessage = [&](const test::RecordingMessenger::Message &) {
            stoppedAtAlert =
                b.idle() && !b.w->CWButtonMainOnOff->value() && b.w->dialogTestSequence.isNull();
        };
        b.w->SequenceEmulator->trigger();
        QVERIFY(stoppedAtAlert);
        QCOMPARE(b.messages.messages,
                 (QList<test::RecordingMessenger::Message>{
                     {"Servo Sequencer",
                      "Alert: sequences changed form the last Flash programmation!"}}));
        QVERIFY(b.w->dialogTestSequence);
        // PC control off (its toggle), the run's last row, PC control off again.
        const QStringList expected = ids("on S1 off S1 P1 off");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
        QVERIFY(!b.board.board().pcControl());
    }

    void theDialogStartsAndStopsTheBoardsSequences()
    {
        sim::BoardOptions options;
        // The board gets stored sequences with steps in them, so that playingSequence() has
        // something to report.
        options.flash = storedSequences();
        Bench b(options);
        QVERIFY(b.start(0, 100));
        // Marked as unchanged, so opening the dialog raises no alert. The check for no messages at
        // the end depends on this.
        b.d.SequencesChanged = false;
        b.w->SequenceEmulator->trigger();
        DialogTestSequence *dialog = b.w->dialogTestSequence;
        QVERIFY(dialog);
        QVERIFY(!b.w->isEnabled());
        // Reads the highlight from the text fields' actual background colour, so it tests what the
        // user sees. It returns every highlighted index, which also shows an old mark that was not
        // removed.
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
        // Checked once as raw bytes, the command and then the number, so the test does not rest on
        // the reading in received() alone.
        QCOMPARE(b.board.board().receivedBytes(), QByteArray("\x03\x05", 2));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 5, kWaitMs);
        QCOMPARE(highlighted(), QList<int>{5});

        // Another sequence is started while 5 still plays. No stop goes out in between, and the
        // highlight moves along.
        QTest::mouseClick(dialog->CommandSequenceEmulation[12], Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play5 play12")));
        QCOMPARE(b.received(), ids("play5 play12"));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 12, kWaitMs);
        QCOMPARE(highlighted(), QList<int>{12});

        QTest::mouseClick(dialog->CommandStopEmulation, Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play5 play12 stop")));
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), -1, kWaitMs);
        QVERIFY(highlighted().isEmpty());

        // Sequence 0 is left playing, so that closing the dialog has something to end. The last
        // "stop" comes from closing and not from the stop button.
        QTest::mouseClick(dialog->CommandSequenceEmulation[0], Qt::LeftButton);
        QVERIFY(dialog->close());
        const QStringList expected = ids("play5 play12 stop play0 stop");
        QVERIFY(b.waitFor(expected));
        QCOMPARE(b.received(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), -1, kWaitMs);
        QVERIFY(b.w->isEnabled());
        QVERIFY(b.w->FrameBuffEdit->isEnabled() && b.w->FrameMan->isEnabled() &&
                b.w->FramePCEmu->isEnabled() && b.w->ListSequence->isEnabled());
        QVERIFY(b.messages.messages.isEmpty());
    }

    void anEmptySequenceIsStartedAllTheSame()
    {
        Bench b; // an erased flash
        QVERIFY(b.start(0, 100));
        b.d.SequencesChanged = false;
        b.w->SequenceEmulator->trigger();
        QVERIFY(b.w->dialogTestSequence);
        // The dialog does not look at whether the sequence has steps; the command goes out
        // regardless. Only the bytes are checked, not whether the board plays.
        QTest::mouseClick(b.w->dialogTestSequence->CommandSequenceEmulation[9], Qt::LeftButton);
        QVERIFY(b.waitFor(ids("play9")));
        QCOMPARE(b.received(), ids("play9"));
    }

    void withNoPortTheDialogSendsNothing()
    {
        Bench b;
        QVERIFY(b.start(0, 100, false));
        b.d.SequencesChanged = false;
        b.w->SequenceEmulator->trigger();
        DialogTestSequence *dialog = b.w->dialogTestSequence;
        QVERIFY(dialog);
        QTest::mouseClick(dialog->CommandSequenceEmulation[5], Qt::LeftButton);
        // Only starting reports the missing connection. Stopping and closing stay silent, so the
        // number of messages is still 1 at the end, and no field may be marked as playing.
        QCOMPARE(b.messages.texts(), QStringList{"No Connection Available!"});
        QCOMPARE(b.w->sequenceEmulation->highlighted(), -1);
        QTest::mouseClick(dialog->CommandStopEmulation, Qt::LeftButton);
        QVERIFY(dialog->close());
        QCOMPARE(b.messages.messages.size(), 1);
        QVERIFY(b.w->isEnabled());
        QTest::qWait(50);
        QVERIFY(b.board.board().receivedBytes().isEmpty());
    }
};

#else

class TestEmulatorWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

// The tests show real widgets and click them, so this main creates a QApplication and needs a
// platform that can display windows, if only an offscreen one.
QTEST_MAIN(TestEmulatorWire)
#include "tst_emulatorwire.moc"
