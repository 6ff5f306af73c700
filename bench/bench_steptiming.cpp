// The window's thread during a "Play" that follows its sound: how long an
// event from outside (a key, a click, a tapped marker: the system's input
// arrives from another thread) waits before the window handles it. The real
// main window plays the timeline to the virtual board (a board thread, a
// pseudo-terminal), its steps following a sound clock that runs on the
// steps' own schedule. A thread of the bench posts one event 15 ms before each
// step is due and one at a random moment of each step, stamped when posted;
// the window stamps each as it handles it.
//
// A marker is tapped at the sound's position when the window handles the key,
// so "15 ms before a step" is also how far from where it was tapped a marker
// lands. Beside it, when each step left (the port's own stamp of its write)
// against the moment the sound clock reached the step: run with busy
// processes beside it (e.g. twice as many as cores) to see the steps under
// load.
//
//   bench_steptiming [--runs N] [--steps N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"
#include "support/WriteLog.h"

#include "controllers/TimelinePlayer.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include <time.h>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kStepMs = 250;

struct Run {
    QList<double> beforeStepMs; // posted 15 ms before a step: handled minus posted
    QList<double> anyTimeMs;
    QList<double> lateMs; // each step's write after the sound reached it
    bool ok = false;
};

void sleepUntil(qint64 ns)
{
    timespec at{};
    at.tv_sec = time_t(ns / 1'000'000'000);
    at.tv_nsec = long(ns % 1'000'000'000);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

Run runOnce(int steps, unsigned seed)
{
    Run run;
    WindowOnBoard rig(sim::BoardOptions{});
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    fillPlayedSequence(rig.d(), steps + 1, kStepMs);
    test::stepList(w).reloadShownSequence();
    test::stepList(w).setSelectedIndex(0);
    TimelinePlayer &player = test::Form1Access::timelinePlayer(w);
    player.setLoop(false);
    player.setSoundPending({});
    std::atomic<qint64> startNs = 0;
    player.setClock(
        [&]() -> std::optional<double> { return double(nowNs() - startNs.load()) / 1e6; });

    struct Posted {
        qint64 atNs;
        bool beforeStep;
    };
    QList<std::pair<Posted, qint64>> handled; // on the window's thread only
    const test::WriteLog written(test::Form1Access::port(w));
    startNs = nowNs();
    player.play();
    const qint64 begun = startNs.load();
    std::thread poster([&] {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> within(0, kStepMs - 1);
        for (int k = 1; k <= steps; ++k) {
            const qint64 stepNs = begun + qint64(k) * kStepMs * 1'000'000;
            const qint64 anyNs =
                stepNs - qint64(kStepMs) * 1'000'000 + qint64(within(random)) * 1'000'000;
            const qint64 beforeNs = stepNs - 15'000'000;
            const auto post = [&](qint64 atNs, bool before) {
                sleepUntil(atNs);
                const Posted p{nowNs(), before};
                QMetaObject::invokeMethod(
                    &w,
                    [&handled, p] {
                        handled.append({p, nowNs()});
                    },
                    Qt::QueuedConnection);
            };
            if (anyNs < beforeNs) {
                post(anyNs, false);
                post(beforeNs, true);
            } else {
                post(beforeNs, true);
                post(anyNs, false);
            }
        }
    });
    const bool done =
        waitUntil([&] { return !player.isPlaying(); }, (steps + 3) * kStepMs + 10'000);
    poster.join();
    idle(50);
    player.stop();
    if (!done || handled.size() != 2 * steps)
        return run;
    // One write per step: the stamps in order, each once.
    QList<qint64> writes;
    for (const qint64 at : written.timesNs()) {
        if (writes.isEmpty() || writes.last() != at)
            writes << at;
    }
    if (writes.size() != steps + 1)
        return run;
    for (int k = 1; k <= steps; ++k)
        run.lateMs << double(writes[k] - begun) / 1e6 - double(k) * kStepMs;
    for (const auto &[posted, atNs] : handled)
        (posted.beforeStep ? run.beforeStepMs : run.anyTimeMs) << double(atNs - posted.atNs) / 1e6;
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 5);
    const int steps = countOption(arguments, QStringLiteral("--steps"), 60);
    QList<double> before50, before99, beforeMax, any50, any99, anyMax, late50, lateMax, lateShare;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(steps, unsigned(r + 1));
        if (!run.ok) {
            std::fprintf(stderr, "bench_steptiming: the run did not complete\n");
            return 1;
        }
        before50 << percentile(run.beforeStepMs, 50);
        before99 << percentile(run.beforeStepMs, 99);
        beforeMax << percentile(run.beforeStepMs, 100);
        any50 << percentile(run.anyTimeMs, 50);
        any99 << percentile(run.anyTimeMs, 99);
        anyMax << percentile(run.anyTimeMs, 100);
        late50 << percentile(run.lateMs, 50);
        lateMax << percentile(run.lateMs, 100);
        lateShare << 100.0 *
                         double(std::count_if(run.lateMs.cbegin(), run.lateMs.cend(),
                                              [](double ms) { return ms > 10.0; })) /
                         double(run.lateMs.size());
    }
    heading(QStringLiteral("Events during a Play that follows its sound, %1 steps of %2 ms, "
                           "%3 runs")
                .arg(steps)
                .arg(kStepMs)
                .arg(runs));
    const QString ms = QStringLiteral("ms");
    report(QStringLiteral("posted 15 ms before a step, handled after, p50"), before50, ms, {});
    report(QStringLiteral("posted 15 ms before a step, handled after, p99"), before99, ms,
           QStringLiteral("<= 3 ms"));
    report(QStringLiteral("posted 15 ms before a step, handled after, max"), beforeMax, ms, {});
    report(QStringLiteral("posted at any time, handled after, p50"), any50, ms, {});
    report(QStringLiteral("posted at any time, handled after, p99"), any99, ms,
           QStringLiteral("<= 2 ms"));
    report(QStringLiteral("posted at any time, handled after, max"), anyMax, ms, {});
    report(QStringLiteral("step left after the sound reached it, p50"), late50, ms, {});
    report(QStringLiteral("step left after the sound reached it, max"), lateMax, ms, {});
    report(QStringLiteral("steps more than 10 ms late"), lateShare, QStringLiteral("%"),
           QStringLiteral("<= 1 % with twice as many busy processes as cores"));
    return 0;
}
