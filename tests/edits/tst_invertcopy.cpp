// "Invert" and "Copy in" against an in-memory list and window.

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/InvertCopy.h"
#include "support/EditRows.h"
#include "support/FakeEditsWindow.h"
#include "support/RowList.h"

#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

// Rows A, B, C, D: positions 100, 110, 120, 130 and 20, 40, 60, 80 ms.
QStringList abcd()
{
    // Channel c of row i holds 100 + 10 * i + c, so a check on a single cell catches a wrong
    // channel as well as a wrong row: channel 11 of row D is 141.
    QStringList rows;
    for (int i = 0; i < 4; ++i)
        rows << enteredRowOf(positionsFrom(100 + 10 * i, 1), 20 * (i + 1));
    return rows;
}

// Holds the data, the list, the window and the edits under test. The configuration gets its
// defaults first, and a test then overwrites what it needs, such as a sequence name.
struct Fixture {
    Fixture() { DefaultConfig(d.config); }

    // Makes n the current sequence and shows it. The number has to be set before the reload, which
    // works on the current sequence, and rows and break points are cleared so that nothing of an
    // earlier sequence remains.
    void load(int n)
    {
        d.store.CurrentSequence = std::uint8_t(n);
        list.clear();
        list.clearBreakPoints();
        list.reloadShownSequence();
    }

    Declaration d;
    test::RowList list{d.store, d.edit};
    FakeEditsWindow window;
    // Declared last because it is constructed from the members above it.
    InvertCopy edits{d.store, d.config, list, window};
};

// Reads the times from the edit buffer rather than from the row text, so that a list and buffer
// that have drifted apart are noticed.
QList<int> bufferTimes(const Declaration &d, int steps)
{
    QList<int> times;
    for (int s = 0; s < steps; ++s)
        times << d.edit.EditBuffer[s][kTimeRow];
    return times;
}

} // namespace

