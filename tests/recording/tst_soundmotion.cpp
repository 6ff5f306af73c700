// Steps that follow the loudness of a sound: the opening each kind of sound
// gives (clicks, noise, silence, clipping, a sound shorter than a step), the
// other channels kept at every edge, moves sent early enough for the horn to
// be open when a syllable starts (and not without the lead), and the
// tolerance that fits the board's room.

#include "recording/SoundMotion.h"
#include "support/BeatSounds.h"
#include "support/SpeechSounds.h"
#include "timeline/TimelineModel.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace seq;
using namespace seq::test;

Q_DECLARE_METATYPE(seq::audio::DecodedAudio)

namespace {

constexpr int kClosed = kCentre;    // 0 degrees
constexpr int kOpen = kCentre + 60; // 30 degrees

audio::DecodedAudio tone(qint64 lengthMs, qint64 fromMs, qint64 toMs, double amplitude)
{
    std::vector<float> samples(std::size_t(lengthMs * audio::kDecodeRate / 1000));
    for (std::size_t f = 0; f < samples.size(); ++f) {
        const qint64 ms = qint64(f) * 1000 / audio::kDecodeRate;
        if (ms >= fromMs && ms < toMs)
            samples[f] = float(std::clamp(amplitude * std::sin(2.0 * 3.14159265358979 * 1000.0 *
                                                               double(f) / audio::kDecodeRate),
                                          -1.0, 1.0));
    }
    return audio::DecodedAudio::fromSamples(samples);
}

audio::DecodedAudio clicks(qint64 lengthMs, const QList<qint64> &at)
{
    std::vector<float> samples(std::size_t(lengthMs * audio::kDecodeRate / 1000));
    for (qint64 ms : at) {
        const std::size_t first = std::size_t(ms * audio::kDecodeRate / 1000);
        for (std::size_t f = first; f < first + 441 && f < samples.size(); ++f)
            samples[f] = float(0.8 * std::sin(2.0 * 3.14159265358979 * 1000.0 * double(f - first) /
                                              audio::kDecodeRate));
    }
    return audio::DecodedAudio::fromSamples(samples);
}

// Three steps with every other channel at a pose of its own.
Steps poses()
{
    Steps steps;
    const int durations[] = {400, 600, 1000};
    for (int k = 0; k < 3; ++k) {
        Step step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[std::size_t(c)] = std::uint8_t(60 + 10 * c + 7 * k);
        step.durationMs = durations[k];
        steps << step;
    }
    return steps;
}

// The commanded positions of `steps` at `ms`.
std::array<std::uint8_t, kChannels> poseAt(const Steps &steps, qint64 ms)
{
    qint64 start = 0;
    for (const Step &step : steps) {
        if (ms < start + step.durationMs)
            return step.positions;
        start += step.durationMs;
    }
    return steps.back().positions;
}

double openingOfPosition(double position)
{
    return (position - kClosed) / double(kOpen - kClosed);
}

TimelineModel modelOf(const Steps &steps, double speed)
{
    TimelineSequence sequence = TimelineSequence::fromSteps(
        steps, [](int) { return false; }, Configuration());
    sequence.servoSpeed = speed;
    return TimelineModel(sequence);
}

} // namespace

