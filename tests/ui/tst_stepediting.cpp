// Step editing on the real window: Add, Remove, Replace, "Clear Sequence",
// "Clear All", the walk with "--->" and "<---", and "Reset".

#include "controllers/ChannelControls.h"
#include "controllers/StepEditing.h"
#include "data/RowText.h"
#include "support/ChannelFakes.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace seq;
using seq::test::expandIds;
using seq::test::kNewStepMs;
using seq::test::ParsedRow;
using seq::test::parseRow;

namespace {

// A main window over its own data, ready for one test. d is declared before w because w is built
// from it, and members are built in the order of declaration.
struct Editor {
    Declaration d;
    Form1 w{d};
    test::RecordingMessenger messages;

    // Sequence 0 with `rows` steps, loaded into the list, row `selected`
    // selected; the panel shows a step of its own lasting kNewStepMs.
    Editor(int rows, int selected)
    {
        // Set before the test clicks anything, so that a refusal or a warning lands in messages,
        // where the tests compare it.
        w.setMessenger(&messages);
        test::fillSequence(d, 0, rows);
        OffsetCalc(d.store);
        test::stepList(w).reloadShownSequence();
        test::stepList(w).setSelectedIndex(selected);
        // The panel is filled after the row is selected, so its values stand whatever the
        // selection did. Channel 0 gets 200, channel 1 gets 199 and so on, so two swapped channels
        // would be noticed.
        for (int c = 0; c < kChannels; ++c)
            test::ui(w).CWSlide1[c]->setValue(200 - c);
        test::ui(w).CWNumEditTimeStep->setValue(kNewStepMs);
    }

    // The rows in list order as ids, in the form expandIds() makes from an order such as
    // "0-2,N,3-4".
    QStringList rowIds() { return test::rowIds(test::stepList(w)); }
};

} // namespace

