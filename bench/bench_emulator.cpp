// The PC emulator's timing as the board sees it: the receive timestamps of
// the virtual board for each step the emulator writes, 4 channels shown, on
// the real main window and its timer. 500 steps of 20 ms and 100 steps of
// 100 ms, the board unpaced and paced at 9600 8N2.
//
// Per-step error: the interval between two steps' arrivals minus the step
// time. Drift: how far the run's own period (the least-squares line through
// the arrivals) takes it from the steps' time over the whole run. Worst
// distance from the schedule: the largest distance of an arrival from the
// schedule of the first one.
//
//   bench_emulator [--runs N] [--unpaced-only] [--paced-only]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "board-sim/BoardOptions.h"
#include "data/SequenceData.h"
#include "emulation/HiTimer.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kShown = 4;
constexpr int kMessageBytes = 2 * kShown;

struct Run {
    QList<double> stepErrorMs; // |interval - step time| per step
    QList<double> tickErrorMs; // the same between the timer's ticks
    QList<double> deliveryMs;  // from the end of the tick to the arrival
    double driftMs = 0;        // last arrival against the first one's schedule
    double worstScheduleMs = 0;
    bool ok = false;
};

Run runOnce(int steps, int stepMs, bool paced)
{
    Run run;
    sim::BoardOptions options;
    options.paced = paced;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    Declaration &d = rig.d();
    d.config.ChannelCount = kShown;
    w.ConfigRefresh();
    const int rows = std::min(steps, 250);
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < kChannels; ++c)
            d.store.Sequences[0].position(c, k) = std::uint8_t(1 + (k + c * 20) % 250);
        d.store.Sequences[0].StepTime[k] = std::int16_t(stepMs);
    }
    d.store.StepCount[0] = std::int16_t(rows);
    DataToBuffer(d.store, d.edit, test::stepList(w));
    rig.clearHistory();

    QList<qint64> ticks;
    QObject::connect(&test::Form1Access::timer(w), &HiTimer::tick, &w,
                     [&ticks] { ticks << nowNs(); });
    test::ui(w).CWButtonEmuPC->click();
    const qsizetype wanted = qsizetype(steps) * kMessageBytes;
    const bool arrived =
        waitUntil([&] { return rig.received() >= wanted; }, steps * stepMs + 10'000);
    test::ui(w).CWButtonEmuPC->click();
    if (!arrived)
        return run;

    // Arrival of each step: its last byte.
    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });
    QList<double> arrival;
    for (int k = 0; k < steps; ++k)
        arrival << double(times[(k + 1) * kMessageBytes - 1]) / 1e6;
    for (int k = 1; k < steps; ++k)
        run.stepErrorMs << std::fabs(arrival[k] - arrival[k - 1] - stepMs);
    for (qsizetype k = 1; k < std::min<qsizetype>(ticks.size(), steps); ++k)
        run.tickErrorMs << std::fabs(double(ticks[k] - ticks[k - 1]) / 1e6 - stepMs);
    for (qsizetype k = 0; k < std::min<qsizetype>(ticks.size(), steps); ++k)
        run.deliveryMs << arrival[k] - double(ticks[k]) / 1e6;
    for (int k = 0; k < steps; ++k)
        run.worstScheduleMs =
            std::max(run.worstScheduleMs, std::fabs(arrival[k] - arrival[0] - double(k) * stepMs));
    // Drift: the least-squares line through the arrivals, its period against
    // the step time, over the whole run (single late steps do not count).
    double meanK = 0;
    double meanT = 0;
    for (int k = 0; k < steps; ++k) {
        meanK += k;
        meanT += arrival[k];
    }
    meanK /= steps;
    meanT /= steps;
    double sxy = 0;
    double sxx = 0;
    for (int k = 0; k < steps; ++k) {
        sxy += (k - meanK) * (arrival[k] - meanT);
        sxx += (k - meanK) * (k - meanK);
    }
    run.driftMs = (sxy / sxx - stepMs) * (steps - 1);
    run.ok = true;
    return run;
}

bool measure(int steps, int stepMs, bool paced, int runs)
{
    QList<double> p50, p99, worst, drift, schedule, tickP99, deliveryP99;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(steps, stepMs, paced);
        if (!run.ok) {
            std::fprintf(stderr, "bench_emulator: the run did not complete\n");
            return false;
        }
        p50 << percentile(run.stepErrorMs, 50);
        p99 << percentile(run.stepErrorMs, 99);
        worst << percentile(run.stepErrorMs, 100);
        drift << run.driftMs;
        schedule << run.worstScheduleMs;
        tickP99 << percentile(run.tickErrorMs, 99);
        deliveryP99 << percentile(run.deliveryMs, 99);
    }
    heading(QStringLiteral("PC emulator, %1 steps of %2 ms, 4 channels, board %3")
                .arg(steps)
                .arg(stepMs)
                .arg(paced ? QStringLiteral("paced at 9600 8N2") : QStringLiteral("unpaced")));
    report(QStringLiteral("per-step error p50"), p50, QStringLiteral("ms"), {});
    report(QStringLiteral("per-step error p99"), p99, QStringLiteral("ms"),
           QStringLiteral("<= 1 ms"));
    report(QStringLiteral("per-step error max"), worst, QStringLiteral("ms"), {});
    report(QStringLiteral("drift over the run"), drift, QStringLiteral("ms"),
           QStringLiteral("< 1 ms"));
    report(QStringLiteral("worst distance from the schedule"), schedule, QStringLiteral("ms"), {});
    report(QStringLiteral("the timer's own ticks, per-step error p99"), tickP99,
           QStringLiteral("ms"), {});
    report(QStringLiteral("end of the tick to arrival at the board, p99"), deliveryP99,
           QStringLiteral("ms"), {},
           paced ? QStringLiteral("%1 ms (8 bytes on the line)")
                       .arg(8.0 * double(sim::kByteTimeNs) / 1e6, 0, 'f', 2)
                 : QString());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = runsOption(args, 5);
    bool ok = true;
    for (const bool paced : {false, true}) {
        if (paced && hasOption(args, QStringLiteral("--unpaced-only")))
            continue;
        if (!paced && hasOption(args, QStringLiteral("--paced-only")))
            continue;
        ok = measure(500, 20, paced, runs) && ok;
        ok = measure(100, 100, paced, runs) && ok;
    }
    return ok ? 0 : 1;
}
