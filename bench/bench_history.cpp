// The cost of the edit history on a full store (2340 steps, the most a
// buffer file holds): the memory that 200 undo steps of "Clear All" and
// "Load Buffer", alternating, add to the process, and how long an undo of
// "Clear All" takes, through the real main window's buttons and "Edit" menu.
// Also how long writing the recovery copy of that store takes.
//
//   bench_history [--runs N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kStoreSteps = 2340;

double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double rssMiB()
{
    return residentMiB(QCoreApplication::applicationPid());
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const int runs = runsOption(app.arguments(), 5);

    QTemporaryDir dir;
    const QString full = dir.filePath("full.dat");
    {
        Declaration d;
        fillStore(d, kStoreSteps);
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.write(
                files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value()))
            return 1;
    }

    heading(QStringLiteral("Edit history on a full store (%1 steps)").arg(kStoreSteps));
    QList<double> rssGrowth, heapGrowth, undoMedians, undoMax, copyMs;
    for (int run = 0; run < runs; ++run) {
        Declaration d;
        Form1 w(d);
        RecordingMessenger messages;
        FixedFileDialog dialog;
        dialog.path = full;
        w.setMessenger(&messages);
        w.setFileDialog(&dialog);
        w.show();
        Form1Controls &ui = test::ui(w);
        ui.LoadBuffer->trigger();
        idle(50);
        QUndoStack &stack = test::Form1Access::history(w).stack();
        stack.clear();

        const double rssBefore = rssMiB();
        const double heapBefore = heapMiB();
        for (int i = 0; i < EditHistory::kUndoLimit; ++i) {
            if (i % 2 == 0)
                ui.CommandClearAll->click();
            else
                ui.LoadBuffer->trigger();
        }
        idle(50);
        if (stack.count() != EditHistory::kUndoLimit) {
            std::fprintf(stderr, "expected %d steps, have %d\n", EditHistory::kUndoLimit,
                         int(stack.count()));
            return 1;
        }
        // The first run's figure: later runs reuse what earlier ones freed.
        if (run == 0)
            rssGrowth << rssMiB() - rssBefore;
        heapGrowth << heapMiB() - heapBefore;

        // The last step is a "Load Buffer": clear, then undo and redo the clear.
        QList<double> undo;
        ui.CommandClearAll->click();
        for (int i = 0; i < 50; ++i) {
            const qint64 start = nowNs();
            ui.EditUndo->trigger();
            undo << double(nowNs() - start) / 1e6;
            if (d.store.StepCount[0] != kSteps || test::stepList(w).rowCount() != kSteps) {
                std::fprintf(stderr, "the undo did not put the store back\n");
                return 1;
            }
            ui.EditRedo->trigger();
        }
        undoMedians << median(undo);
        undoMax << percentile(undo, 100);

        // The recovery copy of the full store.
        ui.EditUndo->trigger();
        w.keepRecoveryCopies(dir.filePath("recovery"));
        RecoveryKeeper *keeper = test::Form1Access::recovery(w);
        const qint64 start = nowNs();
        if (!keeper->writeNow())
            return 1;
        copyMs << double(nowNs() - start) / 1e6;
    }
    report(QStringLiteral("200 steps, resident growth"), rssGrowth, QStringLiteral("MiB"),
           QStringLiteral("< 30 MB"));
    report(QStringLiteral("200 steps, heap growth"), heapGrowth, QStringLiteral("MiB"),
           QStringLiteral("< 30 MB"));
    report(QStringLiteral("undo \"Clear All\", median of 50"), undoMedians, QStringLiteral("ms"),
           QStringLiteral("< 20 ms"));
    report(QStringLiteral("undo \"Clear All\", slowest of 50"), undoMax, QStringLiteral("ms"),
           QStringLiteral("< 20 ms"));
    report(QStringLiteral("recovery copy written"), copyMs, QStringLiteral("ms"), QString());
    note(QStringLiteral("%1 runs; load average %2").arg(runs).arg(loadAverage()));
    return 0;
}
