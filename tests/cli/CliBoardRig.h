#pragma once

// The virtual board and the files that the command line's flash tests share:
// a board registered in a runtime folder of the test's own, a buffer file
// made from a filled store, and the progress lines the command line writes.

#include "cli/CliProcess.h"
#include "support/FlashRig.h"
#include "support/TempRuntimeDir.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#ifdef SERVO_HAVE_BOARD_SIM

namespace seq::test {

// 1718 steps in seven sequences, 24052 image bytes: the most the board holds.
inline const QList<int> kFullImage{256, 256, 256, 256, 256, 256, 182};

struct Board {
    explicit Board(const sim::BoardOptions &options = {})
        : board(std::make_unique<sim::BoardSimulator>(options))
    {
    }
    bool start() { return runtime.isValid() && board->start(); }
    TempRuntimeDir runtime; // before the board: it registers there
    std::unique_ptr<sim::BoardSimulator> board;
};

// A buffer file of `counts` steps, with a label and a name that need quoting.
// Every step lasts `stepMs` unless it is 0.
inline QString writeSource(const QTemporaryDir &dir, const QList<int> &counts,
                           std::unique_ptr<Declaration> &d, int stepMs = 0)
{
    d = std::make_unique<Declaration>();
    StepListModel list(d->store, d->edit);
    fillStore(*d, list, counts);
    if (stepMs != 0) {
        for (SequenceRecord &sequence : d->store.Sequences)
            sequence.StepTime.fill(std::int16_t(stepMs));
    }
    d->config.ChannelLabel[3] = QStringLiteral("Elbow, left");
    d->config.SequenceName[2] = QStringLiteral("Wave \"hello\"");
    d->config.ConstraintMin[5] = -60;
    const QString path = dir.filePath(QStringLiteral("source.dat"));
    return writeBytes(path, bufferFileOf(*d)) ? path : QString();
}

inline QStringList tenthLines(const QString &operation, int bytes)
{
    QStringList lines;
    for (int tenth = 1; tenth <= 10; ++tenth)
        lines << QStringLiteral("%1: %2 % (%3 of %4 bytes)")
                     .arg(operation)
                     .arg(tenth * 10)
                     .arg(tenth == 10 ? bytes : bytes * tenth / 10)
                     .arg(bytes);
    return lines;
}

inline QStringList progressLines(const CliRun &run)
{
    static const QRegularExpression progress(QStringLiteral("^[a-z]+: \\d+ % \\("));
    return run.errLines().filter(progress);
}

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
