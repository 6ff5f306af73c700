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
//   bench_recording [--runs N] [--compare-runs N] [--no-live] [--lateness MS]

#include "BenchSupport.h"
#include "emulation/HiTimer.h"
#include "gamepad/GamepadInput.h"
#include "recording/ExactReduction.h"
#include "recording/MotionRecorder.h"
#include "recording/PathReduction.h"
#include "support/ui/Form1Access.h"
#include "support/VirtualGamepad.h"
#include "ui/Form1Gamepad.h"
#include "ui/InstrumentControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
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

// The greedy search against the exact one at 1, 2 and 3 degrees: the steps
// each makes and its time, the median over `runs`.
int beamOption()
{
    return countOption(QCoreApplication::arguments(), QStringLiteral("--beam"),
                       ExactReduction::kEveryEdge);
}

struct Comparison {
    int greedy = 0;
    int exact = 0;
};

std::array<Comparison, 3> compareSearches(const QString &title, const ReferenceMotion &reference,
                                          int runs)
{
    std::array<Comparison, 3> counts;
    heading(QStringLiteral("Greedy and exact search: %1 (%2 units of 20 ms)")
                .arg(title)
                .arg(reference.units()));
    std::printf(
        "| tolerance (°) | greedy steps | exact steps | greedy more by | greedy time "
        "(ms) | exact time (ms) | exact's work | recording's steps | recording's time (ms) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    int k = 0;
    for (const double tolerance : {1.0, 2.0, 3.0}) {
        QList<double> greedyMs;
        QList<double> exactMs;
        QList<double> madeMs;
        std::size_t greedy = 0;
        std::size_t made = 0;
        ExactSearch exact;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            greedy = PathReduction::reduce(reference, tolerance).steps.size();
            greedyMs << double(timer.nsecsElapsed()) / 1e6;
            timer.restart();
            made = ExactReduction::reduce(reference, tolerance).steps.size();
            madeMs << double(timer.nsecsElapsed()) / 1e6;
            timer.restart();
            exact = ExactReduction::search(reference, tolerance, ExactReduction::kNoBudget,
                                           beamOption());
            exactMs << double(timer.nsecsElapsed()) / 1e6;
        }
        const int exactCount = exact.steps ? int(exact.steps->size()) : -1;
        if (exact.steps && PathReduction::deviation(reference, *exact.steps) > tolerance + 1e-9)
            std::fprintf(stderr, "bench_recording: the exact steps stray beyond %g °\n", tolerance);
        counts[std::size_t(k++)] = {int(greedy), exactCount};
        std::printf("| %g | %zu | %d | %.1f %% | %.2f (%.2f .. %.2f) | %.1f (%.1f .. %.1f) | "
                    "%lld (%lld edges) | %zu | %.1f (%.1f .. %.1f) |\n",
                    tolerance, greedy, exactCount,
                    exactCount > 0 ? 100.0 * (double(greedy) / exactCount - 1.0) : 0.0,
                    median(greedyMs), *std::min_element(greedyMs.begin(), greedyMs.end()),
                    *std::max_element(greedyMs.begin(), greedyMs.end()), median(exactMs),
                    *std::min_element(exactMs.begin(), exactMs.end()),
                    *std::max_element(exactMs.begin(), exactMs.end()),
                    static_cast<long long>(exact.work), static_cast<long long>(exact.edges), made,
                    median(madeMs), *std::min_element(madeMs.begin(), madeMs.end()),
                    *std::max_element(madeMs.begin(), madeMs.end()));
    }
    return counts;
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
    recorder.start(start, kLiveChannels);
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

// A replay of `steps` by the PC emulator to the board, as it happened: when
// each row was due on the emulator's schedule, when each position left the
// PC (the link's writes) and when each arrived at the board.
struct Replay {
    bool complete = false;
    QList<qint64> dueNs;                                       // rows 1.. on the run's schedule
    QList<RecordedWrite> writes;                               // as the link wrote them
    std::array<QList<QPair<qint64, int>>, kChannels> arrivals; // (ns, position) per channel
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

    HiTimer &timer = test::Form1Access::timer(w);
    const QMetaObject::Connection ticks =
        QObject::connect(&timer, &HiTimer::tick, [&] { result.dueNs.append(timer.lastDueNs()); });
    MotionRecorder writes(test::Form1Access::link(w));
    writes.start(reference.start());

    const qsizetype wanted = qsizetype(steps.size() - 1) * 2 * kLiveChannels;
    test::ui(w).CWButtonEmuPC->click();
    result.complete =
        waitUntil([&] { return rig.received() >= wanted; }, reference.units() * 20 + 10'000);
    test::ui(w).CWButtonEmuPC->click();
    QObject::disconnect(ticks);
    result.writes = QList<RecordedWrite>(writes.path().writes.begin(), writes.path().writes.end());
    writes.stop();
    if (!result.complete)
        return result;
    const QByteArray bytes =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receivedBytes(); });
    const QList<qint64> times =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs(); });
    for (qsizetype i = 0; i + 1 < wanted && i + 1 < bytes.size(); i += 2) {
        const int code = std::uint8_t(bytes[i]);
        const int channel = code >= 8 && code < 16 ? code - 8 : code - 32;
        if (channel < 0 || channel >= kChannels) {
            result.complete = false;
            return result;
        }
        result.arrivals[channel].append({times[i + 1], std::uint8_t(bytes[i + 1])});
    }
    return result;
}

