// A recorded move into the edited sequence: where its steps go, the rows they
// become, the one undo step "Record" that takes them out again, and the
// refusals (full sequence, full flash) that change nothing.

#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "history/EditHistory.h"
#include "recording/RecordEditing.h"
#include "support/FakeEditsWindow.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <QTest>
#include <QUndoStack>

using namespace seq;

namespace {

constexpr qint64 kMs = 1'000'000;

class FakeWorkView : public WorkView {
public:
    ShownWork shownWork() const override { return shown; }
    void showWork(const ShownWork &work) override { shown = work; }
    ShownWork shown{{QStringLiteral("Sequence N° 0")}, {}, {}};
};

// Channel 0 jumps to 200 at 40 ms of a 200-ms recording: the steps are
// 128 for 40 ms, then 200 for 160 ms.
RecordedPath jumpOfChannel0()
{
    RecordedPath path;
    path.start.fill(kCentre);
    path.startNs = 1000 * kMs;
    path.endNs = path.startNs + 200 * kMs;
    path.writes.push_back({path.startNs + 40 * kMs, 0, 200});
    return path;
}

const QString &centreRow()
{
    static const QString row = [] {
        std::array<QString, kChannels> fields;
        fields.fill(QStringLiteral("0 \u00B0"));
        return enteredRow(fields, 40);
    }();
    return row;
}

const QString &jumpRow()
{
    static const QString row = [] {
        std::array<QString, kChannels> fields;
        fields.fill(QStringLiteral("0 \u00B0"));
        fields[0] = QStringLiteral("36 \u00B0");
        return enteredRow(fields, 160);
    }();
    return row;
}

// Sequence 0 with `rows` prepared steps (step s lasts 100 + s ms), sequence
// 3 with `elsewhere` more, under the real edit history.
struct Rig {
    Declaration d;
    test::FakeEditsWindow view;
    test::RowList list{d.store, d.edit};
    FakeWorkView workView;
    EditHistory history{d.store, d.config, list, workView};
    RecordEditing editing{d.store, list, view, history};

    explicit Rig(int rows, int selected, int elsewhere = 0)
    {
        test::fillSequence(d, 0, rows);
        if (elsewhere > 0)
            test::fillSequence(d, 3, elsewhere, 500);
        OffsetCalc(d.store);
        list.reloadShownSequence();
        list.setSelectedIndex(selected);
        d.store.SequencesChanged = false;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list.rowCount(); ++i)
            out << list.rowText(i);
        return out;
    }
};

} // namespace

class TestRecordEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertsAfterTheSelectedRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("at");
        QTest::newRow("after the selected row") << 4 << 1 << 2;
        QTest::newRow("after the last row") << 4 << 3 << 4;
        QTest::newRow("at the end when none is selected") << 4 << -1 << 4;
        QTest::newRow("into an empty list") << 0 << -1 << 0;
    }

    // The steps come in as entered rows, selected, stored in the buffer and
    // the store; undo takes them out in one step, redo brings them back.
    void insertsAfterTheSelectedRow()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(int, at);
        Rig rig(rows, selected);
        const QStringList before = rig.rows();

        QVERIFY(rig.editing.insertRecording(jumpOfChannel0()));

        QStringList expected = before;
        expected.insert(at, jumpRow());
        expected.insert(at, centreRow());
        QCOMPARE(rig.rows(), expected);
        QCOMPARE(rig.list.selectedRange().first, at);
        QCOMPARE(rig.list.selectedRange().last, at + 1);
        QCOMPARE(rig.list.selectedIndex(), at + 1);
        QCOMPARE(int(rig.d.store.StepCount[0]), rows + 2);
        QCOMPARE(int(rig.d.store.Sequences[0].position(0, at + 1)), 200);
        QCOMPARE(int(rig.d.store.Sequences[0].StepTime[at + 1]), 160);
        QCOMPARE(rig.d.edit.EditBuffer[at][kTimeRow], 40);
        QVERIFY(bool(rig.d.store.SequencesChanged));
        QCOMPARE(rig.view.stepLabel, stepLabelText(at + 1));
        QCOMPARE(rig.view.reports.last().byteCaption, bytesText(14LL * (rows + 2)));

        QCOMPARE(rig.history.stack().count(), 1);
        QCOMPARE(rig.history.stack().undoText(), QStringLiteral("Record"));
        rig.history.stack().undo();
        QCOMPARE(rig.rows(), before);
        QCOMPARE(int(rig.d.store.StepCount[0]), rows);
        rig.history.stack().redo();
        QCOMPARE(rig.rows(), expected);
    }

    void refusesWhatDoesNotFit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("elsewhere");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("message");
        // One more row fits. One step for the jump holds 168: the servo
        // leaves the centre at once, 32 units (16 degrees) ahead of the
        // recording when it jumps at 40 ms, and 32 units short of 200 after.
        QTest::newRow("the sequence is nearly full")
            << 255 << 0 << 1
            << "The recording needs 2 steps at a tolerance of 1 °, but only 1 more fit in the "
               "sequence and the flash. A tolerance of 16 ° would fit.";
        // 1718 steps fill the flash: 1717 leave room for one.
        QTest::newRow("the flash is nearly full")
            << 200 << 1517 << 1
            << "The recording needs 2 steps at a tolerance of 1 °, but only 1 more fit in the "
               "sequence and the flash. A tolerance of 16 ° would fit.";
        QTest::newRow("the sequence is full")
            << 256 << 0 << 0
            << "The recording needs 2 steps at a tolerance of 1 °, but only 0 more fit in the "
               "sequence and the flash. It is too long for them at any tolerance.";
    }

    void refusesWhatDoesNotFit()
    {
        QFETCH(int, rows);
        QFETCH(int, elsewhere);
        QFETCH(int, room);
        QFETCH(QString, message);
        Rig rig(rows, 0, 0);
        if (elsewhere > 0) {
            // The other sequence's steps, 256 to a sequence.
            for (int s = 1, left = elsewhere; left > 0; ++s, left -= kSteps)
                test::fillSequence(rig.d, s, std::min(left, kSteps), 500);
            OffsetCalc(rig.d.store);
        }
        QCOMPARE(rig.editing.room(), room);
        const QStringList before = rig.rows();

        QVERIFY(!rig.editing.insertRecording(jumpOfChannel0()));
        QCOMPARE(rig.view.messages.messages.size(), 1);
        QCOMPARE(rig.view.messages.messages.last().title, programTitle());
        QCOMPARE(rig.view.messages.messages.last().text, message);
        QVERIFY(rig.view.reports.isEmpty());
        QCOMPARE(rig.rows(), before);
        QCOMPARE(rig.history.stack().count(), 0);
        QVERIFY(!bool(rig.d.store.SequencesChanged));
    }
};

QTEST_GUILESS_MAIN(TestRecordEditing)
#include "tst_recordediting.moc"
