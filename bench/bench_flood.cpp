// A board that floods the line: for a minute the virtual board (in a thread
// of its own) sends bytes without pause while the real main window idles, as
// a peer gone wild would. Measured: the resident memory of this process
// (window and board), how quickly the window still answers (a 10-ms timer's
// interval, and a click on "InBuff" posted every 100 ms until it shows the
// buffer count in Echo), how long the bytes still on their way take to be
// taken once the flood stops, and whether "Read Seq." then reads the board.
//
//   bench_flood [--runs N] [--seconds S] [--rate BYTES_A_SECOND]
//
// Without --rate the board sends as fast as the window takes the bytes.

#include "BenchSupport.h"

#include "board-sim/BoardOptions.h"
#include "flash/FlashTexts.h"
#include "support/ui/Form1Access.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kTimerMs = 10;
constexpr int kClickEveryMs = 100;

// Sixteen sequences of 100 steps: 22400 image bytes for the read afterwards.
sim::BoardFlash boardFlash()
{
    QList<QList<sim::BoardStep>> sequences;
    for (int i = 0; i < kSequences; ++i) {
        QList<sim::BoardStep> steps;
        for (int k = 0; k < 100; ++k) {
            sim::BoardStep step;
            for (int c = 0; c < kChannels; ++c)
                step.positions[c] = std::uint8_t(1 + (i * 37 + k * 11 + c * 5) % 254);
            step.units = std::uint16_t(1 + (i + k) % 200);
            steps << step;
        }
        sequences << steps;
    }
    return sim::BoardFlash::fromSequences(sequences);
}

struct Run {
    double load = 0;
    double rssBeforeMiB = 0;
    double rssMostMiB = 0;
    double rssEndMiB = 0;     // at the end of the flood
    double floodMBs = 0;      // what the window took, MB a second
    QList<double> timerOffMs; // |interval between two ticks - 10 ms|
    QList<double> clickMs;
    int mostWaiting = 0; // the largest count "InBuff" showed
    double drainMs = -1; // -1: not everything was taken within a minute
    bool readOk = false;
    bool ok = false;
};