using Arrivals = std::array<QList<QPair<qint64, int>>, kChannels>;

// The board's servos (ServoMotion, to the tick at the arrival of each
// position) against the reference from row 1 on, the largest deviation in
// degrees. Reference millisecond `firstMs` (row 1's start) is, for channel c,
// row 1's time on the run's schedule and `shiftNs(c)`; before that, row 0 is
// taken as played on time.
double deviationAtBoard(const ReferenceMotion &reference, const std::vector<ReducedStep> &steps,
                        const Arrivals &arrivals, qint64 rowOneDueNs,
                        const std::function<qint64(int)> &shiftNs)
{
    const double ticksPerUnit = double(reference.speed().ticksPerUnit());
    const int firstMs = steps[0].durationMs();
    double worst = 0;
    for (int c = 0; c < kLiveChannels; ++c) {
        ServoMotion servo(reference.start()[c], reference.speed());
        servo.setTarget(steps[0].positions[c]);
        servo.advanceMs(firstMs);
        const qint64 originNs = rowOneDueNs + shiftNs(c);
        qint64 servoNs = originNs;
        qsizetype next = 0;
        for (int ms = firstMs; ms <= reference.units() * 20; ++ms) {
            const qint64 atNs = originNs + qint64(ms - firstMs) * kMs;
            while (next < arrivals[c].size() && arrivals[c][next].first <= atNs) {
                const qint64 arrival = std::max(arrivals[c][next].first, servoNs);
                servo.advance(double(arrival - servoNs) / 1e9);
                servoNs = arrival;
                servo.setTarget(arrivals[c][next++].second);
            }
            servo.advance(double(atNs - servoNs) / 1e9);
            servoNs = atNs;
            const double off =
                std::abs(servo.position() - double(reference.at(c, ms)) / ticksPerUnit);
            worst = std::max(worst, off * kDegreesPerUnit);
        }
    }
    return worst;
}

// Every row's positions arriving `delayNs(row, channel)` after the row was due.
Arrivals arrivalsAfterDue(const Replay &run, const std::vector<ReducedStep> &steps,
                          const std::function<qint64(qsizetype, int)> &delayNs)
{
    Arrivals arrivals;
    for (qsizetype k = 0; k < run.dueNs.size() && k + 1 < qsizetype(steps.size()); ++k) {
        for (int c = 0; c < kLiveChannels; ++c)
            arrivals[c].append(
                {run.dueNs[k] + delayNs(k, c), steps[std::size_t(k) + 1].positions[c]});
    }
    return arrivals;
}

