// The cost of the edit history on a full store (2340 steps, the most a
// buffer file holds): the memory that 200 undo steps of "Clear All" and
// "Load Buffer", alternating, add to the process, and how long an undo of
// "Clear All" takes, through the real main window's buttons and "Edit" menu.
// Also how long writing the recovery copy of that store takes, and how long
// "Paste" takes from the real clipboard: a million valid lines and the own
// form of 65535 steps (both refused, the list being too short for them) and
// 256 lines into an empty list (pasted). And the memory that 200 undo steps
// add when each changes one step's duration, as a timeline drag does.
//
//   bench_history [--runs N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "data/WorkChanges.h"
#include "edits/StepClipboard.h"
#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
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

// Puts `text` (and `ownForm` when given) on the real clipboard.
void putOnClipboard(const QString &text, const QByteArray &ownForm = QByteArray())
{
    auto *data = new QMimeData;
    data->setText(text);
    if (!ownForm.isEmpty())
        data->setData(stepsMimeType(), ownForm);
    QGuiApplication::clipboard()->setMimeData(data);
}

// "Paste" of what the clipboard holds into an empty list, `runs` times: the
// ms each took, the growth of resident memory over the first, and whether
// each ended as `expectedRows` rows and the message `expected` ("" for none).
struct PasteFigures {
    QList<double> ms;
    double rssGrowth = 0;
    bool asExpected = true;
};

PasteFigures pasteRuns(int runs, int expectedRows, const QString &expected)
{
    PasteFigures figures;
    Declaration d;
    Form1 w(d);
    RecordingMessenger messages;
    w.setMessenger(&messages);
    w.show();
    idle(50);
    Form1Controls &ui = test::ui(w);
    for (int run = 0; run < runs; ++run) {
        messages.texts.clear();
        const double rssBefore = rssMiB();
        const qint64 start = nowNs();
        ui.EditPaste->trigger();
        figures.ms << double(nowNs() - start) / 1e6;
        if (run == 0)
            figures.rssGrowth = rssMiB() - rssBefore;
        figures.asExpected =
            figures.asExpected && shownRows(w) == expectedRows &&
            messages.texts == (expected.isEmpty() ? QStringList() : QStringList{expected});
        if (shownRows(w) > 0)
            ui.EditUndo->trigger();
    }
    return figures;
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
    QList<double> rssGrowth, heapGrowth, undoMedians, undoMax, copyMs, editGrowth;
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
            if (d.store.StepCount[0] != kSteps || shownRows(w) != kSteps) {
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

        // 200 undo steps that each change one step's duration.
        StepListModel &list = test::Form1Access::stepList(w);
        if (list.count() == 0)
            return 1;
        stack.clear();
        idle(50);
        const double heapBeforeEdits = heapMiB();
        for (int i = 0; i < EditHistory::kUndoLimit; ++i) {
            const ChangeScope change(test::Form1Access::history(w),
                                     QStringLiteral("Change Duration"));
            const int at = i % list.count();
            Step step = list.step(at);
            step.durationMs += 20;
            list.setStep(at, step);
        }
        idle(50);
        editGrowth << heapMiB() - heapBeforeEdits;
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
    report(QStringLiteral("200 step edits, heap growth"), editGrowth, QStringLiteral("MiB"),
           QStringLiteral("< 30 MB"));
    note(QStringLiteral("%1 runs; load average %2").arg(runs).arg(loadAverage()));

    heading(QStringLiteral("\"Paste\" from the clipboard into an empty list"));
    const QString line = stepsToText(QList<ClipboardStep>(1));
    struct Case {
        QString name;
        QString text;
        QByteArray ownForm;
        int rows;
        QString message;
    };
    const QList<Case> cases{
        {QStringLiteral("a million valid lines, refused"), line.repeated(1000000), QByteArray(), 0,
         listFullMessage()},
        {QStringLiteral("own form of 65535 steps, refused"), line,
         stepsToBytes(QList<ClipboardStep>(65535)), 0, listFullMessage()},
        {QStringLiteral("256 lines, pasted"), line.repeated(kSteps), QByteArray(), kSteps,
         QString()},
    };
    for (const Case &c : cases) {
        putOnClipboard(c.text, c.ownForm);
        const PasteFigures figures = pasteRuns(runs * 4, c.rows, c.message);
        if (!figures.asExpected) {
            std::fprintf(stderr, "%s: not as expected\n", qPrintable(c.name));
            return 1;
        }
        report(c.name, figures.ms, QStringLiteral("ms"), QStringLiteral("< 100 ms"));
        note(QStringLiteral("%1: resident growth over the first paste %2 MiB")
                 .arg(c.name)
                 .arg(figures.rssGrowth, 0, 'f', 1));
    }
    note(QStringLiteral("%1 pastes each; load average %2").arg(runs * 4).arg(loadAverage()));
    return 0;
}
