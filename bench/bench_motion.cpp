// "Motion from Sound": a minute of generated speech (syllables of
// band-limited noise, made in memory) into one channel's steps, timed per
// run; then, over many such minutes, how the predicted horn meets the
// syllables with each move sent early (the lead) and with each sent when the
// sound wants it: the share of syllables at whose start + 20 ms the horn is
// at least 80 % open, and the share of gaps in whose middle it is closed
// (at most 10 % open).
//
//   bench_motion [--runs N] [--sounds N]

#include "BenchSupport.h"

#include "recording/SoundMotion.h"
#include "support/SpeechSounds.h"
#include "timeline/TimelineModel.h"

#include <QCoreApplication>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kClosed = kCentre;
constexpr int kOpen = kCentre + 60;
constexpr int kChannel = 3;

SoundMotionShape jaw(bool lead)
{
    SoundMotionShape shape;
    shape.channel = kChannel;
    shape.closed = kClosed;
    shape.open = kOpen;
    shape.lead = lead;
    return shape;
}

SoundMotionPart wholeOf(const audio::DecodedAudio &audio)
{
    SoundMotionPart part;
    part.audio = &audio;
    part.toMs = wholeUnitsEnd(0, audio.durationMs());
    return part;
}

struct Meeting {
    double open = 0;   // % of syllables open 20 ms after they start
    double closed = 0; // % of gaps closed in their middle
};

Meeting meeting(const test::Syllables &sound, const Steps &steps)
{
    TimelineSequence sequence;
    for (const Step &step : steps)
        sequence.steps.push_back({step.positions, step.durationMs, false});
    const TimelineModel model(sequence);
    const double lateMs = double((2 * kChannel + 2) * kBoardLineByteNs) / 1e6;
    const auto opening = [&](double ms) {
        return (model.hornPositionAt(kChannel, ms - lateMs) - kClosed) / double(kOpen - kClosed);
    };
    int open = 0;
    int closed = 0;
    const qsizetype n = sound.startsMs.size();
    for (qsizetype i = 0; i < n; ++i) {
        open += opening(double(sound.startsMs[i] + 20)) >= 0.8 ? 1 : 0;
        if (i + 1 < n)
            closed +=
                opening((sound.startsMs[i] + sound.burstMs + sound.startsMs[i + 1]) / 2.0) <= 0.1
                    ? 1
                    : 0;
    }
    return {100.0 * open / double(n), 100.0 * closed / double(std::max<qsizetype>(n - 1, 1))};
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 10);
    const int sounds = countOption(arguments, QStringLiteral("--sounds"), 10);

    const test::Syllables minute = test::speech(60000, 1);
    heading(QStringLiteral("60 s of 44.1-kHz speech into one channel's steps, %1 runs").arg(runs));
    QList<double> measuring;
    QList<double> making;
    QList<double> total;
    qsizetype made = 0;
    for (int r = 0; r < runs; ++r) {
        const qint64 t0 = nowNs();
        const SoundMotion motion(wholeOf(minute.audio), jaw(true));
        const qint64 t1 = nowNs();
        made = motion.applied({}).size();
        const qint64 t2 = nowNs();
        measuring << double(t1 - t0) / 1e6;
        making << double(t2 - t1) / 1e6;
        total << double(t2 - t0) / 1e6;
    }
    report(QStringLiteral("the band's loudness and the opening"), measuring, QStringLiteral("ms"),
           QString());
    report(QStringLiteral("the reduction, the lead and the steps"), making, QStringLiteral("ms"),
           QString());
    report(QStringLiteral("in all"), total, QStringLiteral("ms"), QStringLiteral("< 200 ms"));
    note(QStringLiteral("%1 syllables, %2 steps at 2 degrees")
             .arg(minute.startsMs.size())
             .arg(made));

    heading(QStringLiteral("The horn at the syllables, %1 minutes of speech, default speed, "
                           "channel %2")
                .arg(sounds)
                .arg(kChannel));
    for (const bool lead : {true, false}) {
        QList<double> open;
        QList<double> closed;
        for (int s = 0; s < sounds; ++s) {
            const test::Syllables sound = test::speech(60000, quint32(100 + s));
            const Meeting m =
                meeting(sound, SoundMotion(wholeOf(sound.audio), jaw(lead)).applied({}));
            open << m.open;
            closed << m.closed;
        }
        note(lead ? QStringLiteral("each move sent early by its travel and its bytes")
                  : QStringLiteral("each move sent when the sound wants it"));
        report(QStringLiteral("  syllables >= 80 % open 20 ms after they start"), open,
               QStringLiteral("%"), lead ? QStringLiteral("100 %") : QString());
        report(QStringLiteral("  gaps closed in their middle"), closed, QStringLiteral("%"),
               lead ? QStringLiteral("100 %") : QString());
    }
    return 0;
}
