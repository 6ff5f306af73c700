// The still time of a take is left out: the lead-in before the first move
// keeps one 20-ms unit of the pose where the move starts, the tail ends when
// the last servo has arrived, the move between is reduced to exactly the
// steps it was before, and a take in which nothing moved trims to nothing.

#include "recording/PathReduction.h"
#include "recording/TakeTrimming.h"
#include "support/HandPaths.h"

#include <QTest>

using namespace seq;

namespace {

constexpr qint64 kMs = 1'000'000;

using Write = test::HandWrite;

} // namespace

Q_DECLARE_METATYPE(seq::TakeEnds)

class TestTakeTrimming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stillTimeIsLeftOut_data()
    {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<int>("leadInMs"); // left out before the move
        QTest::addColumn<int>("keptMs");   // what stays
        QTest::addColumn<TakeEnds>("ends");
        // The take: a 1.1-s lead-in, the moves, a 20-s tail. The
        // servos start turning at 1100 ms; 68 units at 60 degrees in
        // 0.15 s take 85 ms, so the last arrives at 1485 ms.
        QTest::newRow("lead-in and tail")
            << 21800 << QList<Write>{{1100, 0, 200}, {1250, 0, 190}, {1400, 1, 60}} << 1080 << 420
            << TakeEnds::Both;
        // Along a sound the lead-in is where the move lies on the sound: only
        // the tail goes.
        QTest::newRow("lead-in and tail, along a sound")
            << 21800 << QList<Write>{{1100, 0, 200}, {1250, 0, 190}, {1400, 1, 60}} << 0 << 1500
            << TakeEnds::TailOnly;
        // Writes of where the channels stand are no move.
        QTest::newRow("writes that change nothing")
            << 3000 << QList<Write>{{300, 0, 128}, {700, 1, 128}, {900, 0, 140}, {2500, 0, 140}}
            << 880 << 40 << TakeEnds::Both;
        // A take that moves at once keeps its start; one that moves to the
        // end keeps its end.
        QTest::newRow("moving from the start to the end")
            << 100 << QList<Write>{{0, 0, 200}, {60, 0, 20}} << 0 << 100 << TakeEnds::Both;
    }
    void stillTimeIsLeftOut()
    {
        QFETCH(int, lengthMs);
        QFETCH(QList<Write>, writes);
        QFETCH(int, leadInMs);
        QFETCH(int, keptMs);
        QFETCH(TakeEnds, ends);
        const RecordedPath path = test::handPath(lengthMs, writes);

        const RecordedPath trimmed = trimmedTake(path, ServoSpeed(), ends);

        QCOMPARE((trimmed.startNs - path.startNs) / kMs, qint64(leadInMs));
        QCOMPARE(trimmed.durationNs() / kMs, qint64(keptMs));
        QCOMPARE(trimmed.start, path.start);
        for (const RecordedWrite &w : trimmed.writes) {
            QVERIFY(w.timeNs >= trimmed.startNs);
            QVERIFY(w.timeNs <= trimmed.endNs);
        }
        // The same steps but for the still ones: the pose where the move
        // starts for one unit, the last one until the servos have arrived.
        const std::vector<ReducedStep> all = PathReduction::reduce(path, 1.0).steps;
        const std::vector<ReducedStep> kept = PathReduction::reduce(trimmed, 1.0).steps;
        QCOMPARE(kept.size(), all.size());
        if (leadInMs > 0) {
            QCOMPARE(kept.front().positions, path.start);
            QCOMPARE(kept.front().units, 1);
            QCOMPARE(all.front().units, leadInMs / 20 + 1);
        }
        for (std::size_t i = 1; i + 1 < kept.size(); ++i)
            QCOMPARE(kept[i], all[i]);
        QCOMPARE(kept.back().positions, all.back().positions);
        int units = 0;
        for (const ReducedStep &step : kept)
            units += step.units;
        QCOMPARE(units * 20, keptMs);
    }

    // Played back from the PC, a step's channels may still be on their way
    // a while after its end, a message of many channels longer than a unit:
    // the kept lead-in lasts until then, so a move starting right after it
    // (its first write just after a unit boundary) leaves the first step at
    // the pose it starts from.
    void theFirstStepHoldsTheStartPoseOnALine_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("firstUs"); // the first write after the start
        QTest::addColumn<int>("leadInUnits");
        QTest::newRow("4 channels") << 4 << 100'700 << 1;
        QTest::newRow("8 channels") << 8 << 100'700 << 1;
        QTest::newRow("9 channels") << 9 << 100'700 << 2;
        QTest::newRow("12 channels") << 12 << 100'700 << 2;
        QTest::newRow("12 channels, just before the boundary") << 12 << 109'900 << 2;
    }
    void theFirstStepHoldsTheStartPoseOnALine()
    {
        QFETCH(int, channels);
        QFETCH(int, firstUs);
        QFETCH(int, leadInUnits);
        RecordedPath path = test::handPath(600, {});
        path.line = ReplayLine::serial(11 * 1'000'000'000LL / 9600, channels); // 9600 baud 8N2
        path.writes.push_back({path.startNs + firstUs * 1000LL, 0, 200});
        path.writes.push_back({path.startNs + firstUs * 1000LL + 160 * kMs, 1, 60});

        const RecordedPath trimmed = trimmedTake(path);

        const std::vector<ReducedStep> steps = PathReduction::reduce(trimmed, 1.0).steps;
        QCOMPARE(steps.size(), std::size_t(3));
        QCOMPARE(steps.front().positions, path.start);
        QCOMPARE(steps.front().units, leadInUnits);
        QCOMPARE(steps[1].positions[0], 200);
        QCOMPARE(steps[2].positions[1], 60);
        const qint64 moveMs = (firstUs + 10'000) / 20'000 * 20; // its boundary
        QCOMPARE((trimmed.startNs - path.startNs) / kMs, moveMs - 20 * leadInUnits);
    }

    void aStillTakeTrimsToNothing_data()
    {
        QTest::addColumn<QList<Write>>("writes");
        QTest::newRow("nothing written") << QList<Write>{};
        QTest::newRow("where the channels stand") << QList<Write>{{100, 0, 128}, {900, 5, 128}};
        QTest::newRow("a move undone within one unit")
            << QList<Write>{{100, 0, 150}, {104, 0, 128}};
    }
    void aStillTakeTrimsToNothing()
    {
        QFETCH(QList<Write>, writes);
        const RecordedPath trimmed = trimmedTake(test::handPath(1000, writes));
        QVERIFY(trimmed.writes.empty());
        QCOMPARE(trimmed.durationNs(), qint64(0));
    }
};

QTEST_MAIN(TestTakeTrimming)
#include "tst_taketrimming.moc"
