// A slider move to its two bytes at the board: the value set on a channel
// slider of the real main window (the value-change event, the channel
// boxes, the sender) until the virtual board has received the position
// byte, by the board's receive timestamp. One move every few milliseconds,
// slower than the line carries them, so none is held back. Each measure runs
// twice: as the program runs, and with a motion recorder keeping every
// position written (Record on).
//
//   bench_slider [--runs N] [--moves N]

#include "BenchSupport.h"
#include "recording/MotionRecorder.h"
#include "support/ui/Form1Access.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

struct Run {
    QList<double> latencyMs;
    bool ok = false;
};

Run runOnce(int moves, bool paced, bool recording)
{
    Run run;
    sim::BoardOptions options;
    options.paced = paced;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    MotionRecorder recorder(test::Form1Access::link(w));
    if (recording)
        recorder.start({});
    QList<qint64> starts;
    for (int i = 0; i < moves; ++i) {
        const int channel = i % kChannels;
        int value = 1 + (i * 37) % 255;
        if (value == test::ui(w).CWSlide1[channel]->value())
            value = value % 255 + 1;
        starts << nowNs();
        test::ui(w).CWSlide1[channel]->setValue(value);
        const qsizetype wanted = 2 * qsizetype(i + 1);
        if (!waitUntil([&] { return rig.received() >= wanted; }, 10'000))
            return run;
        idle(4); // the next move comes later, as a hand's does
    }
    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });
    if (times.size() != 2 * moves)
        return run;
    if (recording && recorder.stop().writes.size() != std::size_t(moves))
        return run;
    for (int i = 0; i < moves; ++i)
        run.latencyMs << double(times[2 * i + 1] - starts[i]) / 1e6;
    run.ok = true;
    return run;
}

bool measure(int moves, bool paced, bool recording, int runs)
{
    QList<double> p50, p99, worst;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(moves, paced, recording);
        if (!run.ok) {
            std::fprintf(stderr, "bench_slider: the moves did not all arrive\n");
            return false;
        }
        p50 << percentile(run.latencyMs, 50);
        p99 << percentile(run.latencyMs, 99);
        worst << percentile(run.latencyMs, 100);
    }
    heading(QStringLiteral("Slider move to bytes at the board, %1 moves, board %2%3")
                .arg(moves)
                .arg(paced ? QStringLiteral("paced at 9600 8N2") : QStringLiteral("unpaced"))
                .arg(recording ? QStringLiteral(", recording") : QString()));
    const QString line = paced ? QStringLiteral("%1 ms (two bytes on the line)")
                                     .arg(2.0 * double(sim::kByteTimeNs) / 1e6, 0, 'f', 2)
                               : QString();
    report(QStringLiteral("latency p50"), p50, QStringLiteral("ms"), {}, line);
    report(QStringLiteral("latency p99"), p99, QStringLiteral("ms"),
           paced ? QString() : QStringLiteral("< 2 ms"), line);
    report(QStringLiteral("latency max"), worst, QStringLiteral("ms"), {}, line);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = runsOption(args, 5);
    const int moves = countOption(args, QStringLiteral("--moves"), 1000);
    bool ok = true;
    for (const bool recording : {false, true}) {
        ok = measure(moves, false, recording, runs) && ok;
        ok = measure(moves, true, recording, runs) && ok;
    }
    return ok ? 0 : 1;
}