void postClick(QPushButton *button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

Run runOnce(int seconds, int rate)
{
    Run run;
    sim::BoardOptions options;
    options.flash = boardFlash();
    WindowOnBoard rig(options);
    if (!rig.start()) {
        std::fprintf(stderr, "bench_flood: cannot start the board and the window\n");
        return run;
    }
    Form1 &w = rig.window();
    seq::test::ui(w)
        .Serial->trigger(); // the debug frame with Echo and "InBuff", as a user would look
    idle(500);
    const qint64 pid = QCoreApplication::applicationPid();
    run.load = loadAverage();
    run.rssBeforeMiB = residentMiB(pid);

    // The window's answers: a timer's lateness, and clicks until Echo shows.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    qint64 lastTick = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = nowNs();
        if (lastTick != 0)
            run.timerOffMs << std::abs(double(now - lastTick) / 1e6 - kTimerMs);
        lastTick = now;
    });
    qint64 clickPosted = 0;
    QObject::connect(seq::test::ui(w).CommandInBuff, &QPushButton::clicked, [&] {
        if (clickPosted == 0)
            return;
        run.clickMs << double(nowNs() - clickPosted) / 1e6;
        clickPosted = 0;
        run.mostWaiting = std::max(run.mostWaiting, seq::test::ui(w).Echo->text().toInt());
    });
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (clickPosted != 0)
            return; // the last one has not been answered yet
        clickPosted = nowNs();
        postClick(seq::test::ui(w).CommandInBuff);
    });

    const auto flooded = [&] {
        return rig.onBoard([](sim::BoardSimulator &board) { return board.floodBytesSent(); });
    };
    rig.onBoard([rate](sim::BoardSimulator &board) { board.setFault({sim::Fault::Flood, rate}); });
    const qint64 start = nowNs();
    timer.start(kTimerMs);
    clicker.start(kClickEveryMs);
    for (int s = 1; s <= seconds; ++s) {
        waitUntil([&] { return nowNs() >= start + s * 1'000'000'000LL; }, 2000);
        run.rssMostMiB = std::max(run.rssMostMiB, residentMiB(pid));
    }
    run.rssEndMiB = residentMiB(pid);
    const qint64 sent = flooded();
    const double floodSeconds = double(nowNs() - start) / 1e9;
    rig.onBoard([](sim::BoardSimulator &board) { board.setFault({}); });
    timer.stop();
    clicker.stop();

    // What is still on its way is taken, to the 0xFF the board sends last.
    const qint64 stopped = nowNs();
    rig.onBoard([](sim::BoardSimulator &board) { board.sendRaw(QByteArray(1, char(0xFF))); });
    run.floodMBs = double(sent) / 1e6 / floodSeconds;
    run.ok = true;
    if (!waitUntil(
            [&] {
                return seq::test::ui(w).Echo->text() == QLatin1String("255") &&
                       seq::test::Form1Access::port(w).InBufferCount() == 0;
            },
            60'000)) {
        std::fprintf(stderr, "bench_flood: the bytes after the flood were not all taken\n");
        return run;
    }
    run.drainMs = double(nowNs() - stopped) / 1e6;

    // The next operation works.
    const auto counts = rig.onBoard([](sim::BoardSimulator &board) {
        QList<int> c;
        for (int i = 0; i < kSequences; ++i)
            c << board.flash().stepCount(i);
        return c;
    });
    rig.messages().texts.clear();
    seq::test::ui(w).CommandRead->click();
    run.readOk = rig.messages().texts == QStringList{flashtext::read()};
    for (int i = 0; i < kSequences && run.readOk; ++i)
        run.readOk = rig.d().store.StepCount[i] == counts[i];
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = runsOption(args, 3);
    const int seconds = countOption(args, QStringLiteral("--seconds"), 60);
    const int rate = countOption(args, QStringLiteral("--rate"), 0);

    QList<double> load, before, most, end, mbs, offP50, offP99, offMax, clickP50, clickP99,
        clickMax, waiting, drain;
    int reads = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(seconds, rate);
        if (!run.ok)
            return 1;
        load << run.load;
        before << run.rssBeforeMiB;
        most << run.rssMostMiB;
        end << run.rssEndMiB;
        mbs << run.floodMBs;
        offP50 << percentile(run.timerOffMs, 50);
        offP99 << percentile(run.timerOffMs, 99);
        offMax << percentile(run.timerOffMs, 100);
        clickP50 << percentile(run.clickMs, 50);
        clickP99 << percentile(run.clickMs, 99);
        clickMax << percentile(run.clickMs, 100);
        waiting << run.mostWaiting;
        if (run.drainMs >= 0)
            drain << run.drainMs;
        reads += run.readOk;
    }
    heading(QStringLiteral("Flood of %1 s, %2")
                .arg(seconds)
                .arg(rate > 0 ? QStringLiteral("%1 bytes a second").arg(rate)
                              : QStringLiteral("as fast as the window takes the bytes")));
    report(QStringLiteral("machine load (1-minute average) at the start"), load, QString(), {});
    report(QStringLiteral("flood, bytes sent a second"), mbs, QStringLiteral("MB/s"), {});
    report(QStringLiteral("resident memory before"), before, QStringLiteral("MiB"), {});
    report(QStringLiteral("resident memory, most during the flood"), most, QStringLiteral("MiB"),
           QStringLiteral("< 100 MB"));
    report(QStringLiteral("resident memory at the end of the flood"), end, QStringLiteral("MiB"),
           QStringLiteral("< 100 MB"));
    report(QStringLiteral("10-ms timer, interval off by, p50"), offP50, QStringLiteral("ms"), {});
    report(QStringLiteral("10-ms timer, interval off by, p99"), offP99, QStringLiteral("ms"), {});
    report(QStringLiteral("10-ms timer, interval off by, max"), offMax, QStringLiteral("ms"), {});
    report(QStringLiteral("click to \"InBuff\" answered p50"), clickP50, QStringLiteral("ms"), {});
    report(QStringLiteral("click to \"InBuff\" answered p99"), clickP99, QStringLiteral("ms"), {});
    report(QStringLiteral("click to \"InBuff\" answered max"), clickMax, QStringLiteral("ms"), {});
    report(QStringLiteral("largest count \"InBuff\" showed"), waiting, QStringLiteral("bytes"), {},
           QStringLiteral("24130 bytes"));
    report(QStringLiteral("flood stopped to everything taken"), drain, QStringLiteral("ms"), {});
    if (drain.size() < runs)
        note(QStringLiteral("in %1 of %2 runs not everything was taken within a minute")
                 .arg(runs - drain.size())
                 .arg(runs));
    note(QStringLiteral("\"Read Seq.\" after the flood: %1 of %2 runs read the board")
             .arg(reads)
             .arg(runs));
    return reads == runs ? 0 : 1;
}