class TestSoundMotion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theOpeningFollowsTheSound_data()
    {
        QTest::addColumn<audio::DecodedAudio>("sound");
        QTest::addColumn<QList<qint64>>("openAt");
        QTest::addColumn<QList<qint64>>("closedAt");
        QTest::addColumn<int>("mostMoves");

        QTest::newRow("clicks") << clicks(1700, {300, 800, 1300}) << QList<qint64>{305, 805, 1305}
                                << QList<qint64>{100, 550, 1050, 1550} << 30;
        QTest::newRow("noise") << whiteNoise(1800, 7) << QList<qint64>{100, 600, 1100, 1700}
                               << QList<qint64>{} << 20;
        QTest::newRow("silence") << tone(1500, 0, 0, 0.0) << QList<qint64>{}
                                 << QList<qint64>{0, 700, 1490} << 1;
        // Four times full scale, clipped to a square-like wave.
        QTest::newRow("clipping") << tone(1500, 400, 1000, 4.0) << QList<qint64>{410, 700, 990}
                                  << QList<qint64>{200, 1200} << 12;
        QTest::newRow("shorter than a step")
            << tone(12, 0, 12, 0.5) << QList<qint64>{0} << QList<qint64>{} << 1;
    }
    void theOpeningFollowsTheSound()
    {
        QFETCH(audio::DecodedAudio, sound);
        QFETCH(QList<qint64>, openAt);
        QFETCH(QList<qint64>, closedAt);
        QFETCH(int, mostMoves);

        SoundMotionShape shape;
        shape.channel = 3;
        shape.closed = kClosed;
        shape.open = kOpen;
        SoundMotionPart part;
        part.audio = &sound;
        part.fromMs = 0;
        part.toMs = sound.durationMs();
        const SoundMotion motion(part, shape);

        // What each 20-ms unit wants: open where the sound is loud, closed
        // where it is quiet, never past either angle.
        const std::vector<int> &wanted = motion.wanted();
        QCOMPARE(qsizetype(wanted.size()), (part.toMs + 19) / 20);
        for (qint64 ms : openAt)
            QVERIFY2(openingOfPosition(wanted[std::size_t(ms / 20)]) >= 0.8,
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(wanted[ms / 20])));
        for (qint64 ms : closedAt)
            QVERIFY2(openingOfPosition(wanted[std::size_t(ms / 20)]) <= 0.1,
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(wanted[ms / 20])));
        for (int position : wanted)
            QVERIFY(position >= kClosed && position <= kOpen);

        // The steps: whole units filling the part (the sequence's three steps
        // cut where it ends), the other channels as the sequence had them at
        // every edge, the channel within its angles.
        const Steps before = poses();
        const Steps after = motion.applied(before);
        const std::vector<ChannelMove> moves = motion.moves(shape.toleranceDegrees, kClosed);
        QVERIFY2(int(moves.size()) <= mostMoves, qPrintable(QString::number(moves.size())));
        qint64 at = 0;
        for (const Step &step : after) {
            QVERIFY(step.durationMs > 0);
            const auto pose = poseAt(before, at);
            for (int c = 0; c < kChannels; ++c) {
                if (c != shape.channel)
                    QCOMPARE(step.positions[std::size_t(c)], pose[std::size_t(c)]);
            }
            if (at < part.toMs) {
                QCOMPARE(step.durationMs % 20, 0);
                QVERIFY(step.positions[3] >= kClosed && step.positions[3] <= kOpen);
            } else {
                QCOMPARE(step.positions[3], pose[3]); // past the part: as it was
            }
            at += step.durationMs;
        }
        QCOMPARE(at, std::max<qint64>(2000, (part.toMs + 19) / 20 * 20));
    }

    void theHornIsOpenWhenTheSyllableStarts_data()
    {
        QTest::addColumn<bool>("speech"); // else six syllables 320 .. 460 ms apart
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("lead");
        QTest::addColumn<bool>("onTime");

        QTest::newRow("default speed, led") << false << 0.15 << 3 << true << true;
        QTest::newRow("slow servo, last channel, led") << false << 0.30 << 11 << true << true;
        QTest::newRow("fast servo, first channel, led") << false << 0.08 << 0 << true << true;
        // Gaps from 210 ms: an opening sent early cuts the closing before it short.
        QTest::newRow("speech, led") << true << 0.15 << 3 << true << true;
        QTest::newRow("default speed, sent when wanted") << false << 0.15 << 3 << false << false;
        QTest::newRow("slow servo, sent when wanted") << false << 0.30 << 11 << false << false;
        QTest::newRow("speech, sent when wanted") << true << 0.15 << 3 << false << false;
    }
    void theHornIsOpenWhenTheSyllableStarts()
    {
        QFETCH(bool, speech);
        QFETCH(double, speed);
        QFETCH(int, channel);
        QFETCH(bool, lead);
        QFETCH(bool, onTime);

        const Syllables sound = speech
                                    ? test::speech(30000, 100)
                                    : syllables(3700, {400, 900, 1460, 2000, 2620, 3100}, 160, 11);
        const QList<qint64> &starts = sound.startsMs;
        SoundMotionShape shape;
        shape.channel = channel;
        shape.closed = kClosed;
        shape.open = kOpen;
        shape.lead = lead;
        SoundMotionPart part;
        part.audio = &sound.audio;
        part.fromMs = 0;
        part.toMs = sound.audio.durationMs();
        part.speed = ServoSpeed(speed);
        const Steps steps = SoundMotion(part, shape).applied({});

        // The horn as the timeline predicts it, each position reaching the
        // board 2c + 2 bytes after its step's edge.
        const TimelineModel model = modelOf(steps, speed);
        const double lateMs = double((2 * channel + 2) * kBoardLineByteNs) / 1e6;
        const auto opening = [&](double ms) {
            return openingOfPosition(model.hornPositionAt(channel, ms - lateMs));
        };
        double worstOpen = 1;
        double worstClosed = 0;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            worstOpen = std::min(worstOpen, opening(double(starts[i] + 20)));
            // Closed in the middle of a gap long enough to close and open
            // again in (release, travel both ways).
            const qint64 end = starts[i] + sound.burstMs;
            if (i + 1 < starts.size() && starts[i + 1] - end >= 300)
                worstClosed = std::max(worstClosed, opening((end + starts[i + 1]) / 2.0));
        }
        qInfo("%s: open %.0f %% 20 ms after a syllable starts at worst, %.0f %% in a gap",
              QTest::currentDataTag(), 100 * worstOpen, 100 * worstClosed);
        QCOMPARE(worstOpen >= 0.8 && worstClosed <= 0.1, onTime);
    }

    void aToleranceThatFitsIsFound()
    {
        // A minute of speech at a tight tolerance needs more steps than a
        // sequence holds.
        const Syllables sound = speech(60000, 5);
        SoundMotionShape shape;
        shape.channel = 2;
        shape.closed = kClosed;
        shape.open = kOpen;
        shape.toleranceDegrees = 0.5;
        SoundMotionPart part;
        part.audio = &sound.audio;
        part.toMs = sound.audio.durationMs();
        const SoundMotion motion(part, shape);
        const int room = sequenceRoom({}, 0);
        QCOMPARE(room, kSteps);
        const int needed = int(motion.applied({}).size());
        QVERIFY2(needed > room, qPrintable(QString::number(needed)));
        const std::optional<double> fitting = motion.tightestFitting({}, room);
        QVERIFY(fitting);
        QVERIFY(*fitting > shape.toleranceDegrees);
        QVERIFY(motion.applied({}, *fitting).size() <= room);
        QVERIFY(motion.applied({}, *fitting - 0.1).size() > room);
        QCOMPARE(SoundMotion::refusal(needed, 0.5, room, fitting),
                 QStringLiteral("The motion needs %1 steps at a tolerance of 0.5 °, but only 256 "
                                "fit in the sequence and the flash. A tolerance of %2 ° would "
                                "fit.")
                     .arg(needed)
                     .arg(*fitting));
        // The flash's room: fifteen other sequences of 100 steps leave 218.
        std::array<std::int16_t, kSequences> counts{};
        counts.fill(100);
        QCOMPARE(sequenceRoom(counts, 4), kFlashCapacity / kBytesPerStep - 1500);
    }
};

QTEST_GUILESS_MAIN(TestSoundMotion)
#include "tst_soundmotion.moc"
