// Saving and loading a full buffer file (16 sequences of 256 steps, 4096 in
// all) with "Save Buffer" and "Load Buffer" of the real main window, the file
// dialog answering at once. The text format alone, in memory, beside it; and
// the refused load of a file with a label of 15 MB.
//
//   bench_files [--runs N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "data/SequenceData.h"
#include "files/FileFormat.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

bool sameStore(const Declaration &a, const Declaration &b)
{
    if (a.store.StepCount != b.store.StepCount)
        return false;
    for (int i = 0; i < kSequences; ++i)
        for (int k = 0; k < a.store.StepCount[i]; ++k) {
            if (a.store.Sequences[i].StepTime[k] != b.store.Sequences[i].StepTime[k])
                return false;
            for (int c = 0; c < kChannels; ++c)
                if (a.store.Sequences[i].position(c, k) != b.store.Sequences[i].position(c, k))
                    return false;
        }
    return true;
}

QString last(const RecordingMessenger &messages)
{
    return messages.texts.value(messages.texts.size() - 1);
}

// The main window over its own state, its messages recorded and its file
// dialog answering `path` at once.
struct FilesWindow {
    explicit FilesWindow(const QString &path)
    {
        dialog.path = path;
        w.setMessenger(&messages);
        w.setFileDialog(&dialog);
        w.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&w); }

    std::unique_ptr<Declaration> d = std::make_unique<Declaration>();
    Form1 w{*d};
    RecordingMessenger messages;
    FixedFileDialog dialog;
};

// Saves and loads a file of `total` steps `runs` times. A load the program
// refuses is timed all the same, up to its message.
bool measure(int total, int runs, const QString &path)
{
    QList<double> save, load, fileBytes, write, read;
    QString loadAnswer;
    for (int r = 0; r < runs; ++r) {
        FilesWindow window(path);
        if (!window.exposed())
            return false;
        auto &[d, w, messages, dialog] = window;
        fillStore(*d, total);
        test::stepList(w).reloadShownSequence();
        const auto saved = std::make_unique<Declaration>(*d);

        // A store larger than the flash takes is reported before the save
        // says it is done.
        qint64 t0 = nowNs();
        test::ui(w).SaveBuffer->trigger();
        save << double(nowNs() - t0) / 1e6;
        if (last(messages) != QStringLiteral("Data Saved!")) {
            std::fprintf(stderr, "bench_files: %s\n", qPrintable(messages.texts.join(u'/')));
            return false;
        }
        fileBytes << double(QFile(path).size());

        DataInit(d->store);
        test::stepList(w).reloadShownSequence();
        messages.texts.clear();
        t0 = nowNs();
        test::ui(w).LoadBuffer->trigger();
        load << double(nowNs() - t0) / 1e6;
        loadAnswer = last(messages);
        if (loadAnswer == QStringLiteral("Data Loaded!") && !sameStore(*d, *saved)) {
            std::fprintf(stderr, "bench_files: the load brought other data back\n");
            return false;
        }

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        t0 = nowNs();
        const files::ReadResult<files::BufferData> parsed = files::readBufferFile(bytes);
        read << double(nowNs() - t0) / 1e6;
        if (parsed.ok()) {
            t0 = nowNs();
            const QByteArray written = files::writeBufferFile(*parsed.data).value();
            write << double(nowNs() - t0) / 1e6;
        }
    }
    heading(QStringLiteral("Buffer file of %1 steps (%2 bytes)")
                .arg(total)
                .arg(qint64(median(fileBytes))));
    report(QStringLiteral("\"Save Buffer\""), save, QStringLiteral("ms"),
           QStringLiteral("< 20 ms"));
    report(QStringLiteral("\"Load Buffer\""), load, QStringLiteral("ms"),
           QStringLiteral("< 20 ms"));
    if (loadAnswer != QStringLiteral("Data Loaded!"))
        note(QStringLiteral("the load is refused: \"%1\"").arg(loadAnswer));
    if (!write.isEmpty())
        report(QStringLiteral("text format only, write"), write, QStringLiteral("ms"), {});
    report(QStringLiteral("text format only, read"), read, QStringLiteral("ms"), {});
    return true;
}

// Loads a file whose first label is 15 MB long, as a damaged or hostile
// file can hold, `runs` times: the load is refused. Timed up to its message
// and the window drawn afterwards, where a label that long would take its
// time.
bool measureHugeLabel(int runs, const QString &path)
{
    QByteArray bytes =
        files::writeBufferFile(*files::BufferData::from(Configuration(), SequenceStore())).value();
    bytes.replace("\r\nCh0\r\n", "\r\n" + QByteArray(15 * 1024 * 1024, 'x') + "\r\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QList<double> load;
    QString answer;
    for (int r = 0; r < runs; ++r) {
        FilesWindow window(path);
        if (!window.exposed())
            return false;
        const qint64 t0 = nowNs();
        test::ui(window.w).LoadBuffer->trigger();
        window.w.grab(); // and the window drawn with what it shows now
        load << double(nowNs() - t0) / 1e6;
        answer = last(window.messages);
    }
    heading(QStringLiteral("Buffer file with a label of 15 MB (%1 bytes)").arg(bytes.size()));
    report(QStringLiteral("\"Load Buffer\" and drawing the window"), load, QStringLiteral("ms"),
           {});
    note(QStringLiteral("the load answers \"%1\"").arg(answer));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const int runs = runsOption(QCoreApplication::arguments(), 10);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.dat"));
    bool ok = measure(kSequences * kSteps, runs, path);
    ok = measure(kMaxTotalSteps, runs, path) && ok;
    ok = measureHugeLabel(runs, folder.filePath(QStringLiteral("label.dat"))) && ok;
    return ok ? 0 : 1;
}
