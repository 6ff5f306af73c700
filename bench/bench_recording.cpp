// A recorded move made into steps: how long the reduction of a minute of
// recording takes, and for a 20-s move on three channels (two sines and a
// channel that jumps between held positions) the steps made and the largest
// deviation at each tolerance.
//
// The recordings are what a performer's hand gives the line at its pace:
// one position every 2.3 ms (the 9600-baud line carries a two-byte message in
// 2.29 ms), the channels taking turns. Then the same move performed for real:
// SDL's virtual joystick plays it on the gamepad of the main window, whose
// sliders send it over the paced virtual board's line while a recorder
// listens; its steps, played back by the PC emulator, are compared at the
// board with the recording.
//
//   bench_recording [--runs N] [--no-live]

#include "BenchSupport.h"
#include "gamepad/GamepadInput.h"
#include "recording/MotionRecorder.h"
#include "recording/PathReduction.h"
#include "support/ui/Form1Access.h"
#include "support/VirtualGamepad.h"
#include "ui/Form1Gamepad.h"
#include "ui/InstrumentControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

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

void printTable(const ReferenceMotion &reference)
{
    std::printf("| tolerance (°) | steps | largest deviation (°) |\n");
    std::printf("|---|---|---|\n");
    for (const double tolerance : {0.0, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0}) {
        const Reduction result = PathReduction::reduce(reference, tolerance);
        std::printf("| %g | %zu | %g |\n", tolerance, result.steps.size(), result.largestDeviation);
    }
}

constexpr int kLiveChannels = 3;
constexpr GamepadAxis kLiveAxes[kLiveChannels] = {GamepadAxis::LeftX, GamepadAxis::LeftY,
                                                  GamepadAxis::RightX};

// The stick value that gives `position` on the full range with no dead zone.
int rawFor(std::uint8_t position)
{
    return std::clamp(int(std::lround((position - kCentre) / 127.0 * 32767)), -32768, 32767);
}

// Performs the move for `seconds` with the virtual joystick on the window's
// gamepad; the recording, or none when the gamepad failed.
std::optional<RecordedPath> performLive(WindowOnBoard &rig, int seconds)
{
    Form1 &w = rig.window();
    rig.d().config.ChannelCount = kLiveChannels;
    w.ConfigRefresh();
    GamepadInput *input = attachGamepad(w, nullptr);
    GamepadMapping mapping;
    for (int a = 0; a < kGamepadAxes; ++a)
        mapping.setAxis(GamepadAxis(a), AxisMapping{});
    for (int c = 0; c < kLiveChannels; ++c) {
        AxisMapping m;
        m.channel = c;
        m.deadZone = 0;
        mapping.setAxis(kLiveAxes[c], m);
    }
    input->setMapping(mapping);
    test::VirtualGamepad pad;
    if (!pad.isValid() || !waitUntil([&] { return input->connected(); }, 5000))
        return std::nullopt;

    const auto drive = [&](double at) {
        for (int c = 0; c < kLiveChannels; ++c)
            pad.setAxis(kLiveAxes[c], rawFor(positionAt(c, at)));
    };
    drive(0);
    idle(200);
    std::array<std::uint8_t, kChannels> start;
    for (int c = 0; c < kChannels; ++c)
        start[c] = std::uint8_t(test::ui(w).CWSlide1[c]->value());

    MotionRecorder recorder(test::Form1Access::link(w));
    recorder.start(start);
    QElapsedTimer clock;
    clock.start();
    QTimer hand;
    hand.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hand, &QTimer::timeout, [&] { drive(double(clock.nsecsElapsed()) / 1e9); });
    hand.start(5);
    idle(seconds * 1000);
    hand.stop();
    return recorder.stop();
}

// Plays `steps` with the PC emulator to the board and follows the board's
// servos (ServoMotion) against the reference from the start of row 1, each
// channel's time counted from the arrival of its first position: the largest
// deviation in degrees, -1 when the run did not complete.
struct Replay {
    double deviation = -1; // degrees
    double earliestMs = 0; // a step's first position at the board against its schedule
    double latestMs = 0;
};

