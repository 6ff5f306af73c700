// The exact search for the fewest steps, on short moves whose fewest steps
// are found here a second way: every way of cutting the move into steps on
// the 20-ms grid, fewest steps first, each channel's servo (ServoMotion, as
// the board's servos turn) tried with every position at each step. Its steps
// must number that many, no more than the greedy search's, keep within the
// tolerance of the recording at every millisecond, and last the recording's
// whole units; they are what a recording makes. Longer random moves, on no
// line and on the board's, hold the same, and a move too long for the
// search's budget gets the greedy search's steps unchanged.

#include "recording/ExactReduction.h"
#include "recording/PathReduction.h"
#include "support/HandPaths.h"
#include "timeline/ServoMotion.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <functional>

using namespace seq;

namespace {

constexpr qint64 kMs = 1'000'000;

using Write = test::HandWrite;

// Where channel `c`'s servo stands each millisecond of `playMs` when the
// recording is played with each write at its nearest 20-ms boundary.
QList<double> recordedTrack(const RecordedPath &recorded, int c, int playMs)
{
    QList<QPair<int, int>> targets;
    for (const RecordedWrite &w : recorded.writes) {
        if (w.channel == c) {
            const qint64 ms = (w.timeNs - recorded.startNs) / kMs;
            targets.append({std::min(int((ms + 10) / 20) * 20, playMs - 20), w.position});
        }
    }
    ServoMotion servo(recorded.start[c]);
    QList<double> track{servo.position()};
    qsizetype next = 0;
    for (int ms = 0; ms < playMs; ++ms) {
        while (next < targets.size() && targets[next].first <= ms)
            servo.setTarget(targets[next++].second);
        servo.advanceMs(1);
        track << servo.position();
    }
    return track;
}

// Whether one channel can follow `wanted` within `tolerance` (position
// units) with steps of `units` each, trying every position at each step.
bool channelFollows(const QList<double> &wanted, int start, const QList<int> &units,
                    double tolerance)
{
    QHash<int, QSet<double>> failed; // step -> servo positions that led nowhere
    const std::function<bool(int, int, const ServoMotion &)> from = [&](int k, int atMs,
                                                                        const ServoMotion &servo) {
        if (k == units.size())
            return true;
        if (failed[k].contains(servo.position()))
            return false;
        for (int p = 0; p < 256; ++p) {
            ServoMotion s = servo;
            s.setTarget(p);
            bool within = true;
            for (int ms = atMs + 1; ms <= atMs + 20 * units[k] && within; ++ms) {
                s.advanceMs(1);
                within = std::abs(s.position() - wanted[ms]) <= tolerance + 1e-9;
            }
            if (within && from(k + 1, atMs + 20 * units[k], s))
                return true;
        }
        failed[k].insert(servo.position());
        return false;
    };
    return from(0, 0, ServoMotion(start));
}

// Every way of cutting `total` units into `count` steps.
void cuttings(int total, int count, QList<int> &units, const std::function<bool()> &each)
{
    if (count == 1) {
        units << total;
        each();
        units.removeLast();
        return;
    }
    for (int first = 1; first <= total - count + 1; ++first) {
        units << first;
        cuttings(total - first, count - 1, units, each);
        units.removeLast();
    }
}

// The fewest steps that follow the recording within `degrees`, found by
// trying every cutting.
int fewestByTrying(const RecordedPath &recorded, int lengthUnits, double degrees)
{
    const int playMs = lengthUnits * 20;
    std::array<QList<double>, kChannels> wanted;
    for (int c = 0; c < kChannels; ++c)
        wanted[c] = recordedTrack(recorded, c, playMs);
    for (int count = 1; count <= lengthUnits; ++count) {
        bool found = false;
        QList<int> units;
        cuttings(lengthUnits, count, units, [&] {
            if (found)
                return true;
            bool all = true;
            for (int c = 0; c < kChannels && all; ++c)
                all =
                    channelFollows(wanted[c], recorded.start[c], units, degrees / kDegreesPerUnit);
            found = all;
            return found;
        });
        if (found)
            return count;
    }
    return -1;
}

// How far, in degrees, the servos playing `steps` stray from the recording
// at worst, every millisecond.
double worstDeviation(const RecordedPath &recorded, const std::vector<ReducedStep> &steps,
                      int playMs)
{
    double worst = 0;
    for (int c = 0; c < kChannels; ++c) {
        const QList<double> wanted = recordedTrack(recorded, c, playMs);
        ServoMotion servo(recorded.start[c]);
        int ms = 0;
        for (const ReducedStep &s : steps) {
            servo.setTarget(s.positions[c]);
            for (int end = ms + s.durationMs(); ms < end;) {
                servo.advanceMs(1);
                ++ms;
                worst = std::max(worst, std::abs(servo.position() - wanted[ms]) * kDegreesPerUnit);
            }
        }
    }
    return worst;
}

// Random moves over `lengthMs` on channels 0 and 5, as a hand drags: small
// moves, now and then a jump.
QList<Write> handMoves(QRandomGenerator &random, int lengthMs)
{
    QList<Write> writes;
    std::array<int, 2> at{kCentre, kCentre};
    for (int ms = 0; ms < lengthMs; ms += 1 + random.bounded(15)) {
        const int k = random.bounded(2);
        const int by = random.bounded(20) == 0 ? random.bounded(-60, 61) : random.bounded(-3, 4);
        at[k] = std::clamp(at[k] + by, 1, 255);
        writes.append({ms, 5 * k, at[k]});
    }
    return writes;
}

} // namespace

