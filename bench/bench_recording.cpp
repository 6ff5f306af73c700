// A recorded move made into steps: how long the reduction of a minute of
// recording takes, and for a 20-s move on three channels (two sines and a
// channel that jumps between held positions) the steps made and the largest
// deviation at each tolerance.
//
// The recordings are what a performer's hand gives the line at its pace:
// one position every 2.3 ms (the 9600-baud line carries a two-byte message in
// 2.29 ms), the channels taking turns.
//
//   bench_recording [--runs N]

#include "BenchSupport.h"
#include "recording/PathReduction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kLinePaceNs = 2'300'000;

// Channel 0: a sine of 40 degrees and 4 s; channel 1: a sine of 20 degrees
// and 1.5 s; channel 2: a held position that jumps by 25 degrees each 2.5 s.
std::uint8_t positionAt(int channel, double seconds)
{
    double degrees = 0;
    switch (channel) {
    case 0:
        degrees = 40 * std::sin(2 * std::numbers::pi * seconds / 4.0);
        break;
    case 1:
        degrees = 20 * std::sin(2 * std::numbers::pi * seconds / 1.5 + 1.0);
        break;
    default:
        degrees = (int(seconds / 2.5) % 3 - 1) * 25.0;
        break;
    }
    return std::uint8_t(std::lround(kCentre + degrees / kDegreesPerUnit));
}

RecordedPath threeChannelMove(int seconds)
{
    RecordedPath path;
    path.start.fill(kCentre);
    for (int c = 0; c < 3; ++c)
        path.start[c] = positionAt(c, 0);
    path.startNs = 0;
    path.endNs = seconds * 1000 * kMs;
    std::array<int, 3> last = {path.start[0], path.start[1], path.start[2]};
    int turn = 0;
    for (qint64 t = kLinePaceNs; t < path.endNs; t += kLinePaceNs) {
        // The next channel whose position changed since it was last sent, as
        // a slider sends only a change.
        for (int k = 0; k < 3; ++k) {
            const int c = (turn + k) % 3;
            const std::uint8_t p = positionAt(c, double(t) / 1e9);
            if (p != last[c]) {
                path.writes.push_back({t, c, p});
                last[c] = p;
                turn = c + 1;
                break;
            }
        }
    }
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = runsOption(QCoreApplication::arguments(), 11);

    const RecordedPath minute = threeChannelMove(60);
    QList<double> reduceMs;
    std::size_t steps = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const Reduction result = PathReduction::reduce(minute, kDefaultRecordingTolerance);
        reduceMs << double(timer.nsecsElapsed()) / 1e6;
        steps = result.steps.size();
    }
    heading(QStringLiteral("Reducing a 60-s recording on three channels (%1 positions) at 1 °")
                .arg(minute.writes.size()));
    report(QStringLiteral("reduction"), reduceMs, QStringLiteral("ms"), QStringLiteral("< 50 ms"));
    note(QStringLiteral("%1 steps").arg(steps));

    const RecordedPath move = threeChannelMove(20);
    const ReferenceMotion reference(move);
    heading(QStringLiteral("A 20-s move on three channels (%1 positions, %2 units of 20 ms)")
                .arg(move.writes.size())
                .arg(reference.units()));
    std::printf("| tolerance (°) | steps | largest deviation (°) |\n");
    std::printf("|---|---|---|\n");
    for (const double tolerance : {0.0, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0}) {
        const Reduction result = PathReduction::reduce(reference, tolerance);
        std::printf("| %g | %zu | %g |\n", tolerance, result.steps.size(), result.largestDeviation);
    }
    return 0;
}
