// Switching sequences with "+" and "-", and the step list's gestures
// (double-click, drag with "Shift Enable"), on the real window.

#include "controllers/ChannelControls.h"
#include "controllers/SequenceNavigation.h"
#include "data/RowText.h"
#include "support/ChannelFakes.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace seq;
using seq::test::expandIds;

namespace {

// The real window over its own data, with its messages recorded. `d` must stay declared ahead of
// `w`: the window is built on it, and the tests read and change the window's data through it.
struct Navigator {
    Declaration d;
    Form1 w{d};
    test::RecordingMessenger messages;

    // Sequence `current` is being edited: its `rows` steps are in the list.
    explicit Navigator(int current = 0, int rows = 0)
    {
        // The messenger goes in first so that what the window reports is kept for the tests to
        // compare. The steps and offsets must be in the store before the reload, which fills the
        // list from the sequence made current here.
        w.setMessenger(&messages);
        d.store.CurrentSequence = std::uint8_t(current);
        test::fillSequence(d, current, rows);
        OffsetCalc(d.store);
        test::stepList(w).reloadShownSequence();
    }

    // Needed before any mouse gesture: rowPoint() takes its coordinates from the list as laid out
    // on the screen.
    void show()
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    QWidget *listArea() { return test::ui(w).ListSequence->viewport(); }
    // Centre of row `row`; below the last row for -1.
    QPoint rowPoint(int row)
    {
        // Five pixels above the bottom edge is clear of the rows only while they do not fill the
        // list, so tests that pass -1 keep the list short.
        if (row < 0)
            return QPoint(20, listArea()->height() - 5);
        return test::ui(w)
            .ListSequence->visualRect(test::ui(w).ListSequence->model()->index(row, 0))
            .center();
    }

