// "Play" of the timeline on the real main window and the timeline's own
// timer, 4 channels shown, against the virtual board in a thread of its own
// (over a pseudo-terminal, as a board behind a USB adapter).
//
// Step 0 goes out at once; each next step k is due at the first tick's due
// time plus k - 1 step times: the schedule (Loop keeps it going past the end
// of the sequence). Measured per step: from the schedule to the start of the
// serial port's write (the program's own error: the timer's wake-up and the
// handler up to its write), and the drift of the arrivals over the run.
//
//   bench_timelineplay [--runs N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"
#include "support/WriteLog.h"

#include "controllers/TimelinePlayer.h"
#include "data/SequenceData.h"
#include "emulation/HiTimer.h"
#include "link/MsComm.h"

#include <QApplication>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kShown = 4;
constexpr int kMessageBytes = 2 * kShown;

struct Run {
    QList<double> writeMs; // schedule to the start of the write
    QList<double> arrivalMs;
    bool ok = false;
};

Run runOnce(int steps, int stepMs)
{
    Run run;
    WindowOnBoard rig(sim::BoardOptions{});
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    rig.showPlayedSequence(kShown, std::min(steps, 250), stepMs);
    test::stepList(w).setSelectedIndex(0);
    TimelinePlayer &player = test::Form1Access::timelinePlayer(w);
    player.setLoop(true);
    rig.clearHistory();

    // The due time of each tick; the player hands the step to the port's
    // output thread ahead of it, and the port's own stamps tell when each
    // step was written (step 0 at once, step k + 1 at tick k).
    struct Tick {
        qint64 dueNs;
    };
    QList<Tick> ticks;
    const HiTimer *timer = player.ownTimer();
    const test::WriteLog written(test::Form1Access::port(w));
    QObject::connect(timer, &HiTimer::tick, &w, [&] { ticks << Tick{timer->lastDueNs()}; });
    player.play();
    const qsizetype wanted = qsizetype(steps + 1) * kMessageBytes;
    const bool arrived =
        waitUntil([&] { return rig.received() >= wanted; }, (steps + 1) * stepMs + 10'000);
    player.stop();
    if (!arrived || ticks.size() < steps)
        return run;
    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });
    for (int k = 0; k < steps; ++k) {
        const double due = double(ticks[0].dueNs) / 1e6 + double(k) * stepMs;
        const qint64 writeNs = written.timesNs().value((k + 1) * kMessageBytes);
        if (writeNs < ticks[k].dueNs)
            return run; // a step left before its moment
        run.writeMs << double(writeNs) / 1e6 - due;
        run.arrivalMs << double(times[(k + 2) * kMessageBytes - 1]) / 1e6 - due;
    }
    run.ok = true;
    return run;
}

bool measure(int steps, int stepMs, int runs)
{
    QList<double> write50, write99, writeMax, arrival99;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(steps, stepMs);
        if (!run.ok) {
            std::fprintf(stderr, "bench_timelineplay: the run did not complete\n");
            return false;
        }
        write50 << percentile(run.writeMs, 50);
        write99 << percentile(run.writeMs, 99);
        writeMax << percentile(run.writeMs, 100);
        arrival99 << percentile(run.arrivalMs, 99);
    }
    heading(QStringLiteral("Timeline Play, %1 steps of %2 ms, 4 channels, board unpaced")
                .arg(steps)
                .arg(stepMs));
    const QString ms = QStringLiteral("ms");
    report(QStringLiteral("schedule to start of the write, p50"), write50, ms, {});
    report(QStringLiteral("schedule to start of the write, p99"), write99, ms,
           QStringLiteral("<= 0.5 ms"));
    report(QStringLiteral("schedule to start of the write, max"), writeMax, ms, {});
    report(QStringLiteral("schedule to arrival at the board, p99"), arrival99, ms, {});
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const int runs = runsOption(QCoreApplication::arguments(), 5);
    bool ok = measure(500, 20, runs);
    ok = measure(100, 100, runs) && ok;
    return ok ? 0 : 1;
}
