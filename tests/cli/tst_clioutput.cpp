// Where servo-sequencer-cli's results go: a standard output that does not
// take them (a full disk, /dev/full, a reader gone as after "| head -c1"),
// an output that is the command's own input, and an OUT of read that cannot
// be saved. Each is a failure told on standard error, and a transfer under
// way is never cut short by it.

#include "cli/CliProcess.h"
#include "support/BoardExchange.h"
#include "support/RawPty.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace seq;
using namespace seq::test;

namespace {

// Sequence n of `counts[n]` steps, each a little apart from the last.
std::unique_ptr<Declaration> withSteps(const QList<int> &counts)
{
    auto d = std::make_unique<Declaration>();
    for (int n = 0; n < kSequences && n < counts.size(); ++n) {
        d->store.StepCount[n] = std::int16_t(counts[n]);
        for (int k = 0; k < counts[n]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                d->store.Sequences[n].position(c, k) = std::uint8_t(1 + (k + c) % 255);
            d->store.Sequences[n].StepTime[k] = std::int16_t(20 * (1 + k % 40));
        }
    }
    return d;
}

// The kind of file at `path` (S_IFREG, S_IFIFO, S_IFCHR...), links followed.
mode_t kindOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// The reading end of a FIFO made in `folder`, open before a writer comes, so
// that the writer's open does not wait; what was written is read at the end.
class Fifo {
public:
    explicit Fifo(const QString &path)
        : path_(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Fifo()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;
    bool isValid() const { return fd_ >= 0; }
    const QString &path() const { return path_; }
    QByteArray readAll()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        return bytes;
    }

private:
    QString path_;
    int fd_ = -1;
};

class Folder {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    }
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

#ifdef SERVO_HAVE_BOARD_SIM
struct Board {
    explicit Board(const sim::BoardOptions &options = {})
        : board(std::make_unique<sim::BoardSimulator>(options))
    {
    }
    bool start() { return runtime.isValid() && board->start(); }
    TempRuntimeDir runtime; // before the board: it registers there
    std::unique_ptr<sim::BoardSimulator> board;
};
#endif

} // namespace

class TestCliOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
    }

    void failedStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FILE stands for a sound buffer file
        QTest::addColumn<bool>("closedPipe");       // else /dev/full
        QTest::newRow("check") << QStringList{"check", "FILE"} << false;
        QTest::newRow("check, JSON") << QStringList{"check", "FILE", "--json"} << false;
        QTest::newRow("export") << QStringList{"export", "FILE", "--sequence", "4"} << false;
        QTest::newRow("list-ports") << QStringList{"list-ports"} << false;
        QTest::newRow("help") << QStringList{"export", "--help"} << false;
        QTest::newRow("export into a closed pipe")
            << QStringList{"export", "FILE", "--sequence", "4"} << true;
        QTest::newRow("check into a closed pipe") << QStringList{"check", "FILE"} << true;
    }

    // Standard output that does not take what is written (a full disk, a
    // reader gone) is a failure, told on standard error; no signal ends the
    // program.
    void failedStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, closedPipe);
        Folder files;
        const QString path = files.write("walk.dat", bufferFileOf(*withSteps({0, 12, 0, 0, 256})));
        arguments.replaceInStrings(QStringLiteral("FILE"), path);
        CliProcess cli;
        if (closedPipe)
            cli.setStandardOutputToClosedPipe();
        else
            cli.setStandardOutputFile(QStringLiteral("/dev/full"));
        cli.start(arguments);
        const CliRun run = cli.finish();
        QVERIFY2(!run.crashed, run.shown());
        QCOMPARE(run.exitCode, 1);
        const QString reason =
            closedPipe ? QStringLiteral("Broken pipe") : QStringLiteral("No space left on device");
        QCOMPARE(run.errLines().constLast(),
                 QStringLiteral("servo-sequencer-cli: standard output: ") + reason);
    }

    // export never writes over the file it reads, by --output or by a
    // standard output that is that file; the file stays as it was.
    void exportOverItsOwnInput()
    {
        Folder files;
        const QByteArray bytes = bufferFileOf(*withSteps({0, 12}));
        const QString path = files.write("walk.dat", bytes);
        QVERIFY(QFile::link(path, files.path("link.dat")));
        CliRun run = runCli({"export", path, "--sequence", "1", "-o", files.path("link.dat")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is FILE itself"), run.shown());
        QCOMPARE(fileBytes(path), bytes);

        CliProcess cli;
        cli.setStandardOutputFile(path, QIODevice::Append);
        cli.start({"export", path, "--sequence", "1"});
        run = cli.finish();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("standard output is the file itself"), run.shown());
        QCOMPARE(fileBytes(path), bytes);
    }

    // --output that names a pipe or a device is written to directly: the
    // pipe's reader and the terminal get the table, the pipe stays a pipe
    // and the device a device, and a device that takes nothing (/dev/full)
    // is a failure. One function, in this order: /dev/full is only tried
    // once the pipe and the terminal have shown that nothing is renamed
    // over what --output names (as root a rename would replace /dev/full).
    // import refuses a FILE that is not a regular file, and leaves it.
    void exportIntoAPipeOrADevice()
    {
        Folder files;
        const QString path = files.write("walk.dat", bufferFileOf(*withSteps({0, 12})));
        const CliRun expected = runCli({"export", path, "--sequence", "1"});
        QVERIFY2(expected.exitCode == 0, expected.shown());

        Fifo fifo(files.path("table.pipe"));
        QVERIFY(fifo.isValid());
        CliRun run = runCli({"export", path, "--sequence", "1", "-o", fifo.path()}, 20000);
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(kindOf(fifo.path()), mode_t(S_IFIFO));
        QCOMPARE(fifo.readAll(), expected.out.toUtf8());

        RawPty terminal;
        QVERIFY(terminal.isValid());
        run = runCli({"export", path, "--sequence", "1", "--output", terminal.slavePath()});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(kindOf(terminal.slavePath()), mode_t(S_IFCHR));
        QTRY_COMPARE(terminal.received(), expected.out.toUtf8());

        run = runCli({"export", path, "--sequence", "1", "-o", "/dev/full"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errLines(), QStringList{"servo-sequencer-cli: Table not saved: /dev/full: "
                                             "No space left on device"});
        QCOMPARE(kindOf("/dev/full"), mode_t(S_IFCHR));

        const CliRun imported = runCli({"import", files.write("t.csv", expected.out.toUtf8()),
                                        "--into", fifo.path(), "--sequence", "0"});
        QCOMPARE(imported.exitCode, 1);
        QVERIFY2(imported.err.contains("is not a regular file"), imported.shown());
        QCOMPARE(kindOf(fifo.path()), mode_t(S_IFIFO));
    }

#ifdef SERVO_HAVE_BOARD_SIM
    // read's OUT a pipe or a device: the buffer file goes to it directly,
    // the same bytes as into a file; /dev/full fails (tried last, as in
    // exportIntoAPipeOrADevice).
    void readIntoAPipeOrADevice()
    {
        sim::BoardOptions options;
        options.flash = flashWith({3, 0, 2});
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("read.dat"));
        CliRun run = runCli({"read", file, "--port", "Comm1", "-q"});
        QVERIFY2(run.exitCode == 0, run.shown());

        Fifo fifo(dir.filePath(QStringLiteral("read.pipe")));
        QVERIFY(fifo.isValid());
        run = runCli({"read", fifo.path(), "--port", "Comm1"}, 20000);
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.outLines(), (QStringList{"Data Flash Read!", "Data Saved!"}));
        QCOMPARE(kindOf(fifo.path()), mode_t(S_IFIFO));
        QCOMPARE(fifo.readAll(), fileBytes(file));

        run = runCli({"read", "/dev/full", "--port", "Comm1"}, 20000);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errLines().constLast(), QStringLiteral("servo-sequencer-cli: Data not saved: "
                                                            "/dev/full: No space left on device"));
        QVERIFY(!run.out.contains("Data Saved!"));
        QCOMPARE(kindOf("/dev/full"), mode_t(S_IFCHR));
    }

    // A reader of standard output that goes away (| head -c1) does not end
    // a read half-way: the board sends its whole answer, the file is saved
    // whole, and the command ends with 1 for the output it could not write.
    void readIntoAClosedPipe_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("messages") << QStringList{};
        QTest::newRow("JSON events, progress among them") << QStringList{"--json"};
    }
    void readIntoAClosedPipe()
    {
        QFETCH(QStringList, mode);
        sim::BoardOptions options;
        options.flash = flashWith({150});
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        CliProcess cli;
        cli.setStandardOutputToClosedPipe();
        cli.start(QStringList{"read", out, "--port", "Comm1"} + mode);
        const CliRun run = cli.finish();
        QVERIFY2(!run.crashed, run.shown());
        QVERIFY2(run.exitCode == 1, run.shown());
        QCOMPARE(run.errLines().constLast(),
                 QStringLiteral("servo-sequencer-cli: standard output: Broken pipe"));
        QCOMPARE(rig.board->sentBytes().size(), rig.board->flash().bytes().size());
        const auto file = files::readBufferFile(fileBytes(out));
        QVERIFY(file.ok());
        QCOMPARE(file.data->stepCount[0], std::int16_t(150));
        const CliRun erase = runCli({"erase", "--port", "Comm1", "--timeout", "2"});
        QVERIFY2(erase.exitCode == 0, erase.shown());
    }

    void readIntoWhatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("out");
        QTest::newRow("a folder that does not exist") << "none/out.dat";
        QTest::newRow("a folder") << ".";
    }

    // OUT that cannot be saved is refused before the transfer, not after it.
    void readIntoWhatCannotBeSaved()
    {
        QFETCH(QString, out);
        sim::BoardOptions options;
        options.flash = flashWith({3});
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const CliRun run = runCli({"read", dir.filePath(out), "--port", "Comm1"});
        QVERIFY2(run.exitCode == 1, run.shown());
        QVERIFY2(run.errLines().value(0).startsWith(
                     QStringLiteral("servo-sequencer-cli: Data cannot be saved: %1: ")
                         .arg(dir.filePath(out))),
                 run.shown());
        QTest::qWait(50);
        QCOMPARE(rig.board->receivedBytes(), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

#endif
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
