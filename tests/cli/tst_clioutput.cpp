// Where servo-sequencer-cli's results go: a standard output that does not
// take them (a full disk, /dev/full, a reader gone as after "| head -c1"),
// an output that is the command's own input, and an OUT of read that cannot
// be saved. Each is a failure told on standard error, and a transfer under
// way is never cut short by it.

#include "cli/CliProcess.h"
#include "support/BoardExchange.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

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

#ifdef SERVO_HAVE_BOARD_SIM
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
