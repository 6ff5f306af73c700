// Programming a full flash image (1718 steps, 24052 bytes) and reading it
// back, through the main window's "Program  Seq." and "Read Seq." against the
// virtual board: unpaced (the program's own overhead) and paced at 9600 8N2
// (how close the exchange comes to the line rate, acknowledge turnarounds
// included).
//
//   bench_flash [--runs N] [--paced-runs N] [--unpaced-only] [--paced-only]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "board-sim/BoardOptions.h"
#include "data/SequenceData.h"
#include "flash/FlashTexts.h"
#include "link/Commands.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

struct Run {
    double programMs = 0;        // "Program  Seq." clicked until its message
    double programAtBoardMs = 0; // until the board has the last image byte
    double readMs = 0;
    double programMinMs = 0; // line time of the program exchange
    double readMinMs = 0;    // line time of the read exchange
    bool ok = false;
};

using Counts = std::pair<qsizetype, qsizetype>; // received, sent by the board

Counts boardCounts(WindowOnBoard &rig)
{
    return rig.onBoard([](sim::BoardSimulator &board) {
        return Counts{board.receivedBytes().size(), board.sentBytes().size()};
    });
}

Run runOnce(bool paced)
{
    Run run;
    sim::BoardOptions options;
    options.paced = paced;
    WindowOnBoard rig(options);
    if (!rig.start()) {
        std::fprintf(stderr, "bench_flash: cannot start the board and the window\n");
        return run;
    }
    Form1 &w = rig.window();
    Declaration &d = rig.d();
    fillFullStore(d);
    test::stepList(w).reloadShownSequence();
    const auto stored = d.store.Sequences;
    const auto counts = d.store.StepCount;

    const qint64 t0 = nowNs();
    test::ui(w).CommandFlash->click();
    const qint64 t1 = nowNs();
    if (rig.messages().texts.value(rig.messages().texts.size() - 1) != flashtext::programmed()) {
        std::fprintf(stderr, "bench_flash: programming failed: %s\n",
                     qPrintable(rig.messages().texts.join(QStringLiteral(" / "))));
        return run;
    }
    // No acknowledge follows the last bytes of the image: they may still be
    // on the line when programming ends.
    const qsizetype programOut = 3 + kHeaderBytes + kFullImageSteps * kBytesPerStep;
    if (!waitUntil([&] { return rig.received() >= programOut; }, 60'000))
        return run;
    const auto [received, sent] = boardCounts(rig);
    const qint64 lastAtBoard =
        rig.onBoard([](sim::BoardSimulator &board) { return board.receiveTimesNs().constLast(); });
    rig.clearHistory();

    // The read replaces the store: empty it first so that a read that
    // brought nothing back could not pass.
    DataInit(d.store);
    test::stepList(w).reloadShownSequence();
    const qint64 t2 = nowNs();
    test::ui(w).CommandRead->click();
    const qint64 t3 = nowNs();
    const auto [readOut, readIn] = boardCounts(rig);
    if (rig.messages().texts.value(rig.messages().texts.size() - 1) != flashtext::read() ||
        d.store.StepCount != counts) {
        std::fprintf(stderr, "bench_flash: the read failed: %s\n",
                     qPrintable(rig.messages().texts.join(QStringLiteral(" / "))));
        return run;
    }
    for (int i = 0; i < kSequences; ++i) {
        for (int k = 0; k < counts[i]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                if (d.store.Sequences[i].position(c, k) != stored[i].position(c, k))
                    return run;
            if (d.store.Sequences[i].StepTime[k] != stored[i].StepTime[k])
                return run;
        }
    }

    run.programMs = double(t1 - t0) / 1e6;
    run.programAtBoardMs = double(lastAtBoard - t0) / 1e6;
    run.readMs = double(t3 - t2) / 1e6;
    // On the line the bytes of each exchange follow one another: each
    // acknowledge is awaited before the next byte goes out, and a read's
    // answer starts only once its command has arrived.
    const double byteMs = double(sim::kByteTimeNs) / 1e6;
    run.programMinMs = double(received + sent) * byteMs;
    run.readMinMs = double(readOut + readIn) * byteMs;
    run.ok = received >= programOut;
    return run;
}

bool measure(bool paced, int runs)
{
    QList<double> program, atBoard, read, roundTrip, efficiency, programEfficiency, readEfficiency;
    Run last;
    for (int r = 0; r < runs; ++r) {
        const Run run = runOnce(paced);
        if (!run.ok)
            return false;
        last = run;
        program << run.programMs;
        atBoard << run.programAtBoardMs;
        read << run.readMs;
        roundTrip << run.programAtBoardMs + run.readMs;
        programEfficiency << 100.0 * run.programMinMs / run.programAtBoardMs;
        readEfficiency << 100.0 * run.readMinMs / run.readMs;
        efficiency << 100.0 * (run.programMinMs + run.readMinMs) /
                          (run.programAtBoardMs + run.readMs);
    }
    const auto ms = [](double value) { return QStringLiteral("%1 ms").arg(value, 0, 'f', 1); };
    heading(paced
                ? QStringLiteral("Full image, program + read back, virtual board paced at 9600 8N2")
                : QStringLiteral("Full image, program + read back, virtual board unpaced"));
    report(QStringLiteral("program (erase included), to its message"), program,
           QStringLiteral("ms"), {});
    report(QStringLiteral("program, to the last byte at the board"), atBoard, QStringLiteral("ms"),
           {}, paced ? ms(last.programMinMs) : QString());
    report(QStringLiteral("read back"), read, QStringLiteral("ms"), {},
           paced ? ms(last.readMinMs) : QString());
    report(QStringLiteral("round trip"), roundTrip, QStringLiteral("ms"),
           paced ? QString() : QStringLiteral("< 60 ms"),
           paced ? ms(last.programMinMs + last.readMinMs) : QString());
    if (!paced)
        return true;
    report(QStringLiteral("program, share of line rate"), programEfficiency, QStringLiteral("%"),
           {});
    report(QStringLiteral("read, share of line rate"), readEfficiency, QStringLiteral("%"), {});
    report(QStringLiteral("round trip, share of line rate"), efficiency, QStringLiteral("%"),
           QStringLiteral(">= 99.6 %"), QStringLiteral("100 %"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = runsOption(args, 7);
    const int pacedRuns = countOption(args, QStringLiteral("--paced-runs"), 3);
    bool ok = true;
    if (!hasOption(args, QStringLiteral("--paced-only")))
        ok = measure(false, runs) && ok;
    if (!hasOption(args, QStringLiteral("--unpaced-only")))
        ok = measure(true, pacedRuns) && ok;
    return ok ? 0 : 1;
}
