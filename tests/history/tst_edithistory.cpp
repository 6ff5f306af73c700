// The edit history on its own: what makes one step, what it puts back, how
// many it keeps, and when undo and redo leave the work marked as changed
// since the board last had it.

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "history/EditHistory.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <QTest>

using namespace seq;

namespace {

class FakeWorkView : public WorkView {
public:
    ShownWork shownWork() const override { return shown; }
    void showWork(const ShownWork &work) override
    {
        shown = work;
        ++shows;
    }

    ShownWork shown{{QStringLiteral("Sequence N° 0")}, {}, {}};
    int shows = 0;
};

struct Rig {
    Declaration d;
    test::RowList list{d.store, d.edit};
    FakeWorkView view;
    EditHistory history{d.store, d.config, list, view};

    Rig()
    {
        test::fillSequence(d, 0, 4);
        test::fillSequence(d, 5, 3, 500);
        OffsetCalc(d.store);
        list.reloadShownSequence();
    }

    // One announced change: a row appended to the list and the buffer.
    void addRow(const QString &what = QStringLiteral("Add"))
    {
        const ChangeScope change(history, what);
        const int k = list.rowCount();
        list.appendRow(list.rowText(0));
        for (int r = 0; r <= kTimeRow; ++r)
            d.edit.EditBuffer[k][r] = d.edit.EditBuffer[0][r];
    }
};

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nestedScopesAreOneStep()
    {
        Rig rig;
        {
            const ChangeScope outer(rig.history, QStringLiteral("Replace"));
            rig.addRow(QStringLiteral("Add"));
            rig.list.removeRow(0);
        }
        QCOMPARE(rig.history.stack().count(), 1);
        QCOMPARE(rig.history.stack().undoText(), QStringLiteral("Replace"));
    }

    void aScopeThatChangesNothingIsNoStep()
    {
        Rig rig;
        rig.view.shown.captions = QStringList{QStringLiteral("only the caption")};
        {
            const ChangeScope change(rig.history, QStringLiteral("Clear Sequence"));
            rig.view.shown.captions = QStringList{QStringLiteral("changed")};
        }
        QCOMPARE(rig.history.stack().count(), 0);
    }

    // Undo puts back the other sequence, the store behind it, the list and
    // what the window showed; redo the state after.
    void undoAndRedoPutTheWholeWorkBack()
    {
        Rig rig;
        rig.list.setSelectedIndex(2);
        const QStringList rowsBefore = rig.list.rows();
        const SequenceStore storeBefore = rig.d.store;
        {
            const ChangeScope change(rig.history, QStringLiteral("Clear All"));
            rig.list.clearAll();
            rig.d.config.ChannelLabel[3] = QStringLiteral("Wrist");
            rig.view.shown.captions = QStringList{QStringLiteral("Sequence N° 0"), "0 bytes"};
        }
        rig.history.stack().undo();
        QCOMPARE(rig.list.rows(), rowsBefore);
        QCOMPARE(rig.list.selectedIndex(), 2);
        QCOMPARE(rig.d.store.StepCount, storeBefore.StepCount);
        QCOMPARE(rig.d.store.SequenceOffset, storeBefore.SequenceOffset);
        QCOMPARE(rig.d.store.Sequences[5].StepTime, storeBefore.Sequences[5].StepTime);
        QCOMPARE(rig.d.config.ChannelLabel[3], Configuration().ChannelLabel[3]);
        QCOMPARE(rig.view.shown.captions, QStringList{QStringLiteral("Sequence N° 0")});
        QCOMPARE(rig.view.shows, 1);

        rig.history.stack().redo();
        QCOMPARE(rig.list.rowCount(), 0);
        QCOMPARE(rig.d.store.StepCount[5], std::int16_t(0));
        QCOMPARE(rig.d.config.ChannelLabel[3], QStringLiteral("Wrist"));
        QCOMPARE(rig.view.shown.captions.value(1), QStringLiteral("0 bytes"));
    }

    void keepsTheLastTwoHundredSteps()
    {
        Rig rig;
        for (int i = 0; i < EditHistory::kUndoLimit + 30; ++i) {
            const ChangeScope change(rig.history, QStringLiteral("Add"));
            Step changed = rig.list.step(0);
            changed.durationMs = 1000 + i;
            rig.list.setStep(0, changed);
        }
        QCOMPARE(rig.history.stack().count(), EditHistory::kUndoLimit);
        while (rig.history.stack().canUndo())
            rig.history.stack().undo();
        // The oldest kept step goes back to the state after the thirtieth.
        QCOMPARE(rig.d.edit.EditBuffer[0][kTimeRow], std::int16_t(1000 + 29));
    }

    // SequencesChanged after each undo or redo: false only when the work is
    // what the board holds.
    void sequencesChangedFollowsTheBoard_data()
    {
        QTest::addColumn<QString>("board"); // how the board came to hold the work
        QTest::newRow("read") << "read";
        QTest::newRow("programmed") << "programmed";
        QTest::newRow("unknown") << "";
        QTest::newRow("erased since") << "erased";
    }
    void sequencesChangedFollowsTheBoard()
    {
        QFETCH(QString, board);
        Rig rig;
        if (board == "read") {
            rig.history.workReadFromBoard();
        } else if (board == "programmed" || board == "erased") {
            rig.history.imageStaged();
            rig.addRow(); // while the image is on its way: not on the board
            rig.history.imageProgrammed();
            rig.history.stack().undo(); // back to the programmed work
            if (board == "erased")
                rig.history.boardErased();
        }
        const bool known = board == "read" || board == "programmed";
        rig.addRow();
        rig.addRow();
        rig.history.stack().undo();
        QVERIFY(rig.d.store.SequencesChanged);
        rig.history.stack().undo();
        QCOMPARE(bool(rig.d.store.SequencesChanged), !known);
        rig.history.stack().redo();
        QVERIFY(rig.d.store.SequencesChanged);
    }

    // The board holds what the list shows, not what an unstored buffer row
    // beyond the list holds.
    void boardContentIsWhatProgrammingWouldSend()
    {
        Rig rig;
        rig.history.workReadFromBoard();
        {
            const ChangeScope change(rig.history, QStringLiteral("Remove"));
            rig.list.removeRow(3);
        }
        {
            const ChangeScope change(rig.history, QStringLiteral("Clear Sequence"));
            rig.list.clear();
        }
        rig.history.stack().undo();
        QVERIFY(rig.d.store.SequencesChanged);
        rig.history.stack().undo();
        QVERIFY(!rig.d.store.SequencesChanged);
    }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