    // The labels as they stand after "+" or "-", whether or not the sequence changed. The offset
    // is compared with the store's own figure, so a test that edits step counts by hand calls
    // OffsetCalc() first. "Step N° ..." is expected even where a row stays selected.
    void checkSequenceLabels(int sequence)
    {
        QCOMPARE(test::ui(w).LabelSeq->text(), QStringLiteral("Sequence N° %1").arg(sequence));
        QCOMPARE(test::ui(w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(test::ui(w).LabelSequenceName->text(), d.config.SequenceName[sequence]);
        QCOMPARE(test::ui(w).CommandOffset->text(), QStringLiteral("OffSet Seq. %1").arg(sequence));
        QCOMPARE(test::ui(w).LabelOffset->text(),
                 QStringLiteral("%1 bytes").arg(d.store.SequenceOffset[sequence]));
        QCOMPARE(test::ui(w).TextCopySequence->text(), QString::number(sequence));
    }
};

} // namespace

// Nearly all the tests work the real window through Navigator, by its buttons or by mouse events
// on the list. The last one builds the controllers on fakes instead, because it checks the order
// in which positions are sent.
class TestSequenceNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sequences run from 0 to 15, so each button is tried at the end where it has nowhere to go.
    void atTheEndsOnlyTheLabelsAreRefreshed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("sequence");
        QTest::newRow("+ at 15") << "CommandMoreSeq" << 15;
        QTest::newRow("- at 0") << "CommandLessSeq" << 0;
    }
    void atTheEndsOnlyTheLabelsAreRefreshed()
    {
        QFETCH(QString, command);
        QFETCH(int, sequence);
        Navigator f(sequence, 3);
        f.d.config.SequenceName[sequence] = QStringLiteral("Last");
        // Two steps in sequence 3 give sequence 15 an offset other than zero, 2 x 14 = 28 bytes;
        // sequence 0 stays at 0.
        f.d.store.StepCount[3] = 2;
        OffsetCalc(f.d.store);
        // With two rows listed against three steps stored, either mistake shows below: storing the
        // list would make the count 2, reloading it would bring the third row back.
        test::stepList(f.w).removeStep(0); // the list is ahead of the store
        test::stepList(f.w).setSelectedIndex(1);
        // Stale texts, so that the check of the labels passes only if the click rewrites them.
        test::ui(f.w).TextCopySequence->setText(QStringLiteral("7"));
        test::ui(f.w).LabelStep->setText(QStringLiteral("Step N° 1"));
        const QStringList rows = test::stepList(f.w).rows();

        f.w.findChild<QPushButton *>(command)->click();

        QCOMPARE(int(f.d.store.CurrentSequence), sequence);
        QCOMPARE(test::stepList(f.w).rows(), rows);
        QCOMPARE(test::stepList(f.w).selectedIndex(), 1);
        QCOMPARE(int(f.d.store.StepCount[sequence]), 3); // not stored
        f.checkSequenceLabels(sequence);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void plusThenMinusGivesTheSameRowsBack()
    {
        Navigator f(4, 5);
        // These rows count from 500 instead of 100, which tells them from those of sequence 4;
        // rowIds() is given the same 500 below to read them as 0 and 1.
        test::fillSequence(f.d, 5, 2, 500);
        f.d.config.SequenceName[5] = QStringLiteral("Wave");
        // A break is held twice, as a marker in the row's text and as a flag in the edit buffer;
        // both are set here and both must be gone after the round trip.
        test::setRowText(test::stepList(f.w), 2, test::stepList(f.w).rowText(2) + breakMarker());
        f.d.edit.EditBuffer[2][kBreakRow] = 1;
        test::stepList(f.w).setSelectedIndex(3);
        test::ui(f.w).CommandAdd->click(); // an entered row at 4, "Step N° 4"
        // Taken after the row was added: the same ids come back only if leaving sequence 4 stored
        // all six rows, the entered one included.
        const QStringList ids = test::rowIds(test::stepList(f.w));

        test::ui(f.w).CommandMoreSeq->click();
        QCOMPARE(int(f.d.store.CurrentSequence), 5);
        QCOMPARE(test::rowIds(test::stepList(f.w), 500), expandIds(QStringLiteral("0-1")));
        QCOMPARE(test::stepList(f.w).selectedIndex(), -1);
        f.checkSequenceLabels(5);
        QCOMPARE(test::ui(f.w).LabelSequenceName->text(), QStringLiteral("Wave"));

        test::ui(f.w).CommandLessSeq->click();
        QCOMPARE(int(f.d.store.CurrentSequence), 4);
        QCOMPARE(test::rowIds(test::stepList(f.w)), ids);
        QCOMPARE(test::stepList(f.w).selectedIndex(), -1);
        f.checkSequenceLabels(4);
        for (int i = 0; i < test::stepList(f.w).rowCount(); ++i)
            QVERIFY(!test::stepList(f.w).rowText(i).contains(breakMarker()));
        // Every step number is checked, not only the six in use, since a leftover flag would turn
        // up in a longer sequence.
        for (int s = 0; s < kSteps; ++s)
            QCOMPARE(f.d.edit.EditBuffer[s][kBreakRow], 0);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void aClearedListIsStoredWhenSwitching()
    {
        Navigator f(0, 3);
        test::fillSequence(f.d, 1, 2);
        OffsetCalc(f.d.store);
        // The three steps of sequence 0 lie ahead of sequence 1, at 14 bytes each.
        QCOMPARE(int(f.d.store.SequenceOffset[1]), 42);

        test::ui(f.w).CommandClear->click();
        test::ui(f.w).CommandMoreSeq->click();

        QCOMPARE(int(f.d.store.StepCount[0]), 0);
        // With sequence 0 stored as empty nothing lies ahead of sequence 1, and its own two steps
        // are the 28 bytes left.
        QCOMPARE(int(f.d.store.SequenceOffset[1]), 0);
        QCOMPARE(test::ui(f.w).LabelOffset->text(), QStringLiteral("0 bytes"));
        QCOMPARE(test::ui(f.w).LabelByte->text(), QStringLiteral("28 bytes"));
        QCOMPARE(test::stepList(f.w).rowCount(), 2);
    }

    // The warning does not hold the switch back: it is given once, the step of sequence 3 is kept
    // and sequence 2 becomes current.
    void switchingWithTooLargeAnImageWarnsAndSwitches()
    {
        Navigator f(3, 1);
        for (int i = 4; i < kSequences; ++i)
            f.d.store.StepCount[i] = 200; // 2400 steps besides sequence 3
        test::ui(f.w).CommandLessSeq->click();
        QCOMPARE(f.messages.texts(), QStringList{outOfMemoryMessage()});
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("Program"));
        QCOMPARE(int(f.d.store.CurrentSequence), 2);
        QCOMPARE(int(f.d.store.StepCount[3]), 1);
    }

    void dragWithShiftEnable_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("from"); // -1: below the rows, where the press selects nothing
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selected");

        // The dragged row lands at the number it is dropped on and the rows between close up:
        // dragging 1 to 4 moves 2, 3 and 4 up by one.
        QTest::newRow("1 to 4") << true << 1 << 4 << "0,2,3,4,1,5" << 4;
        QTest::newRow("4 to 1") << true << 4 << 1 << "0,4,1,2,3,5" << 1;
        QTest::newRow("0 to 5") << true << 0 << 5 << "1-5,0" << 5;
        QTest::newRow("same row") << true << 2 << 2 << "0-5" << 2;
        // Without the tick the rows keep their order, and only the selection follows the pointer
        // to the row of the release.
        QTest::newRow("unticked") << false << 1 << 4 << "0-5" << 4;
        QTest::newRow("press on no row") << true << -1 << 2 << "0-5" << 2;
    }
    void dragWithShiftEnable()
    {
        QFETCH(bool, shift);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(int, selected);

        Navigator f(0, 6);
        f.show();
        test::ui(f.w).CheckShift->setChecked(shift);
        test::setRowText(test::stepList(f.w), 1, test::stepList(f.w).rowText(1) + breakMarker());
        f.d.edit.EditBuffer[1][kBreakRow] = 1;
        // Cleared after the setup, so that if it is set at the end the drag did it.
        f.d.store.SequencesChanged = false;

        QTest::mousePress(f.listArea(), Qt::LeftButton, {}, f.rowPoint(from));
        QTest::mouseMove(f.listArea(), f.rowPoint(to));
        QTest::mouseRelease(f.listArea(), Qt::LeftButton, {}, f.rowPoint(to));

        const QStringList ids = test::rowIds(test::stepList(f.w));
        QCOMPARE(ids, expandIds(order));
        QCOMPARE(test::stepList(f.w).selectedIndex(), selected);
        // The marker travels with its row; the flags stay with the step numbers.
        QVERIFY(test::stepList(f.w)
                    .rowText(int(ids.indexOf(QStringLiteral("1"))))
                    .endsWith(breakMarker()));
        QCOMPARE(f.d.edit.EditBuffer[1][kBreakRow], 1);
        // The buffer follows the list, the store keeps the old order.
        for (int i = 0; i < 6; ++i) {
            // For "1 to 4" the buffer's step 4 has the time 101, that of the moved row, while the
            // store's step 4 still has 104.
            QCOMPARE(f.d.edit.EditBuffer[i][kTimeRow], 100 + ids[i].toInt());
            QCOMPARE(int(f.d.store.Sequences[0].StepTime[i]), 100 + i);
        }
        QVERIFY(!f.d.store.SequencesChanged);
    }

