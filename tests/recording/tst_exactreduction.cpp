// The exact search for the fewest steps, on short moves whose fewest steps
// are found here a second way: every way of cutting the move into steps on
// the 20-ms grid, fewest steps first, each channel's servo (ServoMotion, as
// the board's servos turn) tried with every position at each step. Its steps
// must number that many, no more than the greedy search's, keep within the
// tolerance of the recording at every millisecond, and last the recording's
// whole units.

#include "recording/ExactReduction.h"
#include "recording/PathReduction.h"
#include "timeline/ServoMotion.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <functional>

using namespace seq;

namespace {

constexpr qint64 kMs = 1'000'000;

struct Write {
    int ms;
    int channel;
    int position;
};

RecordedPath path(int lengthMs, const QList<Write> &writes)
{
    RecordedPath p;
    p.start.fill(kCentre);
    p.startNs = 7'000 * kMs;
    p.endNs = p.startNs + lengthMs * kMs;
    for (const Write &w : writes)
        p.writes.push_back({p.startNs + w.ms * kMs, w.channel, std::uint8_t(w.position)});
    return p;
}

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
    const std::function<bool(int, int, const ServoMotion &)> from =
        [&](int k, int atMs, const ServoMotion &servo) {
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
                all = channelFollows(wanted[c], recorded.start[c], units, degrees / kDegreesPerUnit);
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

} // namespace

Q_DECLARE_METATYPE(QList<Write>)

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
    }

    void fewestSteps()
    {
        QFETCH(int, lengthMs);
        QFETCH(QList<Write>, writes);
        QFETCH(double, tolerance);
        QFETCH(int, fewest);
        QFETCH(int, greedy);

        const RecordedPath recorded = path(lengthMs, writes);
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
    }
};

QTEST_GUILESS_MAIN(TestExactReduction)
#include "tst_exactreduction.moc"
