// The timeline's model of a full sequence (256 steps, 12 channels): built in
// full, the list of steps too short, and the one-step changes a drag makes.
// Each run times a batch of the same operation and reports the time of one;
// the figures are the median and spread over the runs.
//
//   bench_timeline [--runs N] [--batch N]

#include "BenchSupport.h"

#include "timeline/TimelineModel.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

using namespace seq;
using namespace seq::bench;

namespace {

// Positions all over the range, steps of 20 .. 300 ms: many moves arrive,
// many do not.
TimelineSequence mixedSequence()
{
    TimelineSequence s;
    s.channels = TimelineChannels::from(Configuration());
    for (int k = 0; k < kSteps; ++k) {
        TimelineStep step;
        for (int c = 0; c < kChannels; ++c)
            step.position[c] = std::uint8_t(1 + (k * 97 + c * 31) % 255);
        step.durationMs = 20 * (1 + (k * 7) % 15);
        s.steps.push_back(step);
    }
    return s;
}

// Every channel swings end to end in 20 ms steps around a horn that starts
// on the centre (the last step, 10 ms): no horn ever arrives, every step is
// too short for every channel, and a change at step 0 reaches every later step.
TimelineSequence worstSequence()
{
    TimelineSequence s;
    s.channels = TimelineChannels::from(Configuration());
    for (int k = 0; k < kSteps; ++k) {
        TimelineStep step;
        const bool last = k == kSteps - 1;
        step.position.fill(last ? kCentre : k % 2 ? 255 : 1);
        step.durationMs = last ? 10 : 20;
        s.steps.push_back(step);
    }
    return s;
}

// The time of one call of `operation`, in µs, per run.
QList<double> timeRuns(int runs, int batch, const std::function<void(int)> &operation)
{
    QList<double> perRun;
    for (int r = 0; r < runs; ++r) {
        const qint64 t0 = nowNs();
        for (int i = 0; i < batch; ++i)
            operation(r * batch + i);
        perRun << double(nowNs() - t0) / 1e3 / batch;
    }
    return perRun;
}

// Keeps the optimiser from dropping work whose result is not used.
volatile qint64 g_sink = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 50);
    const int batch = countOption(arguments, QStringLiteral("--batch"), 200);
    const QString goal = QStringLiteral("< 1000 µs");
    const QString unit = QStringLiteral("µs");

    heading(QStringLiteral("Timeline model, 256 steps x 12 channels (%1 runs of %2)")
                .arg(runs)
                .arg(batch));
    note(QStringLiteral("load average before: %1").arg(loadAverage(), 0, 'f', 2));

    // A drag changes the same step or point again and again, each call to a
    // value other than the one before. In the worst case the values keep every
    // horn from arriving, so each change reaches the end of the sequence.
    struct Case {
        QString name;
        TimelineSequence sequence;
        std::function<int(int)> duration;
        std::function<int(int)> position;
    };
    const Case cases[] = {
        {QStringLiteral("mixed steps"), mixedSequence(), [](int i) { return 20 + 20 * (i % 8); },
         [](int i) { return 1 + (i * 37) % 255; }},
        {QStringLiteral("no horn ever arrives"), worstSequence(),
         [](int i) { return 20 + 20 * (i % 2); }, [](int i) { return i % 2 ? 255 : 1; }},
    };
    for (const Case &c : cases) {
        report(QStringLiteral("full build, %1").arg(c.name),
               timeRuns(runs, batch,
                        [&c](int) {
                            const TimelineModel model(c.sequence);
                            g_sink = g_sink + model.totalMs();
                        }),
               unit, goal);

        const TimelineModel built(c.sequence);
        report(QStringLiteral("steps too short as texts (%1 entries), %2")
                   .arg(built.tooShortSteps().size())
                   .arg(c.name),
               timeRuns(runs, batch,
                        [&built](int) { g_sink = g_sink + built.tooShortListing().size(); }),
               unit, {});

        const std::pair<QString, std::function<void(TimelineModel &, int)>> edits[] = {
            {QStringLiteral("duration of step 0"),
             [&c](TimelineModel &m, int i) { m.setDuration(0, c.duration(i)); }},
            {QStringLiteral("duration of step 128"),
             [&c](TimelineModel &m, int i) { m.setDuration(128, c.duration(i)); }},
            {QStringLiteral("position of step 128"),
             [&c](TimelineModel &m, int i) { m.setPosition(128, 3, c.position(i)); }},
            {QStringLiteral("position of the last step"),
             [&c](TimelineModel &m, int i) { m.setPosition(kSteps - 1, 3, c.position(i)); }},
        };
        for (const auto &[what, edit] : edits) {
            TimelineModel model(c.sequence);
            report(QStringLiteral("%1, %2").arg(what, c.name),
                   timeRuns(runs, batch, [&](int i) { edit(model, i); }), unit, goal);
            g_sink = g_sink + model.totalMs();
        }
    }
    note(QStringLiteral("load average after: %1").arg(loadAverage(), 0, 'f', 2));
    return 0;
}
