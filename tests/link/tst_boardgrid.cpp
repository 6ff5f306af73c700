// The board's 20-ms grid: what the board plays of a duration (as the flash
// image encodes it), the drift that adds up over a sequence, and the fit that
// puts every edge on the grid by its time from the start.

#include "data/SequenceData.h"
#include "link/BoardGrid.h"
#include "link/Commands.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace seq;

namespace {

// Where the board ends each step when it plays `durations` from the flash:
// the durations as the image's step records carry them.
std::vector<qint64> boardEdges(const std::vector<int> &durations)
{
    std::vector<qint64> edges;
    qint64 at = 0;
    SequenceRecord sequence;
    for (const int ms : durations) {
        sequence.StepTime[0] = std::int16_t(ms);
        at += recordDurationMs(makeStepRecord(sequence, 0));
        edges.push_back(at);
    }
    return edges;
}

// Where the timeline ends each step.
std::vector<qint64> shownEdges(const std::vector<int> &durations)
{
    std::vector<qint64> edges;
    qint64 at = 0;
    for (const int ms : durations)
        edges.push_back(at += std::clamp(ms, 0, 32767));
    return edges;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<int>)

class TestBoardGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The image rounds each duration to the nearest unit, halves to the even
    // one; what the board plays and the drift follow the image.
    void playedAsTheImageHasIt_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("played");
        QTest::addColumn<bool>("onGrid");
        QTest::newRow("a whole unit") << 500 << 500 << true;
        QTest::newRow("510: half up to the even 26") << 510 << 520 << false;
        QTest::newRow("530: half down to the even 26") << 530 << 520 << false;
        QTest::newRow("504") << 504 << 500 << false;
        QTest::newRow("499") << 499 << 500 << false;
        QTest::newRow("10: half to 0") << 10 << 0 << false;
        QTest::newRow("0") << 0 << 0 << true;
        QTest::newRow("negative: shown and played as 0") << -40 << 0 << true;
        QTest::newRow("the longest a step holds") << 32767 << 32760 << false;
        QTest::newRow("the longest on the grid") << 32760 << 32760 << true;
    }
    void playedAsTheImageHasIt()
    {
        QFETCH(int, ms);
        QFETCH(int, played);
        QFETCH(bool, onGrid);
        QCOMPARE(boardPlayedMs(ms), played);
        QCOMPARE(boardEdges({ms}).front(), qint64(played));
        QCOMPARE(onBoardGrid(ms), onGrid);
        const BoardDrift drift = boardDrift({ms});
        QCOMPARE(drift.onGrid(), onGrid);
        QCOMPARE(drift.endMs, qint64(played - std::clamp(ms, 0, 32767)));
    }

    // Markers every 510 ms: rounded step by step (as the board plays them
    // today) the show ends a second late; fitted, every step stays within
    // 10 ms of its marker and the board plays the steps as shown.
    void hundredStepsOf510()
    {
        const std::vector<int> steps(100, 510);
        const std::vector<qint64> sound = shownEdges(steps);

        const std::vector<qint64> asTheyAre = boardEdges(steps);
        QCOMPARE(asTheyAre.back() - sound.back(), qint64(1000));
        const BoardDrift drift = boardDrift(steps);
        QCOMPARE(drift.endMs, qint64(1000));
        QCOMPARE(drift.largestMs, qint64(1000));
        QCOMPARE(drift.largestStep, 99);
        QCOMPARE(int(drift.offGridSteps.size()), 100);
        QCOMPARE(boardDriftText(drift),
                 QString("100 steps off the board's 20-ms grid: the board would end 1000 ms late"));

        const std::vector<int> fitted = fittedToBoardGrid(steps);
        QCOMPARE(fitted.size(), steps.size());
        QVERIFY(boardDrift(fitted).onGrid());
        const std::vector<qint64> played = boardEdges(fitted);
        for (std::size_t k = 0; k < steps.size(); ++k)
            QVERIFY2(
                std::llabs(played[k] - sound[k]) <= 10,
                qPrintable(QString("step %1: %2 against %3").arg(k).arg(played[k]).arg(sound[k])));
        QCOMPARE(played.back(), sound.back()); // 51000 is on the grid
    }

    // Random sequences: every fitted edge is on the grid within 10 ms of the
    // edge it was, and the board plays the fitted durations exactly as shown.
    // The one exception is a step held to 32760 ms, the longest the grid
    // holds, short of its nearest grid point: it ends early.
    void fitHoldsEveryEdge()
    {
        QRandomGenerator random(35);
        for (int round = 0; round < 400; ++round) {
            std::vector<int> steps(std::size_t(random.bounded(1, kSteps + 1)));
            const int kind = round % 4;
            for (int &ms : steps) {
                switch (kind) {
                case 0: // anything a step holds, negatives too
                    ms = random.bounded(-32768, 32768);
                    break;
                case 1: // short steps, as a recording or a click track makes them
                    ms = random.bounded(0, 200);
                    break;
                case 2: // near the grid
                    ms = 20 * random.bounded(0, 100) + random.bounded(-3, 4);
                    break;
                default: // near the longest
                    ms = random.bounded(32700, 32768);
                    break;
                }
            }
            const std::vector<int> fitted = fittedToBoardGrid(steps);
            QCOMPARE(fitted.size(), steps.size());
            const std::vector<qint64> was = shownEdges(steps);
            const std::vector<qint64> now = shownEdges(fitted);
            QCOMPARE(boardEdges(fitted), now);
            for (std::size_t k = 0; k < steps.size(); ++k) {
                QVERIFY(fitted[k] >= 0 && fitted[k] <= kLongestGridStepMs);
                QCOMPARE(now[k] % kBoardGridMs, qint64(0));
                const qint64 off = now[k] - was[k];
                const bool held = fitted[k] == kLongestGridStepMs && off < 0;
                QVERIFY2(std::llabs(off) <= 10 || held,
                         qPrintable(QString("round %1, step %2 of %3 ms: %4 ms off")
                                        .arg(round)
                                        .arg(k)
                                        .arg(steps[k])
                                        .arg(off)));
            }
        }
    }

    void driftTexts_data()
    {
        QTest::addColumn<std::vector<int>>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("on the grid")
            << std::vector<int>{500, 20, 0} << "Every step is on the board's 20-ms grid";
        QTest::newRow("one step, late") << std::vector<int>{500, 499}
                                        << "1 step off the board's 20-ms grid: the board would "
                                           "end 1 ms late";
        QTest::newRow("early") << std::vector<int>{530, 504}
                               << "2 steps off the board's 20-ms grid: the board would end 14 ms "
                                  "early";
        QTest::newRow("on time, off on the way")
            << std::vector<int>{510, 490, 500}
            << "2 steps off the board's 20-ms grid: the board would end on time, 10 ms off at "
               "worst (step 0)";
    }
    void driftTexts()
    {
        QFETCH(std::vector<int>, steps);
        QFETCH(QString, text);
        QCOMPARE(boardDriftText(boardDrift(steps)), text);
    }

    // Programming asks about each sequence of the store it would write other
    // than shown, and about nothing else.
    void sequencesOfTheStore()
    {
        auto store = std::make_unique<SequenceStore>();
        store->StepCount[0] = 2;
        store->Sequences[0].StepTime[0] = 500;
        store->Sequences[0].StepTime[1] = 500;
        store->StepCount[3] = 3;
        store->Sequences[3].StepTime[0] = 500;
        store->Sequences[3].StepTime[1] = 510;
        store->Sequences[3].StepTime[2] = 500;
        // A duration past a sequence's last step is not written.
        store->Sequences[0].StepTime[2] = 7;
        const std::vector<SequenceDrift> off = offGridSequences(*store);
        QCOMPARE(int(off.size()), 1);
        QCOMPARE(off[0].sequence, 3);
        QCOMPARE(off[0].drift.offGridSteps, std::vector<int>{1});
        QCOMPARE(off[0].drift.endMs, qint64(10));
    }

    void nearestGridPoints_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<qint64>("nearest");
        QTest::newRow("on it") << 1340.0 << qint64(1340);
        QTest::newRow("below half way") << 1349.9 << qint64(1340);
        QTest::newRow("half way: the later") << 1350.0 << qint64(1360);
        QTest::newRow("before 0") << -25.0 << qint64(0);
        QTest::newRow("not a number") << std::nan("") << qint64(0);
    }
    void nearestGridPoints()
    {
        QFETCH(double, ms);
        QFETCH(qint64, nearest);
        QCOMPARE(nearestGridPoint(ms), nearest);
    }
};

QTEST_GUILESS_MAIN(TestBoardGrid)
#include "tst_boardgrid.moc"
