// A slider move to its two bytes at the board: the value set on a channel
// slider of the real main window (the value-change event, the channel
// boxes, the sender) until the virtual board has received the position
// byte, by the board's receive timestamp. One move every few milliseconds,
// slower than the line carries them, so none is held back.
//
//   bench_slider [--runs N] [--moves N]

#include "BenchSupport.h"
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

Run runOnce(int moves, bool paced)
{
    Run run;
    sim::BoardOptions options;
    options.paced = paced;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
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
    for (int i = 0; i < moves; ++i)
        run.latencyMs << double(times[2 * i + 1] - starts[i]) / 1e6;
    run.ok = true;
    return run;
}

bool measure(int moves, bool paced, int runs)
{
    QList<double> p50, p99, worst;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(moves, paced);
        if (!run.ok) {
            std::fprintf(stderr, "bench_slider: the moves did not all arrive\n");
            return false;
        }
        p50 << percentile(run.latencyMs, 50);
        p99 << percentile(run.latencyMs, 99);
        worst << percentile(run.latencyMs, 100);
    }
    heading(QStringLiteral("Slider move to bytes at the board, %1 moves, board %2")
                .arg(moves)
                .arg(paced ? QStringLiteral("paced at 9600 8N2") : QStringLiteral("unpaced")));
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
    bool ok = measure(moves, false, runs);
    ok = measure(moves, true, runs) && ok;
    return ok ? 0 : 1;
}