// Most tests build a fresh Editor and click the window's real buttons, then compare list, edit
// buffer, store and labels. The last three drive StepEditing directly with a fake panel and a
// recording output, because they check what is sent and when.
class TestStepEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the order column a number is a row's index before the click and N is the new step:
    // "0-2,N,3-4" stands for 0, 1, 2, N, 3, 4. A selection of -1 means that no row is selected.
    void addRemoveReplace_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<bool>("refusedAsFull");
        QTest::addColumn<bool>("breaksCleared");
        QTest::addColumn<QString>("stepLabel");

        const QString untouched = QStringLiteral("Step N° ...");
        QTest::newRow("add on empty")
            << "CommandAdd" << 0 << -1 << "N" << 0 << false << true << "Step N° 0";
        // The new step goes in behind the selected row and becomes the selection: 2 + 1 = 3, and
        // old rows 3 and 4 move down by one.
        QTest::newRow("add after row 2 of 5")
            << "CommandAdd" << 5 << 2 << "0-2,N,3-4" << 3 << false << true << "Step N° 3";
        QTest::newRow("add after the last row")
            << "CommandAdd" << 5 << 4 << "0-4,N" << 5 << false << true << "Step N° 5";
        // The same sum covers a missing selection: -1 + 1 = 0, so the step lands on top.
        QTest::newRow("add without selection at the top")
            << "CommandAdd" << 5 << -1 << "N,0-4" << 0 << false << true << "Step N° 0";
        // The upper edge of what is accepted: the 256th step still fits and gets index 255.
        QTest::newRow("add to 255 rows")
            << "CommandAdd" << 255 << 254 << "0-254,N" << 255 << false << true << "Step N° 255";
        // One step further is refused with a message; rows, selection, label and breaks stay as
        // they were.
        QTest::newRow("add to 256 rows")
            << "CommandAdd" << 256 << 10 << "0-255" << 10 << true << false << untouched;
        // The removed row was the last, so index 4 no longer exists and the selection falls back
        // to 3.
        QTest::newRow("remove row 4 of 5")
            << "CommandRem" << 5 << 4 << "0-3" << 3 << false << true << "Step N° 3";
        // The selection keeps its index, which now holds old row 2.
        QTest::newRow("remove row 1 of 5")
            << "CommandRem" << 5 << 1 << "0,2-4" << 1 << false << true << "Step N° 1";
        QTest::newRow("remove row 0 of 5")
            << "CommandRem" << 5 << 0 << "1-4" << 0 << false << true << "Step N° 0";
        // With no row left the selection becomes -1, and the label shows that number instead of
        // the three dots.
        QTest::newRow("remove the only row")
            << "CommandRem" << 1 << 0 << "" << -1 << false << true << "Step N° -1";
        // No row goes, yet the breaks are cleared; on an empty list, the next case, they are kept.
        QTest::newRow("remove without selection")
            << "CommandRem" << 5 << -1 << "0-4" << -1 << false << true << untouched;
        QTest::newRow("remove from empty")
            << "CommandRem" << 0 << -1 << "" << -1 << false << false << untouched;
        QTest::newRow("replace row 0 of 5")
            << "CommandReplace" << 5 << 0 << "N,1-4" << 0 << false << true << "Step N° 0";
        QTest::newRow("replace row 3 of 5")
            << "CommandReplace" << 5 << 3 << "0-2,N,4" << 3 << false << true << "Step N° 3";
        QTest::newRow("replace the last row")
            << "CommandReplace" << 5 << 4 << "0-3,N" << 4 << false << true << "Step N° 4";
        // A full list refuses Replace as well, with the same message as Add, although the number
        // of rows would not grow.
        QTest::newRow("replace in a full list")
            << "CommandReplace" << 256 << 100 << "0-255" << 100 << true << false << untouched;
        // Without a selection there is nothing to replace: no message, and the breaks stay.
        QTest::newRow("replace without selection")
            << "CommandReplace" << 5 << -1 << "0-4" << -1 << false << false << untouched;
    }
    // Runs once for each row of the table above. After the click the list, the edit buffer and the
    // store must agree on the steps, and the breaks must be either all gone or all still there.
    void addRemoveReplace()
    {
        QFETCH(QString, command);
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(QString, order);
        QFETCH(int, selectedAfter);
        QFETCH(bool, refusedAsFull);
        QFETCH(bool, breaksCleared);
        QFETCH(QString, stepLabel);

        Editor f(rows, selected);
        // Breaks: the first step (flag and marker) and the last slot of the buffer.
        if (rows > 0) {
            // A break lives in two places, a marker in the row's text and a flag in the edit
            // buffer. Both are set here so that clearing just one of them fails the test.
            test::setRowText(test::stepList(f.w), 0,
                             test::stepList(f.w).rowText(0) + breakMarker());
            f.d.edit.EditBuffer[0][kBreakRow] = 1;
        }
        // In a short list this slot lies far behind the last row, so it shows whether clearing
        // covers the whole buffer or stops at the rows in use.
        f.d.edit.EditBuffer[kSteps - 1][kBreakRow] = 1;
        // Reset after the setup, so that the check below sees what the click did.
        f.d.store.SequencesChanged = false;

        f.w.findChild<QPushButton *>(command)->click();

        QCOMPARE(f.rowIds(), expandIds(order));
        QCOMPARE(test::stepList(f.w).selectedIndex(), selectedAfter);
        // Holds for all the cases, also where the click was refused or changed no row.
        QVERIFY(f.d.store.SequencesChanged);
        QCOMPARE(test::ui(f.w).LabelStep->text(), stepLabel);
        using Message = test::RecordingMessenger::Message;
        QList<Message> expectedMessages;
        if (refusedAsFull)
            expectedMessages.append({QStringLiteral("Program"), listFullMessage()});
        QCOMPARE(f.messages.messages, expectedMessages);

        const int expectedRows = int(expandIds(order).size());
        QCOMPARE(int(f.d.store.StepCount[0]), expectedRows);
        // The row's text is the reference for both copies. Mind the index order: EditBuffer takes
        // the step first, position() the channel first. Channel 5 stands as a sample for the
        // twelve.
        for (int i = 0; i < expectedRows; ++i) {
            const ParsedRow row = parseRow(test::stepList(f.w).rowText(i));
            QCOMPARE(f.d.edit.EditBuffer[i][kTimeRow], row.durationMs);
            QCOMPARE(int(f.d.store.Sequences[0].StepTime[i]), row.durationMs);
            QCOMPARE(int(f.d.store.Sequences[0].position(5, i)), row.positions[5]);
        }

        bool anyMarker = false;
        for (int i = 0; i < test::stepList(f.w).rowCount(); ++i)
            anyMarker = anyMarker || test::stepList(f.w).rowText(i).contains(breakMarker());
        if (breaksCleared) {
            QVERIFY(!anyMarker);
            for (int s = 0; s < kSteps; ++s)
                QCOMPARE(f.d.edit.EditBuffer[s][kBreakRow], 0);
        } else {
            // Row 0 got its marker only if there were rows, so on an empty list none is expected
            // although the flag in the last slot is still set.
            QCOMPARE(anyMarker, rows > 0);
            QCOMPARE(f.d.edit.EditBuffer[kSteps - 1][kBreakRow], 1);
        }
    }

    // With four channels configured, Add must still store all twelve. The text shows (value - 128)
    // / 2 degrees: 1 gives -63.5, 129 gives 0.5 and 200 gives 36.
    void addTakesTheTwelveAngleBoxesAndTheDuration()
    {
        Editor f(0, -1);
        f.d.config.ChannelCount = 4;
        f.w.ConfigRefresh();
        const int values[kChannels] = {1, 255, 129, 127, 128, 0, 200, 64, 2, 254, 131, 100};
        for (int c = 0; c < kChannels; ++c)
            test::ui(f.w).CWSlide1[c]->setValue(values[c]); // 0 stays within the axis: 1
        test::ui(f.w).CWNumEditTimeStep->setValue(500);

        test::ui(f.w).CommandAdd->click();

        QCOMPARE(test::stepList(f.w).rowText(0),
                 QStringLiteral("-63.5 °\t63.5 °\t0.5 °\t-0.5 °\t0 °\t-63.5 °\t36 °\t-32 °\t"
                                "-63 °\t63 °\t1.5 °\t-14 °\t500 ms"));
        for (int c = 0; c < kChannels; ++c) {
            // Compared with what the slider holds, not with values[c], because channel 5 was given
            // 0 and holds 1.
            QCOMPARE(f.d.edit.EditBuffer[0][c], test::ui(f.w).CWSlide1[c]->value());
            QCOMPARE(int(f.d.store.Sequences[0].position(c, 0)),
                     test::ui(f.w).CWSlide1[c]->value());
        }
        QCOMPARE(int(f.d.store.Sequences[0].StepTime[0]), 500);
    }

    void addAndRemoveShowTheCurrentSequencesOffset()
    {
        // The list starts empty, so the current sequence can be switched in the store without
        // reloading rows.
        Editor f(0, -1);
        f.d.store.StepCount[0] = 3;
        f.d.store.CurrentSequence = 2;
        test::ui(f.w).CommandAdd->click();
        QCOMPARE(test::ui(f.w).CommandOffset->text(), QStringLiteral("OffSet Seq. 2"));
        // A step takes 14 bytes. Sequence 2 starts behind the 3 steps of sequence 0, at 3 * 14 =
        // 42, and with the new step the total is 4 * 14 = 56.
        QCOMPARE(test::ui(f.w).LabelOffset->text(), QStringLiteral("42 bytes"));
        QCOMPARE(test::ui(f.w).LabelByte->text(), QStringLiteral("56 bytes"));
        QCOMPARE(int(f.d.store.StepCount[2]), 1);

        test::ui(f.w).CommandRem->click();
        // Sequence 2 is empty again, and its offset is shown as 0, not as the 42 bytes that lie
        // before it.
        QCOMPARE(test::ui(f.w).LabelOffset->text(), QStringLiteral("0 bytes"));
        QCOMPARE(test::ui(f.w).LabelByte->text(), QStringLiteral("42 bytes"));
        QCOMPARE(int(f.d.store.StepCount[2]), 0);
    }

    // Unlike a full list, too large an image does not refuse the step: the message appears and the
    // row stays.
    void addWarnsWhenTheImageOutgrowsTheFlashAndKeepsTheStep()
    {
        Editor f(0, -1);
        for (int i = 1; i <= 6; ++i)
            f.d.store.StepCount[i] = 256; // 1536 steps
        f.d.store.StepCount[7] = 182;     // 1718 steps: 24052 bytes
        test::ui(f.w).CommandAdd->click();
        QCOMPARE(f.messages.texts(), QStringList{outOfMemoryMessage()});
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("Program"));
        QCOMPARE(test::stepList(f.w).rowCount(), 1);
        // 1719 steps of 14 bytes: 24066.
        QCOMPARE(test::ui(f.w).LabelByte->text(), QStringLiteral("24066 bytes"));
    }

    void clearSequenceEmptiesTheListButNotTheStore()
    {
        Editor f(3, 1);
        test::setRowText(test::stepList(f.w), 1, test::stepList(f.w).rowText(1) + breakMarker());
        f.d.edit.EditBuffer[1][kBreakRow] = 1;
        test::ui(f.w).LabelStep->setText(QStringLiteral("Step N° 1"));
        f.d.store.SequencesChanged = false;

        test::ui(f.w).CommandClear->click();

        QCOMPARE(test::stepList(f.w).rowCount(), 0);
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(f.d.edit.EditBuffer[1][kBreakRow], 0);
        // The list is empty but the store still holds its three steps; the last one keeps its 102
        // ms, 100 plus its index.
        QCOMPARE(int(f.d.store.StepCount[0]), 3);
        QCOMPARE(int(f.d.store.Sequences[0].StepTime[2]), 102);
        QVERIFY(f.d.store.SequencesChanged);
    }

    void clearAllEmptiesListAndStoreAndGoesToSequence0()
    {
        // Sequence 0 has rows, while sequence 9 is made current and given a step, so the test sees
        // that the others are emptied too and that the current number returns to 0.
        Editor f(4, 2);
        f.d.store.StepCount[9] = 5;
        f.d.store.Sequences[9].StepTime[0] = 300;
        f.d.store.CurrentSequence = 9;
        test::ui(f.w).LabelSeq->setText(QStringLiteral("Sequence N° 9"));
        test::ui(f.w).LabelStep->setText(QStringLiteral("Step N° 2"));
        test::ui(f.w).LabelOffset->setText(QStringLiteral("56 bytes"));
        f.d.edit.EditBuffer[3][kBreakRow] = 1;
        f.d.store.SequencesChanged = false;

        test::ui(f.w).CommandClearAll->click();

        QCOMPARE(test::stepList(f.w).rowCount(), 0);
        QCOMPARE(int(f.d.store.CurrentSequence), 0);
        for (int i = 0; i < kSequences; ++i)
            QCOMPARE(int(f.d.store.StepCount[i]), 0);
        QCOMPARE(int(f.d.store.Sequences[9].StepTime[0]), 0);
        QCOMPARE(int(f.d.store.FlashBytes), 0);
        QCOMPARE(f.d.edit.EditBuffer[3][kBreakRow], 0);
        QCOMPARE(test::ui(f.w).LabelSeq->text(), QStringLiteral("Sequence N° 0"));
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(test::ui(f.w).LabelOffset->text(), QStringLiteral("56 bytes")); // left as it was
        QVERIFY(f.d.store.SequencesChanged);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void walkThroughTheSteps_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        // The mark for "nothing happens" is -2 because -1 is already a real value, no selection.
        QTest::addColumn<int>("selectedAfter"); // -2: nothing happens

        QTest::newRow("---> to the next") << "CommandUp" << 5 << 2 << 3;
        QTest::newRow("---> from the last to 0") << "CommandUp" << 5 << 4 << 0;
        // Forward from no selection gives -1 + 1 = 0, whereas "<---" without a selection does
        // nothing.
        QTest::newRow("---> without selection to 0") << "CommandUp" << 5 << -1 << 0;
        // The index stays 0, but the step is still loaded: label and duration change, which sets
        // this case apart from "nothing happens".
        QTest::newRow("---> on one row") << "CommandUp" << 1 << 0 << 0;
        QTest::newRow("---> on empty") << "CommandUp" << 0 << -1 << -2;
        QTest::newRow("<--- to the previous") << "CommandDwn" << 5 << 2 << 1;
        QTest::newRow("<--- from 0 to the last") << "CommandDwn" << 5 << 0 << 4;
        QTest::newRow("<--- without selection") << "CommandDwn" << 5 << -1 << -2;
        QTest::newRow("<--- on empty") << "CommandDwn" << 0 << -1 << -2;
    }
    void walkThroughTheSteps()
    {
        QFETCH(QString, command);
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(int, selectedAfter);
        Editor f(rows, selected);
        f.d.store.SequencesChanged = false;

        f.w.findChild<QPushButton *>(command)->click();

        QCOMPARE(test::stepList(f.w).selectedIndex(),
                 selectedAfter == -2 ? selected : selectedAfter);
        if (selectedAfter == -2) {
            QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° ..."));
            QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), kNewStepMs);
        } else {
            QCOMPARE(test::ui(f.w).LabelStep->text(),
                     QStringLiteral("Step N° %1").arg(selectedAfter));
            // The filled steps last 100 ms plus their index, so the duration box tells which step
            // was loaded.
            QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), 100 + selectedAfter);
        }
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 200 - c); // the sliders do not move
        // Walking only looks at steps, so it must not mark the sequences as changed.
        QVERIFY(!f.d.store.SequencesChanged);
    }

    // Reset goes beyond the three configured channels, and it leaves the list and its selection
    // alone. The centre is 128, which is (128 - 128) / 2 = 0 degrees.
    void resetCentresAllTwelveSliders()
    {
        Editor f(3, 1);
        f.d.config.ChannelCount = 3;
        f.w.ConfigRefresh();
        const QStringList rowsBefore = test::stepList(f.w).rows();

        test::ui(f.w).CommandUpdate->click();

        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 128);
            QCOMPARE(test::ui(f.w).channelBoxes[c]->text(), QStringLiteral("0"));
            QCOMPARE(test::ui(f.w).angleBox(c)->text(), QStringLiteral("0 °"));
        }
        QCOMPARE(test::stepList(f.w).rows(), rowsBefore);
        QCOMPARE(test::stepList(f.w).selectedIndex(), 1);
    }

    void resetSendsTheCentreForEveryChannel()
    {
        Declaration d;
        DefaultConfig(d.config);
        d.config.ChannelCount = 3;
        test::FakeChannelPanel view;
        test::RecordingChannelOutput output;
        test::RowList list{d.store, d.edit};
        ChannelControls channels(list, d.config, view, output);
        // Takes the place of the window's slider signal. It is set once channels exists, because
        // the lambda refers to it.
        view.onSlider = [&](int c, int v) { channels.onSliderValueChanged(c, v); };
        StepEditing editing(d.store, list, view, channels);

        editing.CommandUpdate();

        // One message per channel, in channel order, for all twelve although three are configured.
        QList<test::RecordingChannelOutput::Position> expected;
        for (int c = 0; c < kChannels; ++c)
            expected.append({c, 128});
        QCOMPARE(output.positions, expected);
    }

    void walkSendsTheStepInOneMessage()
    {
        Declaration d;
        DefaultConfig(d.config);
        test::FakeChannelPanel view;
        test::RecordingChannelOutput output;
        test::RowList list(d.store, d.edit, {QStringLiteral("a"), QStringLiteral("b")});
        // Gives row 1 a first position of 77, by which the second message is recognised below.
        test::setStepNumbers(list, 1, {77}, 0);
        ChannelControls channels(list, d.config, view, output);
        StepEditing editing(d.store, list, view, channels);

        editing.nextStep();     // no selection: row 0
        editing.previousStep(); // row 0: the last row
        QCOMPARE(output.order, (QStringList{QStringLiteral("step"), QStringLiteral("step")}));
        QCOMPARE(int(output.steps[1].positions[0]), 77);
        // The twelve positions must not also go out one by one.
        QVERIFY(output.positions.isEmpty());
    }

    // The emulator's tick runs "--->": its step must not wait for the list.
    void stepForwardWritesBeforeTheSelectionMoves()
    {
        // Notes which row is selected at the moment of the write, then passes the call on so that
        // the positions are recorded as well.
        struct SelectionAtWrite final : test::RecordingChannelOutput {
            const StepListModel *list = nullptr;
            QList<int> selected;
            void sendAllPositions(const std::array<std::uint8_t, kChannels> &positions,
                                  int channelCount) override
            {
                selected << list->selectedIndex();
                RecordingChannelOutput::sendAllPositions(positions, channelCount);
            }
        };
        Declaration d;
        DefaultConfig(d.config);
        test::FakeChannelPanel view;
        SelectionAtWrite output;
        test::RowList list(d.store, d.edit,
                           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Set afterwards because output is created before the list.
        output.list = &list;
        test::setStepNumbers(list, 1, {61}, 0);
        test::setStepNumbers(list, 0, {60}, 0);
        ChannelControls channels(list, d.config, view, output);
        StepEditing editing(d.store, list, view, channels);
        list.setSelectedIndex(0);

        editing.nextStep();
        list.setSelectedIndex(2);
        editing.nextStep(); // wraps to row 0

        // Each write still saw the old selection: 0 while row 1 (61) was sent, then 2 while row 0
        // (60) was sent. Selecting first and sending afterwards would give 1 and 0.
        QCOMPARE(output.selected, (QList<int>{0, 2}));
        QCOMPARE(int(output.steps[0].positions[0]), 61);
        QCOMPARE(int(output.steps[1].positions[0]), 60);
        QCOMPARE(list.selectedIndex(), 0);
        QCOMPARE(view.stepLabel, QStringLiteral("Step N° 0"));
    }
};

// Makes the main() that runs the private slots as tests. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStepEditing)
#include "tst_stepediting.moc"
