// The PC emulator's timing on the real main window and its timer, 4
// channels shown: 500 steps of 20 ms and 100 steps of 100 ms, the virtual
// board unpaced and paced at 9600 8N2.
//
// Each step k is due at the first tick's due time plus k step times: the
// schedule. Two figures are kept apart:
//
// - from the schedule to the start of the write: when the serial port's
//   write of step k began, against its place in the schedule. This is the
//   program's own error (the timer's wake-up and the handler up to its write).
// - from the start of the write to the arrival at the board: the board's
//   receive timestamp of the step's last byte. Unpaced this is the delivery
//   through the pseudo-terminal, which a real serial port replaces with its
//   own; paced it includes the 8 bytes' time on the line.
//
// Besides: the arrival's own distance from the schedule, the drift (the
// run's own period, the least-squares line through the arrivals, against the
// step time over the whole run) and how long the tick's handler goes on after
// its write.
//
//   bench_emulator [--runs N] [--unpaced-only] [--paced-only]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"
#include "support/WriteLog.h"

#include "board-sim/BoardOptions.h"
#include "data/SequenceData.h"
#include "emulation/HiTimer.h"
#include "link/MsComm.h"

#include <QApplication>

#include <cmath>
#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kShown = 4;
constexpr int kMessageBytes = 2 * kShown;

struct Run {
    QList<double> writeMs;      // schedule to the start of the write
    QList<double> deliveryMs;   // start of the write to the arrival at the board
    QList<double> arrivalMs;    // schedule to the arrival at the board
    QList<double> afterWriteMs; // the end of the handler after the write (< 0: before)
    double driftMs = 0;
    bool ok = false;
};

// The least-squares period of `arrival` (ms) against `stepMs`, over the run.
double drift(const QList<double> &arrival, int stepMs)
{
    const auto n = double(arrival.size());
    double meanK = 0;
    double meanT = 0;
    for (qsizetype k = 0; k < arrival.size(); ++k) {
        meanK += double(k);
        meanT += arrival[k];
    }
    meanK /= n;
    meanT /= n;
    double sxy = 0;
    double sxx = 0;
    for (qsizetype k = 0; k < arrival.size(); ++k) {
        sxy += (double(k) - meanK) * (arrival[k] - meanT);
        sxx += (double(k) - meanK) * (double(k) - meanK);
    }
    return (sxy / sxx - stepMs) * (n - 1);
}

Run runOnce(int steps, int stepMs, bool paced)
{
    Run run;
    sim::BoardOptions options;
    options.paced = paced;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    rig.showPlayedSequence(kShown, std::min(steps, 250), stepMs);
    rig.clearHistory();

    // Connected after the emulator's own handler, which hands the step to
    // the port's output thread ahead of its moment; the port's own stamps
    // tell when each step was written.
    struct Tick {
        qint64 dueNs, endNs;
    };
    QList<Tick> ticks;
    const test::WriteLog written(test::Form1Access::port(w));
    QObject::connect(&test::Form1Access::timer(w), &HiTimer::tick, &w, [&] {
        ticks << Tick{test::Form1Access::timer(w).lastDueNs(), nowNs()};
    });
    test::ui(w).CWButtonEmuPC->click();
    const qsizetype wanted = qsizetype(steps) * kMessageBytes;
    const bool arrived =
        waitUntil([&] { return rig.received() >= wanted; }, steps * stepMs + 10'000);
    test::ui(w).CWButtonEmuPC->click();
    if (!arrived || ticks.size() < steps)
        return run;

    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });
    QList<double> arrival;
    for (int k = 0; k < steps; ++k) {
        const double due = double(ticks[0].dueNs) / 1e6 + double(k) * stepMs;
        const qint64 writeNs = written.timesNs().value(k * kMessageBytes);
        const double write = double(writeNs) / 1e6;
        const double last = double(times[(k + 1) * kMessageBytes - 1]) / 1e6;
        if (writeNs < ticks[k].dueNs)
            return run; // a step left before its moment
        run.writeMs << write - due;
        run.deliveryMs << last - write;
        run.arrivalMs << last - due;
        run.afterWriteMs << double(ticks[k].endNs - writeNs) / 1e6;
        arrival << last;
    }
    run.driftMs = drift(arrival, stepMs);
    run.ok = true;
    return run;
}

bool measure(int steps, int stepMs, bool paced, int runs)
{
    QList<double> write50, write99, writeMax, delivery50, delivery99, deliveryMax, arrival99,
        afterWrite50, drifts;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(steps, stepMs, paced);
        if (!run.ok) {
            std::fprintf(stderr, "bench_emulator: the run did not complete\n");
            return false;
        }
        write50 << percentile(run.writeMs, 50);
        write99 << percentile(run.writeMs, 99);
        writeMax << percentile(run.writeMs, 100);
        delivery50 << percentile(run.deliveryMs, 50);
        delivery99 << percentile(run.deliveryMs, 99);
        deliveryMax << percentile(run.deliveryMs, 100);
        arrival99 << percentile(run.arrivalMs, 99);
        afterWrite50 << percentile(run.afterWriteMs, 50);
        drifts << run.driftMs;
    }
    heading(QStringLiteral("PC emulator, %1 steps of %2 ms, 4 channels, board %3")
                .arg(steps)
                .arg(stepMs)
                .arg(paced ? QStringLiteral("paced at 9600 8N2") : QStringLiteral("unpaced")));
    const QString ms = QStringLiteral("ms");
    report(QStringLiteral("schedule to start of the write, p50"), write50, ms, {});
    report(QStringLiteral("schedule to start of the write, p99"), write99, ms,
           QStringLiteral("<= 0.5 ms"));
    report(QStringLiteral("schedule to start of the write, max"), writeMax, ms, {});
    const QString line = paced ? QStringLiteral("%1 ms (8 bytes on the line)")
                                     .arg(8.0 * double(sim::kByteTimeNs) / 1e6, 0, 'f', 2)
                               : QString();
    report(QStringLiteral("start of the write to arrival at the board, p50"), delivery50, ms, {},
           line);
    report(QStringLiteral("start of the write to arrival at the board, p99"), delivery99, ms, {},
           line);
    report(QStringLiteral("start of the write to arrival at the board, max"), deliveryMax, ms, {},
           line);
    report(QStringLiteral("schedule to arrival at the board, p99"), arrival99, ms, {});
    report(QStringLiteral("drift over the run"), drifts, ms, QStringLiteral("< 1 ms"));
    report(QStringLiteral("the handler's end after the write (< 0: before), p50"), afterWrite50, ms,
           {});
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
