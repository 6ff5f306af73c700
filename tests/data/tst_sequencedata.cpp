/*
 * Checks the sequence store, the edit buffer and the step list that passes steps between them.
 * Tests fill a list with row texts, store it in the shown sequence, and compare the store's
 * counts, offsets and positions, or reload the list from the store. Each test builds its own
 * Declaration, which has to outlive the RowList working on its store and buffer. A table of list
 * operations settles which of them set the SequencesChanged flag.
 */
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "support/RowList.h"

#include <QTest>

#include <functional>

using namespace seq;

namespace {

using ListChange = std::function<void(test::RowList &)>;

// Gives every channel the same position, so a test can look at whichever channel it likes.
QString rowOf(int position, int duration)
{
    std::array<int, kChannels> positions;
    positions.fill(position);
    return loadedRow(positions, duration);
}

} // namespace

// Lets QTest carry the callable as a table column and QFETCH take it out again. Qt requires this
// macro outside any namespace.
Q_DECLARE_METATYPE(ListChange)

class TestSequenceData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreHasNoBytes()
    {
        Declaration d;
        const OffsetReport report = OffsetCalc(d.store);
        // QCOMPARE wants both sides of one type, hence the casts to the store's 16-bit and 8-bit
        // fields here and below.
        QCOMPARE(d.store.FlashBytes, std::int16_t(0));
        for (auto offset : d.store.SequenceOffset)
            QCOMPARE(offset, std::int16_t(0));
        QCOMPARE(report.byteCaption, QStringLiteral("0 bytes"));
        QVERIFY(!report.tooLarge);
    }

    // A step takes 14 bytes: twelve one-byte positions and a two-byte time. Three steps put
    // sequence 2 at 3 * 14 = 42, and five make 70 in total. Empty sequences have offset 0, not the
    // running total, so an offset of 0 does not by itself mean the first sequence.
    void offsetsSkipEmptySequences()
    {
        Declaration d;
        d.store.StepCount[0] = 3;
        d.store.StepCount[2] = 2;
        OffsetCalc(d.store);
        QCOMPARE(d.store.FlashBytes, std::int16_t(70));
        QCOMPARE(d.store.SequenceOffset[0], std::int16_t(0));
        QCOMPARE(d.store.SequenceOffset[1], std::int16_t(0));
        QCOMPARE(d.store.SequenceOffset[2], std::int16_t(42));
        for (int i = 3; i < kSequences; ++i)
            QCOMPARE(d.store.SequenceOffset[i], std::int16_t(0));
    }

    // The limit lies between 1718 * 14 = 24052 and 1719 * 14 = 24066 bytes. The last row, 4096 *
    // 14 = 57344, also exceeds what a signed 16-bit field can hold.
    void sizeWarning_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<long long>("bytes");
        QTest::addColumn<bool>("warned");
        QTest::newRow("1718 steps fit") << 1718 << 24052LL << false;
        QTest::newRow("1719 steps do not") << 1719 << 24066LL << true;
        QTest::newRow("16 full sequences") << 4096 << 57344LL << true;
    }
    void sizeWarning()
    {
        QFETCH(int, steps);
        QFETCH(long long, bytes);
        QFETCH(bool, warned);
        Declaration d;
        // Fills one sequence after another up to kSteps. At 256 steps each, as the table's 16 full
        // sequences imply, 1718 steps fill six and leave 182 for the seventh.
        for (int i = 0; i < kSequences && steps > 0; ++i) {
            d.store.StepCount[i] = std::int16_t(std::min(steps, kSteps));
            steps -= d.store.StepCount[i];
        }
        const OffsetReport report = OffsetCalc(d.store);
        // The report carries the exact total in a wider type, so the caption and the warning stay
        // right where the store's own figure cannot: 57344 wrapped to 16 bits would read -8192.
        QCOMPARE(report.totalBytes, bytes);
        QCOMPARE(report.tooLarge, warned);
        QCOMPARE(report.byteCaption, QString::number(bytes) + QStringLiteral(" bytes"));
        // The 16-bit figures saturate instead of wrapping to negative sizes.
        QVERIFY(d.store.FlashBytes > 0);
        for (auto offset : d.store.SequenceOffset)
            QVERIFY(offset >= 0);
    }

    // CurrentSequence is part of the store too, yet it survives, so the same sequence stays
    // selected after a reset. The list and the edit buffer keep their old contents until something
    // reloads them.
    void dataInitClearsOnlyTheStore()
    {
        Declaration d;
        test::RowList list(d.store, d.edit, {rowOf(140, 100)});
        d.store.StepCount[4] = 2;
        d.store.Sequences[4].position(3, 1) = 77;
        d.edit.EditBuffer[0][0] = 140;
        d.store.CurrentSequence = 4;
        d.config.SequenceName[4] = QStringLiteral("wave");
        DataInit(d.store);
        QCOMPARE(d.store.StepCount[4], std::int16_t(0));
        QCOMPARE(d.store.Sequences[4].position(3, 1), std::uint8_t(0));
        QCOMPARE(d.edit.EditBuffer[0][0], 140);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(d.store.CurrentSequence, std::uint8_t(4));
        QCOMPARE(d.config.SequenceName[4], QStringLiteral("wave"));
    }

    // Labels, limits and sequence names go back to their defaults, but the channel count stays as
    // set. A caller that wants another count has to assign it itself.
    void defaultConfigKeepsTheChannelCount()
    {
        Declaration d;
        d.config.ChannelCount = 6;
        d.config.ChannelLabel[3] = QStringLiteral("elbow");
        d.config.ConstraintMax[3] = 10;
        d.config.SequenceName[15] = QStringLiteral("x");
        DefaultConfig(d.config);
        QCOMPARE(d.config.ChannelCount, std::int16_t(6));
        QCOMPARE(d.config.ChannelLabel[3], QStringLiteral("Ch3"));
        QCOMPARE(d.config.ConstraintMax[3], std::int16_t(127));
        QCOMPARE(d.config.ConstraintMin[3], std::int16_t(-127));
        QVERIFY(d.config.SequenceName[15].isEmpty());
    }

    void storeAndReloadASequence()
    {
        Declaration d;
        d.store.CurrentSequence = 2;
        // Takes the ends of the ranges through the round trip: positions 1 and 255, and 32767, the
        // longest time a signed 16-bit field holds.
        test::RowList list(d.store, d.edit, {rowOf(1, 20), rowOf(255, 40), rowOf(129, 32767)});
        list.storeShownSequence();
        QCOMPARE(d.store.StepCount[2], std::int16_t(3));
        // The two index orders differ: position() takes the channel first and then the step,
        // EditBuffer the step first and then the channel, with the time and the break flag in
        // further columns.
        QCOMPARE(d.store.Sequences[2].position(7, 1), std::uint8_t(255));
        QCOMPARE(d.store.Sequences[2].StepTime[2], std::int16_t(32767));

        test::RowList reloaded{d.store, d.edit};
        // Emptied first, so that the values found after the reload can have come from the store
        // alone.
        d.edit.EditBuffer = {};
        reloaded.reloadShownSequence();
        QCOMPARE(reloaded.rows(), list.rows());
        QCOMPARE(reloaded.selectedIndex(), -1);
        QCOMPARE(d.edit.EditBuffer[0][0], 1);
        QCOMPARE(d.edit.EditBuffer[2][kTimeRow], 32767);
    }

    void anEmptySequenceLoadsAsAnEmptyList()
    {
        Declaration d;
        test::RowList list{d.store, d.edit};
        list.reloadShownSequence();
        QCOMPARE(list.rowCount(), 0);
    }

    void shrinkingTheListShrinksTheStepCount()
    {
        Declaration d;
        test::RowList list{d.store, d.edit};
        for (int i = 0; i < 5; ++i)
            list.appendRow(rowOf(100 + i, 20 * (i + 1)));
        list.storeShownSequence();
        // Removed from the end, so the first removal does not shift the row the second one names.
        list.removeRow(4);
        list.removeRow(3);
        list.storeShownSequence();
        QCOMPARE(d.store.StepCount[0], std::int16_t(3));
        QCOMPARE(d.store.FlashBytes, std::int16_t(42));
        // Steps past the list keep the buffer's leftovers, which nobody reads.
        QCOMPARE(d.store.Sequences[0].position(0, 4), std::uint8_t(104));
    }

    // A break is recorded twice, as a flag in the edit buffer and as a marker in the row text, and
    // both have to go. The flag at row 200 shows that the whole buffer is swept, even when the
    // list is empty.
    void resetBreakPointsClearsFlagsAndMarkers()
    {
        Declaration d;
        test::RowList empty{d.store, d.edit};
        d.edit.EditBuffer[200][kBreakRow] = 1;
        empty.clearBreakPoints();
        QCOMPARE(d.edit.EditBuffer[200][kBreakRow], 0);
        QCOMPARE(empty.rowCount(), 0);

        test::RowList list(d.store, d.edit, {rowOf(128, 20) + breakMarker(), rowOf(130, 40)});
        d.edit.EditBuffer[0][kBreakRow] = 1;
        list.clearBreakPoints();
        QCOMPARE(list.rows(), QStringList({rowOf(128, 20), rowOf(130, 40)}));
        QCOMPARE(d.edit.EditBuffer[0][kBreakRow], 0);
    }

    // The list itself may grow past kSteps; storing cuts it off there instead of running over the
    // fixed-size arrays.
    void listToBufferNeverWritesPastTheBuffer()
    {
        Declaration d;
        test::RowList list{d.store, d.edit};
        for (int i = 0; i < 300; ++i)
            list.appendRow(rowOf(130, 20));
        list.storeShownSequence();
        QCOMPARE(d.store.StepCount[0], std::int16_t(kSteps));
    }

    // What changes the steps marks the sequences changed, whoever calls it;
    // showing, storing, break marks, the selection and an undo do not.
    void theModelMarksWhatChangesTheSteps_data()
    {
        QTest::addColumn<ListChange>("change");
        QTest::addColumn<bool>("marked");
        // Captured by value below, because the callables run after this function has returned.
        const Step step = test::stepFromRow(rowOf(140, 60));
        using L = test::RowList;
        QTest::newRow("setStep") << ListChange([=](L &l) { l.setStep(1, step); }) << true;
        // The test's list has rows 0 to 2, so index 3 changes nothing and must not set the flag.
        QTest::newRow("setStep outside") << ListChange([=](L &l) { l.setStep(3, step); }) << false;
        QTest::newRow("insertStep") << ListChange([=](L &l) { l.insertStep(0, step); }) << true;
        QTest::newRow("appendStep") << ListChange([=](L &l) { l.appendStep(step); }) << true;
        QTest::newRow("removeStep") << ListChange([](L &l) { l.removeStep(2); }) << true;
        QTest::newRow("moveStep") << ListChange([](L &l) { l.moveStep(0, 2); }) << true;
        QTest::newRow("setSteps") << ListChange([=](L &l) { l.setSteps({step}); }) << true;
        QTest::newRow("clear") << ListChange([](L &l) { l.clear(); }) << true;
        QTest::newRow("clearAll") << ListChange([](L &l) { l.clearAll(); }) << true;
        QTest::newRow("resetStore") << ListChange([](L &l) { l.resetStore(); }) << true;
        QTest::newRow("markChanged") << ListChange([](L &l) { l.markChanged(); }) << true;
        // Makes the same move as moveStep but leaves the flag alone; a caller that means it as an
        // edit has to call markChanged itself.
        QTest::newRow("moveStepOnList")
            << ListChange([](L &l) { l.moveStepOnList(0, 2); }) << false;
        QTest::newRow("setBreakMark") << ListChange([](L &l) { l.setBreakMark(1, true); }) << false;
        QTest::newRow("clearBreakPoints")
            << ListChange([](L &l) { l.clearBreakPoints(); }) << false;
        QTest::newRow("select") << ListChange([](L &l) { l.setSelectedRange(0, 1, 1); }) << false;
        QTest::newRow("store") << ListChange([](L &l) { l.storeShownSequence(); }) << false;
        QTest::newRow("showSequence") << ListChange([](L &l) { l.showSequence(2); }) << false;
        QTest::newRow("reload") << ListChange([](L &l) { l.reloadShownSequence(); }) << false;
        QTest::newRow("restoreSteps")
            << ListChange([=](L &l) { l.restoreSteps({step}, l.bufferBesideSteps()); }) << false;
    }
    void theModelMarksWhatChangesTheSteps()
    {
        QFETCH(ListChange, change);
        QFETCH(bool, marked);
        Declaration d;
        test::RowList list(d.store, d.edit, {rowOf(100, 20), rowOf(110, 30), rowOf(120, 40)});
        // Reset once the list is filled, so that only the operation under test can set it.
        d.store.SequencesChanged = false;
        change(list);
        QCOMPARE(bool(d.store.SequencesChanged), marked);
    }

    // What an undo state keeps beside the steps puts the whole edit buffer
    // back: the rows past the list, and the break flags by step number.
    void theBufferBesideTheStepsComesBackWhole()
    {
        Declaration d;
        test::RowList list(d.store, d.edit, {rowOf(100, 20), rowOf(110, 30), rowOf(120, 40)});
        list.removeStep(2); // row 2 keeps the removed step
        d.edit.EditBuffer[1][kBreakRow] = 1;
        d.edit.EditBuffer[200][kBreakRow] = 1;
        // Copied after the removal and both flags, so it holds the three things that must return:
        // the steps, the leftover row 2 and the flag at row 200.
        const auto buffer = d.edit.EditBuffer;
        const Steps steps = list.steps();
        const EditBufferRows beside = list.bufferBesideSteps();

        list.clearAll();
        // Puts a different, shorter list in place, so the restore has to rewrite the rows and
        // cannot pass by leaving them alone.
        list.setSteps({test::stepFromRow(rowOf(90, 10))});
        list.restoreSteps(steps, beside);

        QCOMPARE(list.steps(), steps);
        // Row 2 lies past the two restored steps, so its 120 can only come from what was kept
        // beside them.
        QCOMPARE(d.edit.EditBuffer[2][0], 120);
        QVERIFY(d.edit.EditBuffer == buffer);
    }

    void labelTexts()
    {
        // The number is printed as given: -1, the index that stands for no selection, gets no
        // special text. Callers use stepLabelCleared for that.
        QCOMPARE(stepLabelText(-1), QStringLiteral("Step N° -1"));
        QCOMPARE(stepLabelCleared(), QStringLiteral("Step N° ..."));
        QCOMPARE(sequenceLabelText(15), QStringLiteral("Sequence N° 15"));
        QCOMPARE(offsetCaptionText(3), QStringLiteral("OffSet Seq. 3"));
    }
};

QTEST_APPLESS_MAIN(TestSequenceData)
#include "tst_sequencedata.moc"