class TestExactReduction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fewestSteps_data()
    {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("greedy");

        QTest::newRow("nothing moves") << 120 << QList<Write>{} << 1.0 << 1 << 1;
        QTest::newRow("one jump, held") << 160 << QList<Write>{{40, 0, 200}} << 1.0 << 2 << 2;
        // The turn to 135 and back to 131 stays within 2 units of 133, which
        // is no middle of the range (128 .. 135) nor a position written.
        QTest::newRow("a turn and back, one step")
            << 100 << QList<Write>{{5, 0, 135}, {47, 0, 131}} << 1.0 << 1 << 2;
        // Channel 4 jumps a unit later: the two channels share the second
        // edge.
        QTest::newRow("two channels, one edge shared")
            << 160 << QList<Write>{{5, 0, 135}, {25, 4, 150}, {47, 0, 131}} << 1.0 << 2 << 2;
        QTest::newRow("four writes, two steps")
            << 80 << QList<Write>{{2, 0, 139}, {21, 0, 136}, {49, 0, 127}, {73, 0, 131}} << 1.0 << 2
            << 4;
        QTest::newRow("a wider tolerance")
            << 140 << QList<Write>{{9, 0, 118}, {26, 0, 131}, {109, 0, 136}, {136, 0, 140}} << 3.0
            << 2 << 3;
    }

    void fewestSteps()
    {
        QFETCH(int, lengthMs);
        QFETCH(QList<Write>, writes);
        QFETCH(double, tolerance);
        QFETCH(int, fewest);
        QFETCH(int, greedy);

        const RecordedPath recorded = test::handPath(lengthMs, writes, 7'000);
        const ReferenceMotion reference(recorded);
        const int units = reference.units();
        QCOMPARE(fewestByTrying(recorded, units, tolerance), fewest);
        const std::size_t greedySteps = PathReduction::reduce(reference, tolerance).steps.size();
        QCOMPARE(int(greedySteps), greedy);

        const ExactSearch exact = ExactReduction::search(reference, tolerance);
        QVERIFY(exact.steps.has_value());
        const std::vector<ReducedStep> &steps = *exact.steps;
        QCOMPARE(int(steps.size()), fewest);
        QVERIFY(steps.size() <= greedySteps);
        int total = 0;
        for (const ReducedStep &s : steps) {
            QVERIFY(s.units >= 1 && s.units <= kMaxStepUnits);
            total += s.units;
        }
        QCOMPARE(total, units);
        const double worst = worstDeviation(recorded, steps, units * 20);
        QVERIFY2(worst <= tolerance + 1e-9, qPrintable(QString::number(worst)));
        QCOMPARE(PathReduction::deviation(reference, steps), worst);
        // What a recording and "Simplify Steps..." make of it.
        const Reduction made = ExactReduction::reduce(reference, tolerance);
        QCOMPARE(made.steps, steps);
        QCOMPARE(made.largestDeviation, worst);
    }

    // Where the search would take longer than its budget, the recording
    // and "Simplify Steps..." get the greedy search's steps, as they are.
    void overTheBudgetTheGreedySteps()
    {
        QRandomGenerator random(11);
        const RecordedPath recorded = test::handPath(20'000, handMoves(random, 20'000), 7'000);
        const ReferenceMotion reference(recorded);
        const ExactSearch stopped =
            ExactReduction::search(reference, 1.0, ExactReduction::kRecordingBudget);
        QVERIFY(!stopped.steps.has_value());
        QVERIFY(stopped.work > ExactReduction::kRecordingBudget);
        const Reduction greedy = PathReduction::reduce(reference, 1.0);
        const Reduction made = ExactReduction::reduce(reference, 1.0);
        QCOMPARE(made.steps, greedy.steps);
        QCOMPARE(made.largestDeviation, greedy.largestDeviation);
    }

    // Longer random moves, with no line and on an eight-channel board's line
    // (steps allowed 2 ms late): never more steps than the greedy search's,
    // within the tolerance (on the line, over its windows), the recording's
    // whole units.
    void neverMoreThanTheGreedy_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("onLine");
        for (quint32 seed = 1; seed <= 3; ++seed) {
            for (const double tolerance : {1.0, 2.0, 3.0}) {
                QTest::addRow("seed %u at %g degrees, no line", seed, tolerance)
                    << seed << tolerance << false;
                QTest::addRow("seed %u at %g degrees, on the line", seed, tolerance)
                    << seed << tolerance << true;
            }
        }
    }

    void neverMoreThanTheGreedy()
    {
        QFETCH(quint32, seed);
        QFETCH(double, tolerance);
        QFETCH(bool, onLine);
        QRandomGenerator random(seed);

        const int lengthMs = 600 + random.bounded(600);
        RecordedPath recorded = test::handPath(lengthMs, handMoves(random, lengthMs), 7'000);
        if (onLine)
            recorded.line = ReplayLine::serial(11 * 1'000'000'000LL / 9600, 8);
        const ReferenceMotion reference(recorded);
        const Reduction greedy = PathReduction::reduce(reference, tolerance);
        const ExactSearch exact = ExactReduction::search(reference, tolerance);
        QVERIFY(exact.steps.has_value());
        const std::vector<ReducedStep> &steps = *exact.steps;
        QVERIFY2(steps.size() <= greedy.steps.size(),
                 qPrintable(QStringLiteral("%1 > %2").arg(steps.size()).arg(greedy.steps.size())));
        int total = 0;
        for (const ReducedStep &s : steps)
            total += s.units;
        QCOMPARE(total, reference.units());
        const double deviation = PathReduction::deviation(reference, steps);
        QVERIFY2(deviation <= tolerance, qPrintable(QString::number(deviation)));
        if (!onLine)
            QCOMPARE(worstDeviation(recorded, steps, total * 20), deviation);
    }
};

QTEST_GUILESS_MAIN(TestExactReduction)
#include "tst_exactreduction.moc"
