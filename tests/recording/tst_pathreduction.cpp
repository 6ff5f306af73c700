// Recorded moves made into steps: hand-worked paths with the steps they must
// give, the tolerance held on random moves (checked by playing the steps and
// the recording on ServoMotion, as the board's servos turn), and the refusal
// when the steps do not fit.
//
// At the default speed a servo turns 0.8 position units (0.4 degrees) a
// millisecond; the default tolerance of 1 degree is 2 units.

#include "recording/PathReduction.h"
#include "support/HandPaths.h"
#include "timeline/ServoMotion.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

using namespace seq;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kByteNs = 11 * 1'000'000'000LL / 9600; // 9600 baud 8N2

using Write = test::HandWrite;

// "ms: c=pos c=pos; ms: ..." with only the channels off the centre.
QString describe(const std::vector<ReducedStep> &steps)
{
    QStringList out;
    for (const ReducedStep &s : steps) {
        QString line = QString::number(s.durationMs()) + QStringLiteral(":");
        for (int c = 0; c < kChannels; ++c) {
            if (s.positions[c] != kCentre)
                line += QStringLiteral(" %1=%2").arg(c).arg(s.positions[c]);
        }
        out << line;
    }
    return out.join(QStringLiteral("; "));
}

// One position unit a 100 ms on channel 0, 128 up to 136, 900 ms in all.
QList<Write> slowStairs()
{
    QList<Write> writes;
    for (int k = 1; k <= 8; ++k)
        writes.append({100 * k, 0, kCentre + k});
    return writes;
}

// Where a servo stands each millisecond when it is sent `targets`, each
// from its millisecond on (ServoMotion, as the board's servos turn).
QList<double> servoTrack(int fromPosition, const QList<QPair<int, int>> &targets, int lengthMs)
{
    ServoMotion servo(fromPosition);
    QList<double> track{servo.position()};
    qsizetype next = 0;
    for (int ms = 0; ms < lengthMs; ++ms) {
        while (next < targets.size() && targets[next].first <= ms)
            servo.setTarget(targets[next++].second);
        servo.advanceMs(1);
        track << servo.position();
    }
    return track;
}

// Random moves over `lengthMs` on every `spacing`-th of the first four
// such channels: mostly small ones, as a hand drags, now and then a jump.
QList<Write> handMoves(QRandomGenerator &random, int lengthMs, int spacing)
{
    QList<Write> writes;
    std::array<int, kChannels> at;
    at.fill(kCentre);
    for (int ms = 0; ms < lengthMs; ms += 1 + random.bounded(15)) {
        const int channel = random.bounded(4) * spacing;
        const int by = random.bounded(20) == 0 ? random.bounded(-80, 81) : random.bounded(-3, 4);
        at[channel] = std::clamp(at[channel] + by, 1, 255);
        writes.append({ms, channel, at[channel]});
    }
    return writes;
}

// Where channel `c`'s servo stands each millisecond of `playMs` playing the
// recording with each write at its nearest 20-ms boundary.
QList<double> recordedTrack(const RecordedPath &recorded, int c, int playMs)
{
    QList<QPair<int, int>> fromRecording;
    for (const RecordedWrite &w : recorded.writes) {
        if (w.channel != c)
            continue;
        const qint64 ms = (w.timeNs - recorded.startNs) / kMs;
        fromRecording.append({std::min(int((ms + 10) / 20) * 20, playMs - 20), w.position});
    }
    return servoTrack(kCentre, fromRecording, playMs);
}

// The board's line at 9600 baud 8N2 with `channels` channels, steps
// allowed `lateMs` late.
ReplayLine boardLine(int channels, int lateMs)
{
    ReplayLine line;
    line.byteNs = kByteNs;
    line.channels = channels;
    line.latenessNs = lateMs * kMs;
    return line;
}

} // namespace

