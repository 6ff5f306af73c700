// The command line as a script runs it, process start included:
// `servo-sequencer-cli program` of a full image (1718 steps, 24052 bytes)
// through the virtual board's unpaced pseudo-terminal, and
// `servo-sequencer-cli check` of a file of 2340 steps, the most a buffer
// file holds. The board runs in a thread of its own, as a device apart.
// `--version` shows what starting the process alone costs, and `program`
// with the board's device path instead of "Comm1" what the port scan of the
// entry costs. `import` of 16 MB of line ends (refused: no step) shows the
// memory a table of millions of rows costs at its peak.
//
//   bench_cli [--runs N]

#include "BenchSupport.h"

#include "board-sim/BoardSimulator.h"
#include "data/SequenceData.h"
#include "files/FileFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace seq;
using namespace seq::bench;

namespace {

QString cliProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../servo-sequencer-cli");
}

struct Timed {
    double ms = 0;
    bool ok = false;
    QByteArray out;
};

// `status`: the exit status the run must end with.
Timed runCli(const QStringList &arguments, int status = 0)
{
    QProcess process;
    const qint64 t0 = nowNs();
    process.start(cliProgram(), arguments);
    const bool finished = process.waitForFinished(60000);
    const qint64 t1 = nowNs();
    Timed timed;
    timed.ms = double(t1 - t0) / 1e6;
    timed.out = process.readAllStandardOutput();
    timed.ok =
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == status;
    if (!timed.ok)
        std::fprintf(stderr, "bench_cli: %s failed: %s\n", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
    return timed;
}

// The peak resident memory of one run of the command line, in MB, as the
// system counts it for the process (wait4); negative when it could not run.
double peakMb(const QStringList &arguments)
{
    QList<QByteArray> words{QFile::encodeName(cliProgram())};
    for (const QString &argument : arguments)
        words << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 127)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

bool writeFile(const QString &path, const Declaration &d)
{
    QFile file(path);
    const QByteArray bytes =
        files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sixteen sequences of 2340 steps in all, every step distinct.
void fillLargestFile(Declaration &d)
{
    int left = kMaxTotalSteps;
    for (int i = 0; i < kSequences && left > 0; ++i) {
        const int steps = std::min(kSteps, left);
        left -= steps;
        d.store.StepCount[i] = std::int16_t(steps);
        for (int k = 0; k < steps; ++k) {
            for (int c = 0; c < kChannels; ++c)
                d.store.Sequences[i].position(c, k) =
                    std::uint8_t(1 + (i * 53 + k * 19 + c * 11) % 255);
            d.store.Sequences[i].StepTime[k] = std::int16_t(20 * (1 + (i + k) % 30));
        }
    }
}

bool measure(int runs)
{
    QTemporaryDir dir;
    BoardThread board;
    if (!dir.isValid() || !board.start()) {
        std::fprintf(stderr, "bench_cli: cannot start the board\n");
        return false;
    }
    auto full = std::make_unique<Declaration>();
    fillFullStore(*full);
    OffsetCalc(full->store);
    const QString fullFile = dir.filePath(QStringLiteral("full.dat"));
    auto largest = std::make_unique<Declaration>();
    fillLargestFile(*largest);
    const QString largestFile = dir.filePath(QStringLiteral("largest.dat"));
    if (!writeFile(fullFile, *full) || !writeFile(largestFile, *largest))
        return false;

    const QString lineEnds = dir.filePath(QStringLiteral("line-ends.csv"));
    QFile table(lineEnds);
    if (!table.open(QIODevice::WriteOnly) ||
        table.write(QByteArray(16'000'000, '\n')) != 16'000'000)
        return false;
    table.close();

    const QString link = board.onBoard([](sim::BoardSimulator &b) { return b.linkPath(); });
    QList<double> start, program, programByPath, check, importPeak;
    for (int r = 0; r < runs; ++r) {
        const Timed version = runCli({QStringLiteral("--version")});
        const Timed programmed =
            runCli({QStringLiteral("program"), fullFile, QStringLiteral("--port"),
                    QStringLiteral("Comm1"), QStringLiteral("--quiet")});
        const Timed byPath = runCli({QStringLiteral("program"), fullFile, QStringLiteral("--port"),
                                     link, QStringLiteral("--quiet")});
        // 2340 steps are more than the board's flash holds: check says so
        // and ends with 1.
        const Timed checked = runCli({QStringLiteral("check"), largestFile}, 1);
        if (!version.ok || !programmed.ok || !byPath.ok || !checked.ok)
            return false;
        if (!checked.out.contains("Flash: 32760 of 24064 bytes")) {
            std::fprintf(stderr, "bench_cli: check did not read the whole file\n");
            return false;
        }
        const double peak =
            peakMb({QStringLiteral("import"), lineEnds, QStringLiteral("--into"),
                    dir.filePath(QStringLiteral("into.dat")), QStringLiteral("--sequence"),
                    QStringLiteral("0"), QStringLiteral("--quiet")});
        if (peak < 0)
            return false;
        importPeak << peak;
        start << version.ms;
        program << programmed.ms;
        programByPath << byPath.ms;
        check << checked.ms;
    }
    // The image arrived whole: the board holds what was programmed.
    const int stored = board.onBoard([](sim::BoardSimulator &b) { return b.flash().bytesUsed(); });
    if (stored != full->store.FlashBytes) {
        std::fprintf(stderr, "bench_cli: the board holds %d bytes, not %d\n", stored,
                     int(full->store.FlashBytes));
        return false;
    }

    heading(QStringLiteral("servo-sequencer-cli, process start included"));
    report(QStringLiteral("--version (process start and end)"), start, QStringLiteral("ms"), {});
    report(QStringLiteral("program, full image (24052 bytes), unpaced board"), program,
           QStringLiteral("ms"), QStringLiteral("< 300 ms"));
    report(QStringLiteral("program, the board's device path (no port scan)"), programByPath,
           QStringLiteral("ms"), {});
    report(QStringLiteral("check, 2340 steps"), check, QStringLiteral("ms"),
           QStringLiteral("< 50 ms"));
    report(QStringLiteral("import, 16 MB of line ends: peak resident memory"), importPeak,
           QStringLiteral("MB"), QStringLiteral("< 100 MB"));
    note(QStringLiteral("load average %1").arg(loadAverage(), 0, 'f', 1));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QCoreApplication app(argc, argv);
    return measure(runsOption(QCoreApplication::arguments(), 15)) ? 0 : 1;
}
