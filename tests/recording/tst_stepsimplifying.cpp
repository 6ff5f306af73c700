// "Simplify Steps...": a range of steps reduced again as the motion it
// plays. A table of ranges: one that becomes fewer steps, one that cannot,
// a tolerance of 0 that only joins what is already the same. Each keeps
// its first and last poses and its total time, its inner edges on the
// 20-ms grid; applying it is one undo step that undo takes back whole.

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "history/EditHistory.h"
#include "recording/PathReduction.h"
#include "recording/StepSimplifying.h"
#include "support/FakeEditsWindow.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <QTest>
#include <QUndoStack>

using namespace seq;

namespace {

class FakeWorkView : public WorkView {
public:
    ShownWork shownWork() const override { return shown; }
    void showWork(const ShownWork &work) override { shown = work; }
    ShownWork shown{{QStringLiteral("Sequence N° 0")}, {}, {}};
};

Step step(int channel0, int channel1, int ms)
{
    Step s;
    s.positions.fill(kCentre);
    s.positions[0] = std::uint8_t(channel0);
    s.positions[1] = std::uint8_t(channel1);
    s.durationMs = ms;
    s.origin = StepOrigin::Entered;
    return s;
}

// A slow recorded turn of channel 0: a unit every 20 ms.
Steps slowTurn(int count)
{
    Steps steps;
    for (int i = 0; i < count; ++i)
        steps << step(100 + i, 128, 20);
    return steps;
}

int total(const Steps &steps)
{
    int ms = 0;
    for (const Step &s : steps)
        ms += s.durationMs;
    return ms;
}

// What the board plays of `steps` from their first pose, as the reduction
// sees it: to compare two sets of steps by their motion.
RecordedPath played(const Steps &steps)
{
    RecordedPath path;
    path.start = steps.front().positions;
    qint64 at = 0;
    for (const Step &s : steps) {
        for (int c = 0; c < kChannels; ++c)
            path.writes.push_back({at * 1'000'000, c, s.positions[std::size_t(c)]});
        at += s.durationMs;
    }
    path.endNs = at * 1'000'000;
    return path;
}

} // namespace

class TestStepSimplifying : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rangesAreSimplified_data()
    {
        QTest::addColumn<Steps>("range");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("count");
        // 30 one-unit steps of a slow turn: at 2 degrees (4 units) a step
        // may stand for several of the 28 between the first and the last.
        QTest::newRow("reduces") << slowTurn(30) << 2.0 << 6;
        // Far jumps, each held: every step is a pose of its own.
        QTest::newRow("cannot") << Steps{step(20, 128, 500), step(230, 40, 500), step(20, 200, 500),
                                         step(230, 128, 500)}
                                << 1.0 << 4;
        // At 0 only steps that play the same become one: a pose held in two
        // steps, the time of a step that is not whole units kept at the end.
        QTest::newRow("tolerance 0")
            << Steps{step(128, 128, 100), step(200, 60, 200), step(200, 60, 300), step(40, 60, 150)}
            << 0.0 << 3;
        QTest::newRow("tolerance 0, nothing to join") << slowTurn(6) << 0.0 << 6;
    }
    void rangesAreSimplified()
    {
        QFETCH(Steps, range);
        QFETCH(double, tolerance);
        QFETCH(int, count);

        const Steps simplified = simplifiedSteps(range, tolerance);

        QCOMPARE(simplified.size(), count);
        QCOMPARE(simplified.front().positions, range.front().positions);
        QCOMPARE(simplified.back().positions, range.back().positions);
        QCOMPARE(total(simplified), total(range));
        for (qsizetype i = 0; i + 1 < simplified.size(); ++i)
            QCOMPARE(simplified[i].durationMs % 20, 0);
        if (count == range.size()) {
            QCOMPARE(simplified, range); // left as it was
        } else {
            std::vector<ReducedStep> steps;
            for (const Step &s : simplified)
                steps.push_back({s.positions, std::max(1, (s.durationMs + 19) / 20)});
            const double off = PathReduction::deviation(ReferenceMotion(played(range)), steps);
            QVERIFY2(off <= tolerance + 1e-9, qPrintable(QString::number(off)));
        }
    }

    // Applied to the selected rows of a list under the real edit history: one
    // undo step "Simplify Steps", the new rows selected, undo brings the
    // rows back; a range that cannot become fewer, or one step, changes
    // nothing (the one step is refused with a message).
    void applyingIsOneUndoStep()
    {
        Declaration d;
        test::FakeEditsWindow view;
        test::RowList list{d.store, d.edit};
        FakeWorkView workView;
        EditHistory history{d.store, d.config, list, workView};
        StepSimplifying simplifying{d.store, list, view, history};
        Steps steps{step(128, 128, 500)};
        steps << slowTurn(30) << step(40, 40, 500);
        list.setSteps(steps);
        list.storeShownSequence();
        const QStringList before = list.rows();
        const int undoSteps = history.stack().count();

        list.setSelectedRange(1, 30, 30);
        QCOMPARE(simplifying.selectedCount(), 30);
        QCOMPARE(simplifying.countAt(2.0), 6);
        QVERIFY(simplifying.apply(2.0));
        QCOMPARE(list.rowCount(), 8);
        QCOMPARE(list.rowText(0), before[0]);
        QCOMPARE(list.rowText(1), before[1]);
        QCOMPARE(list.rowText(6), before[30]);
        QCOMPARE(list.rowText(7), before[31]);
        QCOMPARE(list.selectedRange().first, 1);
        QCOMPARE(list.selectedRange().last, 6);
        QCOMPARE(list.selectedIndex(), 6);
        QCOMPARE(int(d.store.StepCount[0]), 8);
        QCOMPARE(history.stack().count(), undoSteps + 1);
        QCOMPARE(history.stack().undoText(), QStringLiteral("Simplify Steps"));

        history.stack().undo();
        QCOMPARE(list.rows(), before);
        QCOMPARE(int(d.store.StepCount[0]), 32);

        // Already as few as they can be.
        list.setSelectedRange(3, 6, 6);
        QCOMPARE(simplifying.countAt(0.0), 4);
        QVERIFY(!simplifying.apply(0.0));
        QCOMPARE(list.rows(), before);
        QCOMPARE(history.stack().count(), undoSteps + 1); // the undone step, redoable
        QVERIFY(view.messages.messages.isEmpty());
        // One step is not a range.
        list.setSelectedIndex(3);
        QVERIFY(!simplifying.refusal().isEmpty());
        QVERIFY(!simplifying.apply(2.0));
        QCOMPARE(list.rows(), before);
        QCOMPARE(view.messages.messages.size(), 1);
    }
};

QTEST_MAIN(TestStepSimplifying)
#include "tst_stepsimplifying.moc"