// Both commands work on the shown list and its edit buffer, and the store follows only when the
// list is transferred. The tests therefore check the three separately: what the rows say, what the
// buffer holds and what the store has already taken. Breaks need the same care, since the marker
// is part of a row's text while the flag belongs to a step number.
class TestInvertCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invertReversesTheRowsAndSelectsTheLast()
    {
        Fixture f;
        const QStringList rows = abcd();
        for (const QString &row : rows)
            f.list.appendRow(row);
        // Neither the first nor the last row, so the selection at 3 afterwards must come from the
        // command.
        f.list.setSelectedIndex(1);
        f.d.store.SequencesChanged = false;

        f.edits.invertClicked();

        QCOMPARE(f.list.rows(), (QStringList{rows[3], rows[2], rows[1], rows[0]}));
        QCOMPARE(f.list.selectedIndex(), 3);
        QCOMPARE(bufferTimes(f.d, 4), (QList<int>{80, 60, 40, 20}));
        QCOMPARE(f.d.edit.EditBuffer[0][0], 130);
        // Row D is on top now, 130 + 11. The next check finds row A at the bottom, 100 + 5.
        QCOMPARE(f.d.edit.EditBuffer[0][11], 141);
        QCOMPARE(f.d.edit.EditBuffer[3][5], 105);
        QVERIFY(f.d.store.SequencesChanged);
        QCOMPARE(f.d.store.StepCount[0], std::int16_t(0)); // the store takes it later
    }

    void invertingTwiceRestores()
    {
        Fixture f;
        QStringList rows = abcd();
        // A fifth row makes the count odd, so the middle row has no partner to change places with.
        rows << enteredRowOf(positionsFrom(3), 500);
        for (const QString &row : rows)
            f.list.appendRow(row);
        f.edits.invertClicked();
        f.edits.invertClicked();
        QCOMPARE(f.list.rows(), rows);
        QCOMPARE(bufferTimes(f.d, 5), (QList<int>{20, 40, 60, 80, 500}));
    }

    void invertingOneRowOnlySelectsIt()
    {
        Fixture f;
        f.list.appendRow(abcd().at(2));
        // Kept for comparison, as a single row has nothing to change places with and only the
        // selection may change.
        const auto buffer = f.d.edit.EditBuffer;
        f.edits.invertClicked();
        QCOMPARE(f.list.rows(), QStringList{abcd().at(2)});
        QCOMPARE(f.list.selectedIndex(), 0);
        QVERIFY(f.d.edit.EditBuffer == buffer);
    }

    void invertingAnEmptyListSelectsNothing()
    {
        Fixture f;
        f.edits.invertClicked();
        QCOMPARE(f.list.rowCount(), 0);
        // The last index of an empty list is -1, the same value as no selection.
        QCOMPARE(f.list.selectedIndex(), -1);
    }

    // Markers travel with their rows; flags stay with the step numbers.
    void invertMovesMarkersButNotFlags()
    {
        Fixture f;
        QStringList rows = abcd();
        rows[0] += breakMarker();
        for (const QString &row : rows)
            f.list.appendRow(row);
        // Set by hand beside the marker above, so that the two can be seen to part: the marker
        // ends in row 3, the flag stays at step 0.
        f.d.edit.EditBuffer[0][kBreakRow] = 1;
        f.edits.invertClicked();
        QCOMPARE(f.list.rowText(3), rows[0]);
        QCOMPARE(f.d.edit.EditBuffer[0][kBreakRow], 1);
        QCOMPARE(f.d.edit.EditBuffer[3][kBreakRow], 0);
    }

    void copyTargetKeys()
    {
        Fixture f;
        // Backspace is 8. The element type is spelled out because a list mixing an int with
        // characters gives the compiler no single type to deduce.
        for (int key : std::initializer_list<int>{8, '-', '0', '9'})
            QVERIFY(f.edits.copyTargetKey(key));
        for (int key : {'x', '+', ' '})
            QVERIFY(!f.edits.copyTargetKey(key));
        f.window.copyTarget = QStringLiteral("20");
        // Enter (13) is not accepted as a character, but it validates the box: 20 is above the
        // highest sequence and becomes 15.
        QVERIFY(!f.edits.copyTargetKey(13));
        QCOMPARE(f.window.copyTarget, QStringLiteral("15"));
    }

    void copyTargetValidation_data()
    {
        // Text that is no number counts as 0, and a number outside 0 to 15 goes to the nearer end.
        // That holds for digits too many for an int as well, where the sign decides between 15 and
        // 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("target");
        QTest::newRow("20 becomes 15") << "20"
                                       << "15" << 15;
        QTest::newRow("7 stays") << "7"
                                 << "7" << 7;
        QTest::newRow("empty becomes 0") << ""
                                         << "0" << 0;
        QTest::newRow("lone minus becomes 0") << "-"
                                              << "0" << 0;
        QTest::newRow("minus after digits becomes 0") << "3-"
                                                      << "0" << 0;
        QTest::newRow("-4 becomes 0") << "-4"
                                      << "0" << 0;
        QTest::newRow("too long for a number: 15") << "99999999999"
                                                   << "15" << 15;
        QTest::newRow("too long and negative: 0") << "-99999999999"
                                                  << "0" << 0;
    }
    void copyTargetValidation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, target);
        Fixture f;
        f.window.copyTarget = typed;
        // The conversion only returns the number; validateCopyTarget is what writes the result
        // back into the box.
        QCOMPARE(copyTargetSequence(typed), target);
        f.edits.validateCopyTarget();
        QCOMPARE(f.window.copyTarget, shown);
    }

    // The list is stored into 3, then becomes 7's; 7 takes it at the next
    // transfer, here that of switching to the next sequence.
    void copyThreeIntoSevenThenTransfer()
    {
        Fixture f;
        const QList<std::pair<std::array<int, kChannels>, int>> three = {
            {positionsFrom(90, 2), 100}, {positionsFrom(150, -3), 260}};
        storeSequence(f.d, 3, three);
        // Sequence 7 gets three steps as well, so its step count can't show whether it was
        // overwritten. Its first position can: 10 before the transfer, 90 after it.
        storeSequence(f.d, 7,
                      {{positionsFrom(10), 40}, {positionsFrom(20), 40}, {positionsFrom(30), 40}});
        f.d.config.SequenceName[7] = QStringLiteral("seven");
        f.load(3);
        // With this row the list is ahead of the store, which holds two steps for 3. Copying has
        // to store it first, or the third step would be missing from 3.
        f.list.appendRow(enteredRowOf(positionsFrom(200), 20)); // not yet stored
        f.list.setRowText(0, f.list.rowText(0) + breakMarker());
        f.d.edit.EditBuffer[0][kBreakRow] = 1;
        f.d.store.SequencesChanged = false;
        f.window.copyTarget = QStringLiteral("7");

        f.edits.copyClicked();

        QCOMPARE(f.d.store.CurrentSequence, std::uint8_t(7));
        QCOMPARE(f.d.store.StepCount[3], std::int16_t(3)); // the list went into 3 first
        QCOMPARE(int(f.d.store.Sequences[3].position(0, 2)), 200);
        QCOMPARE(f.d.store.StepCount[7], std::int16_t(3)); // 7 is unchanged until the transfer
        QCOMPARE(int(f.d.store.Sequences[7].position(0, 0)), 10);
        QCOMPARE(f.list.rowCount(), 3);
        // Breaks don't come along: the copy removes both the marker in the text and the flag in
        // the buffer.
        QVERIFY(!f.list.rowText(0).contains(breakMarker()));
        QCOMPARE(f.d.edit.EditBuffer[0][kBreakRow], 0);
        QVERIFY(!f.d.store.SequencesChanged);
        QCOMPARE(f.window.copyTarget, QStringLiteral("7"));
        QCOMPARE(f.window.sequenceLabel, QStringLiteral("Sequence N° 7"));
        QCOMPARE(f.window.stepLabel, QStringLiteral("Step N° ..."));
        QCOMPARE(f.window.sequenceNameLabel, QStringLiteral("seven"));
        QCOMPARE(f.window.offsetCaption, QStringLiteral("OffSet Seq. 7"));
        // Sequences 3 and 7 have three steps each and 84 bytes together, so a step takes 14. The
        // 42 bytes in front of 7 are the three steps of 3.
        QCOMPARE(f.window.offsetLabel, QStringLiteral("42 bytes"));
        QCOMPARE(f.window.reports.size(), 1);
        QCOMPARE(f.window.reports[0].byteCaption, QStringLiteral("84 bytes"));

        // Taken before the transfer, to compare 7 with it and to show that 3 itself is left alone.
        const auto storedThree = f.d.store.Sequences[3];
        // Stands in for switching sequences: the list goes into whichever sequence is current, by
        // now 7.
        f.list.storeShownSequence();
        QCOMPARE(f.d.store.StepCount[7], std::int16_t(3));
        for (int s = 0; s < 3; ++s) {
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(f.d.store.Sequences[7].position(c, s), storedThree.position(c, s));
            QCOMPARE(f.d.store.Sequences[7].StepTime[s], storedThree.StepTime[s]);
        }
        QCOMPARE(f.d.store.StepCount[3], std::int16_t(3));
        QVERIFY(f.d.store.Sequences[3].Position == storedThree.Position);
    }

    void copyIntoTheCurrentSequenceOnlyStoresAndClearsBreaks()
    {
        Fixture f;
        storeSequence(f.d, 5, {{positionsFrom(60), 100}});
        f.load(5);
        f.list.appendRow(enteredRowOf(positionsFrom(61), 120));
        f.list.setRowText(1, f.list.rowText(1) + breakMarker());
        f.d.edit.EditBuffer[1][kBreakRow] = 1;
        f.window.copyTarget = QStringLiteral("5");
        f.edits.copyClicked();
        QCOMPARE(f.d.store.CurrentSequence, std::uint8_t(5));
        QCOMPARE(f.d.store.StepCount[5], std::int16_t(2));
        QCOMPARE(f.d.store.Sequences[5].StepTime[1], std::int16_t(120));
        // The first row still has the format of a loaded row and the second that of an entered
        // one, so the list was not reloaded from the store.
        QCOMPARE(f.list.rows(), (QStringList{loadedRow(positionsFrom(60), 100),
                                             enteredRowOf(positionsFrom(61), 120)}));
        QCOMPARE(f.d.edit.EditBuffer[1][kBreakRow], 0);
    }

    void copyReadsTheTargetAsEnterWouldButKeepsTheBox_data()
    {
        // Copying reads the box by the same rules as Enter but leaves the typed text: with "20"
        // the copy goes into 15 and the box still says 20.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("target");
        QTest::newRow("20 without Enter copies into 15") << 2 << "20" << 15;
        QTest::newRow("empty copies into 0") << 2 << "" << 0;
        QTest::newRow("lone minus copies into 0") << 4 << "-" << 0;
        QTest::newRow("from 15 into 1") << 15 << "1" << 1;
    }
    void copyReadsTheTargetAsEnterWouldButKeepsTheBox()
    {
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(int, target);
        Fixture f;
        storeSequence(f.d, from, {{positionsFrom(33), 80}});
        f.load(from);
        f.window.copyTarget = typed;
        f.edits.copyClicked();
        QCOMPARE(int(f.d.store.CurrentSequence), target);
        QCOMPARE(f.window.copyTarget, typed);
        QCOMPARE(f.window.sequenceLabel, sequenceLabelText(target));
        // Until this call the target has not taken the list. The last check makes sure that the
        // source still has its one step.
        f.list.storeShownSequence();
        QCOMPARE(f.d.store.StepCount[target], std::int16_t(1));
        QCOMPARE(int(f.d.store.Sequences[target].position(4, 0)), 33);
        QCOMPARE(f.d.store.StepCount[from], std::int16_t(1));
    }
};

QTEST_GUILESS_MAIN(TestInvertCopy)
#include "tst_invertcopy.moc"