class TestPathReduction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handWorkedPaths_data()
    {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("steps");

        QTest::newRow("nothing moves") << 100 << QList<Write>{} << 1.0 << "100:";
        // The jump at 40 ms: the servo turns 72 units in 90 ms, and the second
        // step's servo turns with it.
        QTest::newRow("one jump, held")
            << 200 << QList<Write>{{40, 0, 200}} << 1.0 << "40:; 160: 0=200";
        // 55 ms is nearer to the boundary at 60 ms than to the one at 40 ms.
        QTest::newRow("a jump between boundaries")
            << 200 << QList<Write>{{55, 0, 200}} << 1.0 << "60:; 140: 0=200";
        QTest::newRow("several writes at one boundary")
            << 100 << QList<Write>{{38, 2, 10}, {41, 2, 250}, {45, 2, 60}} << 1.0
            << "40:; 60: 2=60";
        // Channel 3 goes at 100 ms: the second step ends there for it.
        QTest::newRow("two channels, two moments")
            << 300 << QList<Write>{{40, 0, 200}, {100, 3, 60}} << 1.0
            << "40:; 60: 0=200; 200: 0=200 3=60";
        // Each step covers four units of the stairs, in its middle: the
        // first holds 130 until the stairs reach 133 at 500 ms.
        QTest::newRow("slow stairs at 1 degree")
            << 900 << slowStairs() << 1.0 << "500: 0=130; 400: 0=134";
        QTest::newRow("slow stairs at 2 degrees") << 900 << slowStairs() << 2.0 << "900: 0=132";
        QTest::newRow("slow stairs exactly")
            << 900 << slowStairs() << 0.0
            << "100:; 100: 0=129; 100: 0=130; 100: 0=131; 100: 0=132; 100: 0=133; 100: 0=134; "
               "100: 0=135; 100: 0=136";
        // A step lasts 32760 ms at most.
        QTest::newRow("a long hold") << 40000 << QList<Write>{} << 1.0 << "32760:; 7240:";
        // A recording that is not a whole number of units ends on the next.
        QTest::newRow("partial unit") << 61 << QList<Write>{{0, 11, 129}} << 1.0 << "80: 11=129";
    }

    void handWorkedPaths()
    {
        QFETCH(int, lengthMs);
        QFETCH(QList<Write>, writes);
        QFETCH(double, tolerance);
        QFETCH(QString, steps);

        const ReferenceMotion reference(test::handPath(lengthMs, writes));
        const Reduction result = PathReduction::reduce(reference, tolerance);
        QCOMPARE(describe(result.steps), steps);
        QVERIFY(result.largestDeviation <= tolerance);
        QCOMPARE(result.largestDeviation, PathReduction::deviation(reference, result.steps));
    }

    // The same kind of paths on the board's line, steps allowed 2 ms late
    // (the servo turns 0.8 units a millisecond).
    void handWorkedPathsOnTheLine_data()
    {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<double>("deviation");

        // The step reaches the servo up to 2 ms late: it lags the jump by
        // 1.6 units (0.8 degrees) at worst.
        QTest::newRow("one jump, held")
            << 200 << QList<Write>{{40, 0, 200}} << 1.0 << 3 << "40:; 160: 0=200" << 0.8;
        // Channel 11 is held to the recording as late as its place in the
        // message makes it (24 bytes), so it fares as channel 0 does.
        QTest::newRow("one jump on channel 11 of twelve")
            << 200 << QList<Write>{{40, 11, 200}} << 1.0 << 12 << "40:; 160: 11=200" << 0.8;
        // 6 units at half a degree: the hold leads by one unit, so that
        // the late servo is 0.6 units behind, the early one 1 ahead.
        QTest::newRow("a small jump at half a degree")
            << 200 << QList<Write>{{40, 0, 134}} << 0.5 << 3 << "40: 0=129; 160: 0=134" << 0.5;
        // 0.2 degrees cannot be kept with 2 ms to spare: the unit before the
        // jump leads by one, which strays least (1 unit ahead at 41 ms).
        QTest::newRow("a jump beyond the tolerance")
            << 200 << QList<Write>{{40, 0, 200}} << 0.2 << 3 << "20:; 20: 0=129; 160: 0=200" << 0.5;
        // The first step ends a unit earlier than without the line: held on,
        // it would be late for the stairs' step at 500 ms.
        QTest::newRow("slow stairs at 1 degree")
            << 900 << slowStairs() << 1.0 << 3 << "480: 0=130; 420: 0=134" << 1.0;
        // Eight channels (18.3 ms a message) fit a 20-ms step ...
        QTest::newRow("two jumps a unit apart, eight channels")
            << 200 << QList<Write>{{40, 0, 200}, {60, 1, 60}} << 1.0 << 8
            << "40:; 20: 0=200; 140: 0=200 1=60" << 0.8;
        // ... twelve (27.5 ms) do not: the second message waits 7.5 ms for
        // the first, so channel 1 leads by 4 units and strays by as much on
        // either side.
        QTest::newRow("two jumps a unit apart, twelve channels")
            << 200 << QList<Write>{{40, 0, 200}, {60, 1, 60}} << 1.0 << 12
            << "40:; 20: 0=200 1=124; 140: 0=200 1=60" << 2.0;
    }

    void handWorkedPathsOnTheLine()
    {
        QFETCH(int, lengthMs);
        QFETCH(QList<Write>, writes);
        QFETCH(double, tolerance);
        QFETCH(int, channels);
        QFETCH(QString, steps);
        QFETCH(double, deviation);

        RecordedPath recorded = test::handPath(lengthMs, writes);
        recorded.line = boardLine(channels, 2);
        const ReferenceMotion reference(recorded);
        const Reduction result = PathReduction::reduce(reference, tolerance);
        QCOMPARE(describe(result.steps), steps);
        QCOMPARE(result.largestDeviation, deviation);
        QCOMPARE(result.largestDeviation, PathReduction::deviation(reference, result.steps));
    }

    // Random moves of several channels: the steps, played on ServoMotion from
    // the recording's start, stay within the tolerance of the recording
    // played on ServoMotion with each write at its nearest 20-ms boundary;
    // they last as long as the recording and each is a valid step.
    void stepsStayWithinTheTolerance_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("tolerance");
        for (quint32 seed = 1; seed <= 6; ++seed) {
            for (const double tolerance : {0.0, 0.5, 1.0, 3.0}) {
                QTest::addRow("seed %u at %g degrees", seed, tolerance) << seed << tolerance;
            }
        }
    }

    void stepsStayWithinTheTolerance()
    {
        QFETCH(quint32, seed);
        QFETCH(double, tolerance);
        QRandomGenerator random(seed);

        const int lengthMs = 2000 + random.bounded(3000);
        const RecordedPath recorded =
            test::handPath(lengthMs, handMoves(random, lengthMs, 3)); // 0, 3, 6, 9
        const Reduction result = PathReduction::reduce(recorded, tolerance);

        int total = 0;
        for (const ReducedStep &s : result.steps) {
            QVERIFY(s.units >= 1 && s.units <= kMaxStepUnits);
            total += s.units;
        }
        QCOMPARE(total, (lengthMs + 19) / 20);
        QVERIFY(result.steps.size() < std::size_t(total)); // it does reduce

        const int playMs = total * 20;
        double worst = 0;
        for (int c = 0; c < kChannels; ++c) {
            QList<QPair<int, int>> fromSteps;
            int startMs = 0;
            for (const ReducedStep &s : result.steps) {
                fromSteps.append({startMs, s.positions[c]});
                startMs += s.durationMs();
            }
            const QList<double> wanted = recordedTrack(recorded, c, playMs);
            const QList<double> played = servoTrack(kCentre, fromSteps, playMs);
            for (int ms = 0; ms <= playMs; ++ms)
                worst = std::max(worst, std::abs(played[ms] - wanted[ms]) * kDegreesPerUnit);
        }
        QVERIFY2(worst <= tolerance + 1e-9, qPrintable(QString::number(worst)));
        QCOMPARE(result.largestDeviation, worst);
    }

    // Random moves on an eight-channel board's line, steps allowed 2 ms
    // late: the steps, replayed through a model of the line (each step's
    // message leaving at its time or up to 2 ms later, after the one before,
    // each channel's position taken at the moment it arrives, its place in
    // the message taken off), never stray further from the recording than
    // the reduction says, whatever the lateness of each step; at 1 degree and
    // more that is within the tolerance. The servo turns 0.8 degrees in 2 ms,
    // so even the jumps can be followed there.
    void stepsOnTheLineStayWithinTheTolerance_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("tolerance");
        for (quint32 seed = 1; seed <= 5; ++seed) {
            for (const double tolerance : {0.5, 1.0, 3.0})
                QTest::addRow("seed %u at %g degrees", seed, tolerance) << seed << tolerance;
        }
    }

    void stepsOnTheLineStayWithinTheTolerance()
    {
        QFETCH(quint32, seed);
        QFETCH(double, tolerance);
        QRandomGenerator random(seed);

        const int lengthMs = 2000 + random.bounded(2000);
        RecordedPath recorded =
            test::handPath(lengthMs, handMoves(random, lengthMs, 2)); // 0, 2, 4, 6
        const int lateMs = 2;
        recorded.line = boardLine(8, lateMs);
        const Reduction result = PathReduction::reduce(recorded, tolerance);
        if (tolerance >= 1.0)
            QVERIFY2(result.largestDeviation <= tolerance,
                     qPrintable(QString::number(result.largestDeviation)));

        const int playMs = (lengthMs + 19) / 20 * 20;
        const double messageMs = 2 * 8 * double(kByteNs) / 1e6;
        // How late each step leaves: on time, all late, by turns, at random.
        const std::function<double(int)> lateness[] = {
            [](int) { return 0.0; },
            [&](int) { return double(lateMs); },
            [&](int k) { return k % 2 == 0 ? 0.0 : double(lateMs); },
            [&](int) { return random.bounded(double(lateMs)); },
        };
        for (const auto &late : lateness) {
            // When each step's message leaves (in ms of the recording).
            QList<double> leaves;
            double lineFree = 0;
            int dueMs = 0;
            for (std::size_t k = 0; k < result.steps.size(); ++k) {
                leaves << std::max(dueMs + late(int(k)), lineFree);
                lineFree = leaves.last() + messageMs;
                dueMs += result.steps[k].durationMs();
            }
            double worst = 0;
            for (int c = 0; c < 8; ++c) {
                const QList<double> wanted = recordedTrack(recorded, c, playMs);
                ServoMotion servo(kCentre);
                double servoMs = 0;
                qsizetype next = 0;
                for (int ms = 0; ms <= playMs; ++ms) {
                    while (next < leaves.size() && leaves[next] <= ms) {
                        servo.advance((leaves[next] - servoMs) / 1000);
                        servoMs = leaves[next];
                        servo.setTarget(result.steps[std::size_t(next++)].positions[c]);
                    }
                    servo.advance((ms - servoMs) / 1000);
                    servoMs = ms;
                    worst =
                        std::max(worst, std::abs(servo.position() - wanted[ms]) * kDegreesPerUnit);
                }
            }
            // A tick of ServoMotion is far below a thousandth of a degree.
            QVERIFY2(worst <= result.largestDeviation + 1e-3,
                     qPrintable(QStringLiteral("%1 > %2").arg(worst).arg(result.largestDeviation)));
        }
    }

    // A looser tolerance never needs more steps.
    void looserNeedsNoMore()
    {
        QRandomGenerator random(99);
        QList<Write> writes;
        int at = kCentre;
        for (int ms = 0; ms < 3000; ms += 5) {
            at = std::clamp(at + random.bounded(-2, 3), 1, 255);
            writes.append({ms, 1, at});
        }
        const ReferenceMotion reference(test::handPath(3000, writes));
        std::size_t before = std::size_t(-1);
        for (const double tolerance : {0.0, 0.5, 1.0, 2.0, 4.0, 8.0}) {
            const std::size_t steps = PathReduction::reduce(reference, tolerance).steps.size();
            QVERIFY2(steps <= before, qPrintable(QString::number(tolerance)));
            before = steps;
        }
    }

    void tightestFitting_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<double>("fitting"); // -1: none
        QTest::newRow("room for all") << 9 << 0.0;
        QTest::newRow("room for two") << 2 << 1.0;
        QTest::newRow("room for one") << 1 << 2.0;
        QTest::newRow("no room") << 0 << -1.0;
    }

    void tightestFitting()
    {
        QFETCH(int, room);
        QFETCH(double, fitting);
        const ReferenceMotion reference(test::handPath(900, slowStairs()));
        const std::optional<double> found = PathReduction::tightestFitting(reference, room);
        QCOMPARE(found.value_or(-1.0), fitting);
    }

    // A recording longer than the room's longest steps fits at no tolerance.
    void tooLongAtAnyTolerance()
    {
        const ReferenceMotion reference(test::handPath(70'000, {}));
        QCOMPARE(PathReduction::reduce(reference, 1.0).steps.size(), std::size_t(3));
        QVERIFY(!PathReduction::tightestFitting(reference, 2).has_value());
    }

    void refusal_data()
    {
        QTest::addColumn<double>("fitting"); // -1: none
        QTest::addColumn<QString>("message");
        QTest::newRow("a looser tolerance fits")
            << 1.5
            << "The recording needs 9 steps at a tolerance of 0.5 °, but only 2 more fit in the "
               "sequence and the flash. A tolerance of 1.5 ° would fit.";
        QTest::newRow("nothing fits")
            << -1.0
            << "The recording needs 9 steps at a tolerance of 0.5 °, but only 2 more fit in the "
               "sequence and the flash. It is too long for them at any tolerance.";
    }

    void refusal()
    {
        QFETCH(double, fitting);
        QFETCH(QString, message);
        const std::optional<double> tolerance =
            fitting < 0 ? std::nullopt : std::optional<double>(fitting);
        QCOMPARE(PathReduction::refusal(9, 0.5, 2, tolerance), message);
    }
};

QTEST_GUILESS_MAIN(TestPathReduction)
#include "tst_pathreduction.moc"
