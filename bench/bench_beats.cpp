// "Detect Beats": the onset analysis of a 5-minute sound (a generated drum
// pattern at the decode rate, made in memory), timed per run; then how well
// it finds the onsets at the default sensitivity over many generated
// sounds (jittered clicks in noise at 10 dB SNR, drum patterns at several
// tempos): the share of onsets found within 10 ms and of markers false.
//
//   bench_beats [--runs N] [--minutes N] [--sounds N]

#include "BenchSupport.h"

#include "audio/OnsetDetection.h"
#include "support/BeatSounds.h"

#include <QCoreApplication>

using namespace seq;
using namespace seq::bench;

// Times the analysis on one long pattern first, then scores its accuracy over many short ones.
// Goals are only printed beside the figures: missing one does not change the exit code.
int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 10);
    const int minutes = countOption(arguments, QStringLiteral("--minutes"), 5);
    const int sounds = countOption(arguments, QStringLiteral("--sounds"), 10);

    // The pattern is generated once, outside the timed loop, so making the sound does not count
    // towards the analysis.
    const test::BeatSound long_ = test::drumPattern(qint64(minutes) * 60 * 1000, 1);
    heading(QStringLiteral("Onset analysis of a %1-minute 44.1-kHz drum pattern, %2 runs")
                .arg(minutes)
                .arg(runs));
    QList<double> analysis;
    QList<double> picking;
    qsizetype onsets = 0;
    for (int r = 0; r < runs; ++r) {
        // Three clock readings split a run in two: building the analysis, then picking onsets from
        // it. The second part is what a change of sensitivity costs, since the analysis is reused.
        const qint64 t0 = nowNs();
        const audio::OnsetAnalysis found(long_.audio);
        const qint64 t1 = nowNs();
        // Overwritten in each run, so the note below gives the last run's count.
        onsets = found.onsetsAt(audio::OnsetAnalysis::kDefaultSensitivity).size();
        const qint64 t2 = nowNs();
        analysis << double(t1 - t0) / 1e6;
        picking << double(t2 - t1) / 1e6;
    }
    report(QStringLiteral("analysis (every frame's spectrum, the flux, the peaks, the tempo)"),
           analysis, QStringLiteral("ms"), QStringLiteral("< 1000 ms"));
    report(QStringLiteral("the onsets at one sensitivity (a move of the slider)"), picking,
           QStringLiteral("ms"), QStringLiteral("< 16 ms"));
    note(QStringLiteral("%1 onsets in the pattern, %2 found")
             .arg(long_.onsetsMs.size())
             .arg(onsets));

    heading(QStringLiteral("Accuracy at the default sensitivity, %1 sounds of 60 s each kind")
                .arg(sounds));
    struct Kind {
        const char *name;
        std::function<test::BeatSound(quint32)> make;
    };
    // Each entry turns a seed into a 60-second sound. The last one also derives the tempo from it:
    // seed 100 leaves 1 when divided by 11, giving 97 BPM, and seed 109 leaves 10, giving 160. The
    // default ten sounds thus cover 97 to 160 BPM; 90 needs an eleventh, seed 110.
    const Kind kinds[] = {
        {"clicks, jittered 250..550 ms apart, noise at 10 dB SNR",
         [](quint32 seed) { return test::jitteredClicks(60000, seed); }},
        {"drums at 120 BPM", [](quint32 seed) { return test::drumPattern(60000, seed); }},
        {"drums at 90..160 BPM",
         [](quint32 seed) { return test::drumPattern(60000, seed, 90.0 + 7.0 * (seed % 11)); }},
    };
    for (const Kind &kind : kinds) {
        QList<double> recall;
        QList<double> falseShare;
        // Medians at the other sensitivities, for the slider's range.
        QList<QList<double>> recallAt(5);
        // The outer index is the sensitivity step, the inner list has one value per sound.
        QList<QList<double>> falseAt(5);
        qsizetype truth = 0;
        for (int s = 0; s < sounds; ++s) {
            // Seeds start at 100 for every kind, so a sound keeps its seed however many are asked
            // for.
            const test::BeatSound sound = kind.make(quint32(100 + s));
            const audio::OnsetAnalysis found(sound.audio);
            const test::OnsetScore score = test::scoreOnsets(
                sound.onsetsMs, found.onsetsAt(audio::OnsetAnalysis::kDefaultSensitivity));
            recall << 100.0 * score.recall();
            falseShare << 100.0 * score.falseShare();
            truth += score.truth;
            // Sensitivities 0, 25, 50, 75 and 100 are all picked from the one analysis, so the
            // sweep adds no further analysis of the sound.
            for (int i = 0; i < 5; ++i) {
                const test::OnsetScore at =
                    test::scoreOnsets(sound.onsetsMs, found.onsetsAt(i * 25));
                recallAt[i] << 100.0 * at.recall();
                falseAt[i] << 100.0 * at.falseShare();
            }
        }
        note(QStringLiteral("%1: %2 onsets in all").arg(QLatin1String(kind.name)).arg(truth));
        // Here a "run" in the printed line is one sound: the median and spread are taken over
        // sounds, each weighing the same however many onsets it has.
        report(QStringLiteral("  onsets found within 10 ms"), recall, QStringLiteral("%"),
               QStringLiteral(">= 95 %"));
        report(QStringLiteral("  markers false"), falseShare, QStringLiteral("%"),
               QStringLiteral("<= 5 %"));
        QStringList sweep;
        // Medians again, so that one badly scored sound does not pull a step's figure; a step
        // reads like "50: 97.5 % found, 1.2 % false".
        for (int i = 0; i < 5; ++i)
            sweep << QStringLiteral("%1: %2 % found, %3 % false")
                         .arg(i * 25)
                         .arg(median(recallAt[i]), 0, 'f', 1)
                         .arg(median(falseAt[i]), 0, 'f', 1);
        note(QStringLiteral("  medians by sensitivity: ") + sweep.join(QStringLiteral("; ")));
    }
    return 0;
}