    void doubleClickShowsTheStepOnTheSliders()
    {
        Navigator f(0, 5);
        f.show();
        QTest::mouseDClick(f.listArea(), Qt::LeftButton, {}, f.rowPoint(3));
        QCOMPARE(test::stepList(f.w).selectedIndex(), 3);
        for (int c = 0; c < kChannels; ++c) {
            const int position = f.d.store.Sequences[0].position(c, 3);
            // The slider shows the stored position, the box its distance from the centre: 128
            // reads as 0, 100 as -28.
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), position);
            QCOMPARE(test::ui(f.w).channelBoxes[c]->text(), QString::number(position - 128));
        }
        QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), 103);
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° 3"));
    }

    void doubleClickWithoutARowDoesNothing()
    {
        // An empty list, so the values expected below are those the window starts with.
        Navigator f;
        f.show();
        QTest::mouseDClick(f.listArea(), Qt::LeftButton, {}, f.rowPoint(-1));
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), 1000);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 128);
    }

    void doubleClickSendsEachChannelThenTheWholeStep()
    {
        Declaration d;
        DefaultConfig(d.config);
        test::FakeChannelPanel view;
        test::RecordingChannelOutput output;
        test::RowList list(d.store, d.edit, {QStringLiteral("a"), QStringLiteral("b")});
        // The double-click handler is given no row; it works on the selected one.
        list.setSelectedIndex(1);
        ChannelControls channels(list, d.config, view, output);
        // Stands in for the window's wiring: a slider set while the step is shown reports back to
        // the channels, which send that channel's position.
        view.onSlider = [&](int c, int v) { channels.onSliderValueChanged(c, v); };
        SequenceNavigation navigation(d.store, d.edit, d.config, list, view, channels);

        navigation.onListDoubleClicked();

        // One position for each channel as its slider is set, and the whole step only after the
        // last of them.
        QStringList expected;
        for (int c = 0; c < kChannels; ++c)
            expected << QStringLiteral("position");
        expected << QStringLiteral("step");
        QCOMPARE(output.order, expected);
    }
};

// Provides the QApplication the widgets need. The include after it must stay, as the class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSequenceNavigation)
#include "tst_sequencenavigation.moc"