Replay replay(WindowOnBoard &rig, const ReferenceMotion &reference,
              const std::vector<ReducedStep> &steps)
{
    Replay result;
    Form1 &w = rig.window();
    Declaration &d = rig.d();
    SequenceRecord &record = d.store.Sequences[0];
    for (std::size_t k = 0; k < steps.size(); ++k) {
        for (int c = 0; c < kChannels; ++c)
            record.position(c, int(k)) = steps[k].positions[c];
        record.StepTime[k] = std::int16_t(steps[k].durationMs());
    }
    d.store.StepCount[0] = std::int16_t(steps.size());
    d.store.CurrentSequence = 0;
    OffsetCalc(d.store);
    test::stepList(w).reloadShownSequence();
    // The emulator starts from the selected row 0 as already on the board
    // and writes row 1 after row 0's time; the board is first put where the
    // recording began (the sliders moved there by hand), and the comparison
    // starts with row 1, from where row 0 would have left the servos.
    for (int c = 0; c < kLiveChannels; ++c)
        test::ui(w).CWSlide1[c]->slider()->setValue(reference.start()[c]);
    test::stepList(w).setSelectedIndex(0);
    idle(400);
    rig.clearHistory();

    const qsizetype wanted = qsizetype(steps.size() - 1) * 2 * kLiveChannels;
    test::ui(w).CWButtonEmuPC->click();
    const bool arrived =
        waitUntil([&] { return rig.received() >= wanted; }, reference.units() * 20 + 10'000);
    test::ui(w).CWButtonEmuPC->click();
    if (!arrived)
        return result;
    const QByteArray bytes =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receivedBytes(); });
    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });

    std::array<QList<QPair<qint64, int>>, kChannels> arrivals; // (ns, position)
    for (qsizetype i = 0; i + 1 < wanted && i + 1 < bytes.size(); i += 2) {
        const int code = std::uint8_t(bytes[i]);
        const int channel = code >= 8 && code < 16 ? code - 8 : code - 32;
        if (channel < 0 || channel >= kChannels)
            return result;
        arrivals[channel].append({times[i + 1], std::uint8_t(bytes[i + 1])});
    }
    // Each row's first position (channel 0) against the schedule of the run.
    qint64 dueMs = 0;
    for (qsizetype k = 0; k < arrivals[0].size() && k + 1 < qsizetype(steps.size()); ++k) {
        const double off =
            double(arrivals[0][k].first - arrivals[0][0].first) / 1e6 - double(dueMs);
        result.earliestMs = std::min(result.earliestMs, off);
        result.latestMs = std::max(result.latestMs, off);
        dueMs += steps[std::size_t(k) + 1].durationMs();
    }
    const double ticksPerUnit = double(reference.speed().ticksPerUnit());
    double worst = 0;
    for (int c = 0; c < kChannels; ++c) {
        if (arrivals[c].isEmpty())
            continue;
        // Row 0 as the board would have played it, then the run from row 1.
        const int firstMs = steps[0].durationMs();
        ServoMotion servo(reference.start()[c], reference.speed());
        servo.setTarget(steps[0].positions[c]);
        servo.advanceMs(firstMs);
        const qint64 t0 = arrivals[c].first().first - qint64(firstMs) * 1'000'000;
        qsizetype next = 0;
        for (int ms = firstMs; ms <= reference.units() * 20; ++ms) {
            // Positions that arrived in the millisecond before this one.
            while (next < arrivals[c].size() &&
                   arrivals[c][next].first - t0 < qint64(ms) * 1'000'000)
                servo.setTarget(arrivals[c][next++].second);
            const double off =
                std::abs(servo.position() - double(reference.at(c, ms)) / ticksPerUnit);
            worst = std::max(worst, off * kDegreesPerUnit);
            servo.advanceMs(1);
        }
    }
    result.deviation = worst;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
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
    printTable(reference);

    if (hasOption(QCoreApplication::arguments(), QStringLiteral("--no-live")))
        return 0;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start()) {
        std::fprintf(stderr, "bench_recording: the window on the board did not start\n");
        return 1;
    }
    const std::optional<RecordedPath> live = performLive(rig, 20);
    if (!live) {
        std::fprintf(stderr, "bench_recording: no virtual gamepad\n");
        return 1;
    }
    const ReferenceMotion liveReference(*live);
    heading(QStringLiteral("The same move performed on the virtual joystick for 20 s, paced "
                           "board (%1 positions recorded)")
                .arg(live->writes.size()));
    printTable(liveReference);

    const std::optional<double> fitting = PathReduction::tightestFitting(liveReference, kSteps);
    if (!fitting)
        return 1;
    const Reduction result = PathReduction::reduce(liveReference, *fitting);
    const Replay replayed = replay(rig, liveReference, result.steps);
    heading(QStringLiteral("Its steps played back by the PC emulator, at the board"));
    note(QStringLiteral("%1 steps at %2 °, the tightest tolerance whose steps fit one sequence")
             .arg(result.steps.size())
             .arg(*fitting));
    note(QStringLiteral("largest deviation at the board: %1 ° (reduction: %2 °)")
             .arg(replayed.deviation)
             .arg(result.largestDeviation));
    note(QStringLiteral("rows at the board against the run's schedule: %1 .. %2 ms")
             .arg(replayed.earliestMs, 0, 'f', 2)
             .arg(replayed.latestMs, 0, 'f', 2));
    return replayed.deviation >= 0 ? 0 : 1;
}
