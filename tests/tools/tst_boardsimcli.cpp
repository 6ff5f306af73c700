// The servo-board-sim program as a user runs it.

#include "board-sim/BoardSimulator.h"
#include "board-sim/PortDirectory.h"
#include "support/BoardExchange.h"
#include "support/SerialPeer.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

using namespace seq::sim;

// Starts the built program as a child process and judges it by its exit code, its output and the
// links in the port directory. Runs that end by themselves go through runToEnd(); tests that talk
// to the running board keep their own QProcess, wait for its "Press Ctrl+C" line and then open its
// port as the PC.
class TestBoardSimCli : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;
    QString m_program;

    // An exitCode of -1 stands for a run that did not start, did not end in time or crashed, so it
    // never passes for a success.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run runToEnd(const QStringList &arguments)
    {
        QProcess process;
        process.start(m_program, arguments);
        Run run;
        // On a timeout the default Run is returned with empty texts, and the QProcess destructor
        // kills the child that is still running.
        if (!process.waitForFinished(30000))
            return run;
        // exitCode() means nothing after a crash, hence the check of the exit status first.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<seq::test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
        // The macro is a string literal that the compiler joins with the rest, so the program is
        // looked up relative to the test's build folder.
        m_program = QStringLiteral(SERVO_TEST_BUILD_DIR "/../tools/board-sim/servo-board-sim");
        // Skipping here, in initTestCase(), skips all tests of the class, so a build without the
        // tool does not fail.
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("servo-board-sim is not built");
    }

    void helpListsOptionsAndFaults()
    {
        const Run run = runToEnd({"--help"});
        QCOMPARE(run.exitCode, 0);
        // Passes the word as the message, so a failure names the option or fault that the help
        // text lacks.
        for (const char *word :
             {"--verbose", "--flash", "--delay", "--paced", "--fault", "--name", "--headless",
              "--geometry", "--servo-speeds", "no-ack", "vanish-mid"})
            QVERIFY2(run.out.contains(QLatin1String(word)), word);
    }

    void unusableArgumentsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A piece of the error text that names the culprit, either the option or the bad value
        // itself.
        QTest::addColumn<QString>("complaint");
        QTest::newRow("unknown fault") << QStringList{"--fault", "nope"} << "unknown fault";
        QTest::newRow("bad delay") << QStringList{"--delay", "soon"} << "--delay";
        QTest::newRow("unknown option") << QStringList{"--colour"} << "colour";
        QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
        QTest::newRow("path as name") << QStringList{"--name", "a/b"} << "--name";
        QTest::newRow("size as geometry") << QStringList{"--geometry", "640x480"} << "--geometry";
        // A geometry here is a place with both offsets, such as the -0+40 used further down; a
        // size or a single offset is refused.
        QTest::newRow("half a geometry") << QStringList{"--geometry", "+10"} << "--geometry";
        QTest::newRow("too slow a servo") << QStringList{"--servo-speeds", "2"} << "--servo-speeds";
        // One bad entry refuses the whole list, even after a good one.
        QTest::newRow("not a speed")
            << QStringList{"--servo-speeds", "0.1,fast"} << "--servo-speeds";
        // One speed more than the board has channels.
        QTest::newRow("thirteen speeds")
            << QStringList{"--servo-speeds", "0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1"}
            << "--servo-speeds";
        QTest::newRow("missing flash file")
            << QStringList{"--flash", "/no/such/file"} << "/no/such/file";
    }

    void unusableArgumentsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, complaint);
        const Run run = runToEnd(arguments);
        // A run that timed out also has a nonzero code, but its error text is empty, so the next
        // check still fails it.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        // A refused start must not leave a port link behind.
        QVERIFY(portLinks().isEmpty());
    }

    // No usable runtime location: the program says so and ends with an error
    // instead of making its port directory somewhere else.
    void withoutARuntimeLocationItEndsWithAnError()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        // Without XDG_RUNTIME_DIR, Qt falls back to a folder below the temporary one. Its parent
        // does not exist here, so that folder cannot be made either. Only the child gets this
        // environment.
        environment.insert("TMPDIR", scratch.path() + "/missing/tmp");
        // An empty location joined with "/name" would be a path at the root, so the root is listed
        // before and after the run. Hidden and System also bring in dot files and broken links.
        const auto atRoot = [] {
            return QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot);
        };
        const QStringList rootBefore = atRoot();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_program, {"--headless"});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains("servo-board-sim: there is no runtime folder"), qPrintable(err));
        QVERIFY(!process.readAllStandardOutput().contains("Virtual board on"));
        QCOMPARE(atRoot(), rootBefore); // nothing was made at the root
    }

    void runsUntilSignalledAndCleansUp_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("fault");
        // What the PC gets back for an erase. The fault row replaces the usual 0xFF with 0x41, the
        // letter A.
        QTest::addColumn<QByteArray>("eraseAnswer");
        QTest::addColumn<QStringList>("mode");
        const QStringList headless{"--headless"};
        QTest::newRow("SIGTERM") << int(SIGTERM) << QString() << QByteArray("\xFF") << headless;
        QTest::newRow("SIGINT") << int(SIGINT) << QString() << QByteArray("\xFF") << headless;
        QTest::newRow("fault from the start")
            << int(SIGTERM) << "wrong-ack:0x41" << QByteArray("A") << headless;
        // Without --headless the program opens its window, and a signal must end that mode just as
        // cleanly.
        QTest::newRow("window, SIGTERM")
            << int(SIGTERM) << QString() << QByteArray("\xFF") << QStringList{};
        QTest::newRow("window at a place, SIGINT")
            << int(SIGINT) << QString() << QByteArray("\xFF") << QStringList{"--geometry", "-0+40"};
    }

    void runsUntilSignalledAndCleansUp()
    {
        QFETCH(int, signal);
        QFETCH(QString, fault);
        QFETCH(QByteArray, eraseAnswer);
        QFETCH(QStringList, mode);

        // Another board comes first by name, so this one is the second entry.
        BoardOptions first;
        first.linkName = "aaa";
        // This board lives in the test process until the function ends, so its link must still be
        // there after the program has removed its own.
        BoardSimulator other(first);
        QVERIFY(other.start());

        QTemporaryDir files;
        const QByteArray flash = seq::test::flashWith({2}).bytes();
        QFile flashFile(files.filePath("flash.bin"));
        QVERIFY(flashFile.open(QIODevice::WriteOnly));
        flashFile.write(flash);
        // Closing writes out the buffered bytes before the program reads the file.
        flashFile.close();

        QStringList arguments =
            QStringList{"--verbose", "--name", "zzz", "--flash", flashFile.fileName()} + mode;
        if (!fault.isEmpty())
            arguments << "--fault" << fault;
        QProcess process;
        QString out;
        // Output arrives in pieces of arbitrary size, so it is collected and searched as a whole.
        connect(&process, &QProcess::readyReadStandardOutput, this,
                [&] { out += QString::fromLocal8Bit(process.readAllStandardOutput()); });
        process.start(m_program, arguments);
        // The lines checked next without waiting have to be printed before this one.
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("Press Ctrl+C"), 20000);
        QVERIFY2(out.contains("Pick \"Comm2\" in Servo Sequencer"), qPrintable(out));
        const QString link = portDirectory() + "/zzz";
        QVERIFY(out.contains(link));
        // The program prints both the link and the device it points to.
        QVERIFY(out.contains(QFileInfo(link).symLinkTarget()));

        seq::test::SerialPeer pc;
        QVERIFY(pc.open(link));
        pc.send(QByteArray(1, '\x06'));
        // The answer is the header and the image; the log line below counts only the image, 2
        // steps of 14 bytes = 28.
        QCOMPARE(pc.take(flash.size()), flash);
        pc.send(QByteArray(1, '\x07'));
        QCOMPARE(pc.take(1), eraseAnswer);
        // The log comes through a different channel from the serial answer and may lag behind it,
        // so it is waited for.
        QTRY_VERIFY(out.contains("read: 28 bytes") && out.contains("erase"));
        QVERIFY(out.contains("in   06"));

        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(20000));
        // An unhandled signal would count as a crash, so a normal exit shows that the program
        // caught it and shut down in order.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // Asks for the link itself: exists() follows links and would also be false for a leftover
        // one whose device is gone.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(portLinks(), QStringList{"aaa"});
    }

    void aFloodIsCountedAtTheEnd()
    {
        QProcess process;
        QString out;
        connect(&process, &QProcess::readyReadStandardOutput, this,
                [&] { out += QString::fromLocal8Bit(process.readAllStandardOutput()); });
        process.start(m_program, {"--headless", "--name", "flood", "--fault", "flood:100000"});
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("Press Ctrl+C"), 20000);
        QVERIFY(out.contains("Fault: flood:100000"));
        seq::test::SerialPeer pc;
        QVERIFY(pc.open(portDirectory() + "/flood"));
        // The PC has sent nothing; these bytes come from the fault alone.
        QCOMPARE(pc.take(1000).size(), 1000);
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        static const QRegularExpression flooded("Flooded (\\d+) bytes");
        const QRegularExpressionMatch m = flooded.match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        // How much was flooded by the time of the signal depends on timing, but it cannot be less
        // than the 1000 bytes already received.
        QVERIFY(m.captured(1).toLongLong() >= 1000);
    }

    void endsWhenTheBoardGoesAway()
    {
        QProcess process;
        QString out;
        connect(&process, &QProcess::readyReadStandardOutput, this,
                [&] { out += QString::fromLocal8Bit(process.readAllStandardOutput()); });
        // With this fault the board disappears while answering a read, here after 0 bytes.
        process.start(m_program, {"--name", "gone", "--fault", "vanish-mid:0"});
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("Press Ctrl+C"), 20000);
        seq::test::SerialPeer pc;
        QVERIFY(pc.open(portDirectory() + "/gone"));
        pc.send(QByteArray(1, '\x06'));
        // No signal is sent: the program must notice by itself that its board is gone, end with
        // code 0 and remove its link.
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(portLinks().isEmpty());
    }
};

// The test itself needs no display, even though some rows start the program with its window.
QTEST_GUILESS_MAIN(TestBoardSimCli)
#include "tst_boardsimcli.moc"
