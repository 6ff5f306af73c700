// A slider move to its two bytes at the board: the value set on a channel
// slider of the real main window (the value-change event, the channel
// boxes, the sender) until the virtual board has received the position
// byte, by the board's receive timestamp. One move every few milliseconds,
// slower than the line carries them, so none is held back. Each measure runs
// twice, in alternating runs: as the program runs, and with a motion recorder
// keeping every position written (Record on); then the recorder's own cost
// per position.
//
//   bench_slider [--runs N] [--moves N]

#include "BenchSupport.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "recording/MotionRecorder.h"
#include "seams/Messenger.h"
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

bool measure(int moves, bool paced, int runs)
{
    // The runs with and without a recorder alternate, so that a change in
    // the machine's load falls on both alike.
    QList<double> p50[2], p99[2], worst[2], p99Added;
    for (int r = 0; r < runs; ++r) {
        double runP99[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool recording = (r + k) % 2 == 1;
            const Run run = runOnce(moves, paced, recording);
            if (!run.ok) {
                std::fprintf(stderr, "bench_slider: the moves did not all arrive\n");
                return false;
            }
            p50[recording] << percentile(run.latencyMs, 50);
            p99[recording] << percentile(run.latencyMs, 99);
            worst[recording] << percentile(run.latencyMs, 100);
            runP99[recording] = p99[recording].last();
        }
        p99Added << runP99[1] - runP99[0];
    }
    for (const bool recording : {false, true}) {
        heading(QStringLiteral("Slider move to bytes at the board, %1 moves, board %2%3")
                    .arg(moves)
                    .arg(paced ? QStringLiteral("paced at 9600 8N2") : QStringLiteral("unpaced"))
                    .arg(recording ? QStringLiteral(", recording") : QString()));
        const QString line = paced ? QStringLiteral("%1 ms (two bytes on the line)")
                                         .arg(2.0 * double(sim::kByteTimeNs) / 1e6, 0, 'f', 2)
                                   : QString();
        report(QStringLiteral("latency p50"), p50[recording], QStringLiteral("ms"), {}, line);
        report(QStringLiteral("latency p99"), p99[recording], QStringLiteral("ms"),
               paced ? QString() : QStringLiteral("< 2 ms"), line);
        report(QStringLiteral("latency max"), worst[recording], QStringLiteral("ms"), {}, line);
    }
    report(QStringLiteral("p99 added by recording (paired runs)"), p99Added, QStringLiteral("ms"),
           QStringLiteral("< 0.1 ms"), {});
    return true;
}

// What the recorder adds to each position written, alone: its listener
// called as the link calls it, a minute's worth of positions at a time.
void measureListener(int runs)
{
    MsComm port;
    QList<double> perCall;
    for (int r = 0; r < runs; ++r) {
        struct Silent : Messenger {
            void inform(const QString &, const QString &) override {}
        } messenger;
        Link link(port, messenger);
        MotionRecorder recorder(link);
        recorder.start({});
        constexpr int kCalls = 26'400;
        const qint64 start = nowNs();
        for (int i = 0; i < kCalls; ++i)
            recorder.positionWritten(i % kChannels, std::uint8_t(i));
        perCall << double(nowNs() - start) / kCalls;
        if (recorder.stop().writes.size() != std::size_t(kCalls))
            std::fprintf(stderr, "bench_slider: the recorder lost positions\n");
    }
    heading(QStringLiteral("The recorder's cost per position written"));
    report(QStringLiteral("per position"), perCall, QStringLiteral("ns"), {}, {});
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
    measureListener(runs);
    return ok ? 0 : 1;
}