QString spread(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 / %2 / %3 ms (median / p99 / max)")
        .arg(median(values), 0, 'f', 2)
        .arg(percentile(values, 99), 0, 'f', 2)
        .arg(values.last(), 0, 'f', 2);
}

// The line's time for channel c's position in a played row: 2c + 2 bytes.
qint64 lineNs(int c)
{
    return (2 * c + 2) * sim::kByteTimeNs;
}

// What the replay's deviation at the board is made of: the rows' lateness on
// the PC, the time to the board beyond the line, the line's order, and the
// deviation with each of them. Returns the deviation as measured.
double reportReplay(const Replay &run, const ReferenceMotion &reference, const Reduction &result)
{
    const std::vector<ReducedStep> &steps = result.steps;
    const qint64 rowOneNs = run.dueNs.first();
    const auto writeLateNs = [&](qsizetype k) {
        const qsizetype i = k * kLiveChannels;
        return i < run.writes.size() ? run.writes[i].timeNs - run.dueNs[k] : 0;
    };
    QList<double> late;
    for (qsizetype k = 0; k < run.dueNs.size(); ++k)
        late << double(writeLateNs(k)) / 1e6;
    note(QStringLiteral("rows written after their time on the emulator's schedule: %1")
             .arg(spread(late)));
    // A row travels as one message, so every channel's position comes as
    // late beyond the line as channel 0's.
    QList<double> beyond;
    QList<double> total;
    for (qsizetype k = 0; k < run.arrivals[0].size() && k < run.dueNs.size() &&
                          k * kLiveChannels < run.writes.size();
         ++k) {
        const qint64 arrival = run.arrivals[0][k].first;
        beyond << double(arrival - run.writes[k * kLiveChannels].timeNs - lineNs(0)) / 1e6;
        total << double(arrival - run.dueNs[k] - lineNs(0)) / 1e6;
    }
    note(QStringLiteral("rows at the board later than written and the line's time: %1")
             .arg(spread(beyond)));
    note(QStringLiteral("rows at the board later than their time and the line's time: %1")
             .arg(spread(total)));
    const auto perChannel = [](int c) { return lineNs(c); };
    const auto lone = [](int) { return lineNs(0); };
    const auto onTime = [&](qsizetype, int c) { return lineNs(c); };
    const auto writtenLate = [&](qsizetype k, int c) { return writeLateNs(k) + lineNs(c); };
    const double measured = deviationAtBoard(reference, steps, run.arrivals, rowOneNs, perChannel);
    note(QStringLiteral("largest deviation, each channel against the recording as late as the "
                        "line makes it (2c + 2 bytes):"));
    note(QStringLiteral("  the rows on time: %1 °")
             .arg(deviationAtBoard(reference, steps, arrivalsAfterDue(run, steps, onTime), rowOneNs,
                                   perChannel)));
    note(QStringLiteral("  the rows as late as the emulator wrote them: %1 °")
             .arg(deviationAtBoard(reference, steps, arrivalsAfterDue(run, steps, writtenLate),
                                   rowOneNs, perChannel)));
    note(QStringLiteral("  as they reached the board: %1 ° (the reduction's own: %2 °)")
             .arg(measured)
             .arg(result.largestDeviation));
    note(QStringLiteral("every channel against the recording as late as a lone position (2 "
                        "bytes), the line's order counted: %1 ° as they reached the board, %2 ° "
                        "with the rows on time")
             .arg(deviationAtBoard(reference, steps, run.arrivals, rowOneNs, lone))
             .arg(deviationAtBoard(reference, steps, arrivalsAfterDue(run, steps, onTime), rowOneNs,
                                   lone)));
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const int runs = runsOption(QCoreApplication::arguments(), 11);

    // The minute on no line, and on the board's line as the recorder gives it
    // (three channels at 9600 baud, steps allowed kReplayLatenessNs late).
    RecordedPath minute = threeChannelMove(60);
    for (const bool onLine : {false, true}) {
        if (onLine)
            minute.line = ReplayLine::serial(sim::kByteTimeNs, kLiveChannels);
        QList<double> reduceMs;
        std::size_t steps = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            const Reduction result = PathReduction::reduce(minute, kDefaultRecordingTolerance);
            reduceMs << double(timer.nsecsElapsed()) / 1e6;
            steps = result.steps.size();
        }
        heading(
            QStringLiteral("Reducing a 60-s recording on three channels (%1 positions) at 1 "
                           "°, %2")
                .arg(minute.writes.size())
                .arg(onLine ? QStringLiteral("on the board's line") : QStringLiteral("no line")));
        report(QStringLiteral("reduction"), reduceMs, QStringLiteral("ms"),
               QStringLiteral("< 50 ms"));
        note(QStringLiteral("%1 steps").arg(steps));
    }

    const RecordedPath move = threeChannelMove(20);
    const ReferenceMotion reference(move);
    heading(QStringLiteral("A 20-s move on three channels (%1 positions, %2 units of 20 ms)")
                .arg(move.writes.size())
                .arg(reference.units()));
    printTable(reference);

    // The greedy search against the exact one on each move, and in total.
    const int compareRuns = countOption(QCoreApplication::arguments(),
                                        QStringLiteral("--compare-runs"), std::min(runs, 5));
    std::array<Comparison, 3> total{};
    const auto compare = [&](const QString &title, const ReferenceMotion &motion) {
        const std::array<Comparison, 3> counts = compareSearches(title, motion, compareRuns);
        for (std::size_t k = 0; k < total.size(); ++k) {
            total[k].greedy += counts[k].greedy;
            total[k].exact += counts[k].exact;
        }
    };
    const auto printTotal = [&] {
        heading(QStringLiteral("Greedy and exact search, all moves above"));
        for (std::size_t k = 0; k < total.size(); ++k)
            note(QStringLiteral("%1 °: greedy %2 steps, exact %3, greedy more by %4 %")
                     .arg(k + 1)
                     .arg(total[k].greedy)
                     .arg(total[k].exact)
                     .arg(100.0 * (double(total[k].greedy) / total[k].exact - 1.0), 0, 'f', 1));
    };
    compare(QStringLiteral("the computed 20-s move, no line"), reference);
    RecordedPath minuteNoLine = minute;
    minuteNoLine.line = ReplayLine();
    compare(QStringLiteral("the computed 60-s move, no line"), ReferenceMotion(minuteNoLine));
    compare(QStringLiteral("the computed 60-s move, on the board's line"), ReferenceMotion(minute));

    if (hasOption(QCoreApplication::arguments(), QStringLiteral("--no-live"))) {
        printTotal();
        return 0;
    }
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
    compare(QStringLiteral("the move performed on the joystick, on the board's line"),
            liveReference);
    printTotal();

    // Its steps played back by the PC emulator: with the allowance for late
    // rows the recorder gave the line, then with the one asked for.
    const int widenedMs =
        countOption(QCoreApplication::arguments(), QStringLiteral("--lateness"), 6);
    bool done = true;
    for (const qint64 allowanceNs : {live->line.latenessNs, qint64(widenedMs) * kMs}) {
        RecordedPath path = *live;
        path.line.latenessNs = allowanceNs;
        const ReferenceMotion reference(path);
        const std::optional<double> fitting = PathReduction::tightestFitting(reference, kSteps);
        if (!fitting)
            return 1;
        const Reduction result = PathReduction::reduce(reference, *fitting);
        const Replay replayed = replay(rig, reference, result.steps);
        heading(QStringLiteral("Its steps played back by the PC emulator, at the board, rows "
                               "allowed %1 ms late")
                    .arg(double(allowanceNs) / 1e6));
        note(QStringLiteral("%1 steps at %2 °, the tightest tolerance whose steps fit one sequence")
                 .arg(result.steps.size())
                 .arg(*fitting));
        if (!replayed.complete || replayed.dueNs.isEmpty()) {
            std::fprintf(stderr, "bench_recording: the replay did not complete\n");
            done = false;
            continue;
        }
        reportReplay(replayed, reference, result);
    }
    return done ? 0 : 1;
}
