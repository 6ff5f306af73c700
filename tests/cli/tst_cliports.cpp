// servo-sequencer-cli list-ports, play, stop and pose against virtual boards,
// the help of every command, and command lines that cannot be used.

#include "cli/CliProcess.h"
#include "support/BoardExchange.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

namespace {

// Runs the command-line program as a separate process and judges it by its exit code, its two
// outputs and the bytes a simulated board in this process received. Boards register in one
// temporary runtime directory, which initTestCase sets up before a test starts its own board.
// Boards are local to a test, so a board running alone is found as Comm1; one left over could
// shift the entries. Methods ending in _data fill the rows on which the test of the same name
// runs. The exit codes expected are 0 for success, 1 for a port that cannot be used and 2 for an
// unusable command line.
const QStringList kCommands{"list-ports", "program", "read",  "erase",  "play",
                            "stop",       "pose",    "check", "export", "import"};

// Returns a board that is already running, or null when it does not start, so callers check the
// pointer before using it. The caller owns the board and has to keep it alive while a command
// talks to it. The flash is empty unless one is passed.
std::unique_ptr<sim::BoardSimulator> boardNamed(const QString &name,
                                                const sim::BoardFlash &flash = {})
{
    sim::BoardOptions options;
    options.linkName = name;
    options.flash = flash;
    auto board = std::make_unique<sim::BoardSimulator>(options);
    return board->start() ? std::move(board) : nullptr;
}

} // namespace

class TestCliPorts : public QObject {
    Q_OBJECT

    std::unique_ptr<TempRuntimeDir> m_runtime;

private Q_SLOTS:
    // A skip here skips the whole class, so no test runs without the program. The runtime
    // directory comes after that check and stays until the test object goes, longer than the
    // boards local to the tests.
    void initTestCase()
    {
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
        m_runtime = std::make_unique<TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
    }

    // The entries as the window offers them: the virtual boards first, by
    // name, each with its link and the terminal it opens, then the
    // machine's ports; always eight.
    void listPorts()
    {
        // "bbb" is started before "aaa" so that a listing in order of start would fail: Comm1 has
        // to be "aaa", the board started last.
        const auto second = boardNamed("bbb");
        const auto first = boardNamed("aaa");
        QVERIFY(first && second);
        const CliRun run = runCli({"list-ports"});
        QVERIFY2(run.exitCode == 0, run.shown());
        const QStringList lines = run.outLines();
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0],
                 QStringLiteral("Comm1  %1 (%2)").arg(first->linkPath(), first->devicePath()));
        QCOMPARE(lines[1],
                 QStringLiteral("Comm2  %1 (%2)").arg(second->linkPath(), second->devicePath()));
        for (int n = 0; n < 8; ++n)
            QVERIFY(lines[n].startsWith(QStringLiteral("Comm%1  ").arg(n + 1)));

        const CliRun json = runCli({"list-ports", "--json"});
        QVERIFY2(json.exitCode == 0, json.shown());
        const QStringList events = json.outLines();
        // Eight port events and a closing "done" make nine, so events[1] is Comm2 and events[8] is
        // the end.
        QCOMPARE(events.size(), 9);
        const QJsonObject port = QJsonDocument::fromJson(events[1].toUtf8()).object();
        QCOMPARE(port.value("event").toString(), QStringLiteral("port"));
        QCOMPARE(port.value("entry").toString(), QStringLiteral("Comm2"));
        QCOMPARE(port.value("device").toString(), second->linkPath());
        QCOMPARE(port.value("opens").toString(), second->devicePath());
        QCOMPARE(QJsonDocument::fromJson(events[8].toUtf8()).object().value("event").toString(),
                 QStringLiteral("done"));
    }

    // What the window's sequence dialog and sliders send, seen by the board.
    void playStopAndPose()
    {
        // Sequence 0 gets 2 steps and sequence 1 gets 3, so sequence 1 has something to play.
        const auto board = boardNamed("board", flashWith({2, 3}));
        QVERIFY(board);
        CliRun run = runCli({"play", "1", "--port", "Comm1"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.outLines(), QStringList{"Sent: play sequence 1"});
        // Polled, because the command may have exited before the board has taken in what it sent.
        // The stop below names the port by its link instead of its entry, so both ways are
        // covered.
        QTRY_COMPARE(board->playingSequence(), 1);

        run = runCli({"stop", "--port", board->linkPath()});
        QVERIFY2(run.exitCode == 0, run.shown());
        QTRY_COMPARE(board->playingSequence(), -1);

        // Drops the bytes of play and stop, so that the ten bytes counted below come from pose
        // alone.
        board->clearHistory();
        // An angle counts two positions a degree from the centre, 128: -20 degrees gives 128 - 40
        // = 88 (0x58) and 63.5 degrees gives 128 + 127 = 255. 10.3 degrees would be 148.6 and is
        // expected as 148 (0x94), not rounded up. Five values make five pairs of bytes, in the
        // order given and not by channel. Channels 0, 3, 5 and 7 have the code 8 + channel, but
        // channel 11 has 0x2B, so the codes are not one plain run.
        run = runCli({"pose", "--port", "Comm1", "--raw", "0=200", "5=-20deg", "11=63.5\u00B0",
                      "3=1", "7=10.3deg"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QTRY_COMPARE(board->receivedBytes().size(), 10);
        // Each position as a slider sends it: the channel's code, then the position.
        QCOMPARE(board->receivedBytes(), QByteArray("\x08\xC8\x0D\x58\x2B\xFF\x0B\x01\x0F\x94"));
        QCOMPARE(board->position(0), 200);
        QCOMPARE(board->position(5), 88);
        QCOMPARE(board->position(11), 255);
        QCOMPARE(run.outLines().value(1), QStringLiteral("Sent: channel 5 to 88 (-20\u00B0)"));
    }

    void poseNumbers_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("positions"); // of channels 0, 1, 2, ...
        // 30 becomes 128 + 30 = 158 (0x9E), and -127 and 127 reach the ends, 1 and 255. A leading
        // plus is accepted, and 0 is the centre, 0x80.
        QTest::newRow("offsets from the centre")
            << QStringList{"30", "-127", "127", "0", "+5", "-1"}
            << QByteArray("\x9E\x01\xFF\x80\x85\x7F");
        // The same 30 is now the position itself, 0x1E.
        QTest::newRow("raw positions")
            << QStringList{"--raw", "30", "1", "255", "128"} << QByteArray("\x1E\x01\xFF\x80");
        QTest::newRow("angles either way")
            << QStringList{"15deg", "-63.5\u00B0"} << QByteArray("\x9E\x01");
        // --raw changes bare numbers only: an angle still counts from the centre, 128 + 2 * 15 =
        // 158.
        QTest::newRow("angles with --raw")
            << QStringList{"--raw", "15deg", "-63.5\u00B0"} << QByteArray("\x9E\x01");
    }

    // A bare number means what the number box under a slider means, the
    // offset from the centre; a raw position needs --raw.
    void poseNumbers()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, positions);
        const auto board = boardNamed("board");
        QVERIFY(board);
        QStringList arguments{"pose", "--port", "Comm1"};
        int channel = 0;
        // Values get channels 0, 1, 2 and so on in turn. An option such as --raw is passed on as
        // it is and uses up no channel, while "-127" has a single dash and so counts as a value:
        // "1=-127".
        for (const QString &value : values)
            arguments << (value.startsWith("--")
                              ? value
                              : QStringLiteral("%1=%2").arg(channel++).arg(value));
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 0, run.shown());
        QTRY_COMPARE(board->receivedBytes().size(), 2 * positions.size());
        // The cast to an unsigned byte matters where char is signed: 0x9E would otherwise compare
        // as -98 instead of 158.
        for (int c = 0; c < positions.size(); ++c)
            QCOMPARE(board->position(c), int(std::uint8_t(positions[c])));
    }

    // A port another program holds open says so, by the entry or the device
    // it was named with, and not as a missing permission.
    void portHeldByAnotherProgram()
    {
        const auto board = boardNamed("board");
        QVERIFY(board);
        // Follows the link to the terminal device itself, so the holder and the command contend
        // for the same device, and the second command can name it by its path.
        const QString device = QFileInfo(board->linkPath()).canonicalFilePath();
        // QSerialPort opens a device with exclusive access, which makes this process the other
        // program as the command sees it.
        QSerialPort holder(device);
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        CliRun run = runCli({"erase", "--port", "Comm1"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errLines(), QStringList{"Comm1 is in use by another program"});
        run = runCli({"pose", "--port", device, "0=5"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errLines(), QStringList{device + " is in use by another program"});
        // Neither refused command may have sent anything to the board.
        QCOMPARE(board->receivedBytes(), QByteArray());

        // With the holder gone the same entry works again, which shows that the refusals came from
        // the port being held.
        holder.close();
        run = runCli({"pose", "--port", "Comm1", "0=5"});
        QVERIFY2(run.exitCode == 0, run.shown());
    }

    // A port that cannot be opened is a failure, told with its device.
    void portThatCannotBeOpened()
    {
        // A path is a valid form of --port, so this gets past the command line check and ends with
        // 1, unlike the bare "ttyUSB0" in badUsage_data, which ends with 2.
        const CliRun run = runCli({"erase", "--port", "/no/such/tty"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("Cannot open /no/such/tty: "), run.shown());
    }

    // The empty command stands for --help given to the program itself. A command added to
    // kCommands gets a row here and is also expected in the program's own list.
    void help_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("program's") << QString();
        for (const QString &command : kCommands)
            QTest::newRow(qPrintable(command)) << command;
    }

    // --help for the program lists every command; for a command, its usage,
    // arguments and options.
    void help()
    {
        QFETCH(QString, command);
        const CliRun run =
            runCli(command.isEmpty() ? QStringList{"--help"} : QStringList{command, "--help"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.err, QString());
        if (command.isEmpty()) {
            // The line break and two spaces before the name and the space after it tie the match
            // to an entry of the list; a mention of the command in running text does not count.
            for (const QString &each : kCommands)
                QVERIFY2(run.out.contains(QStringLiteral("\n  %1 ").arg(each)), qPrintable(each));
            return;
        }
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: servo-sequencer-cli %1 ").arg(command)),
                 run.shown());
        QVERIFY(run.out.contains("--json"));
        QVERIFY(run.out.contains("--quiet"));
    }

    // Complaints are matched as parts of standard error, so each row gives only the words that
    // tell its error apart. The files named are not created by the test: the command line has to
    // be refused on its own account.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no command") << QStringList{} << "Usage:";
        QTest::newRow("unknown command") << QStringList{"flash"} << "unknown command \"flash\"";
        QTest::newRow("unknown option")
            << QStringList{"erase", "--port", "Comm1", "--colour"} << "colour";
        QTest::newRow("program without a file")
            << QStringList{"program", "--port", "Comm1"} << "program needs 1 argument";
        QTest::newRow("program without a port")
            << QStringList{"program", "a.dat"} << "program needs --port PORT";
        QTest::newRow("two files to read into")
            << QStringList{"read", "a.dat", "b.dat", "--port", "Comm1"} << "\"b.dat\"";
        QTest::newRow("entry beyond Comm8")
            << QStringList{"erase", "--port", "Comm9"} << "--port takes an entry";
        QTest::newRow("device without a path")
            << QStringList{"erase", "--port", "ttyUSB0"} << "--port takes an entry";
        QTest::newRow("no timeout")
            << QStringList{"erase", "--port", "Comm1", "--timeout", "0"} << "--timeout takes";
        QTest::newRow("timeout not a number")
            << QStringList{"erase", "--port", "Comm1", "--timeout", "soon"} << "--timeout takes";
        QTest::newRow("sequence 16")
            << QStringList{"play", "16", "--port", "Comm1"} << "the sequence is 0 .. 15";
        QTest::newRow("sequence not a number")
            << QStringList{"play", "one", "--port", "Comm1"} << "the sequence is 0 .. 15";
        QTest::newRow("pose of nothing")
            << QStringList{"pose", "--port", "Comm1"} << "pose needs 1 argument";
        // Each bad value follows a good one, 1=100, so a pose with one bad value must send nothing
        // at all. Channels end at 11 and positions run from 1 to 255: 64 degrees would be 128 +
        // 128 = 256, -64 degrees would be 0, and a bare 200 is an offset, giving 328. Fractions
        // are taken only for angles, so 10.5 is refused.
        for (const char *pose : {"12=100", "0=256", "0=64deg", "0=-64\u00B0", "0=abc", "0=10.5",
                                 "100", "=5", "0=128", "0=-128", "0=200"})
            QTest::newRow(qPrintable(QStringLiteral("pose %1").arg(QString::fromUtf8(pose))))
                << QStringList{"pose", "--port", "Comm1", "1=100", QString::fromUtf8(pose)}
                << "is not CH=POS";
        // With --raw the range applies to the number itself, so 0 is too low though it is the
        // centre as an offset. 64 degrees still comes to 256 and is refused here as well.
        for (const char *pose : {"0=0", "0=256", "0=-5", "0=64deg"})
            QTest::newRow(qPrintable(QStringLiteral("raw pose %1").arg(QString::fromUtf8(pose))))
                << QStringList{"pose", "--port", "Comm1", "--raw", "1=100", QString::fromUtf8(pose)}
                << "is not CH=POS";
        QTest::newRow("servo speed")
            << QStringList{"check", "a.dat", "--servo-speed", "2"} << "--servo-speed takes";
        // The line break in the complaint requires the message to end there, with nothing added
        // after N.
        QTest::newRow("export without a sequence")
            << QStringList{"export", "a.dat"} << "export needs --sequence N\n";
        QTest::newRow("import without a sequence")
            << QStringList{"import", "a.csv", "--into", "b.dat"} << "import needs --sequence N\n";
        QTest::newRow("export of a sequence not given")
            << QStringList{"export", "a.dat", "--sequence", ""} << "--sequence takes";
        QTest::newRow("export as xml")
            << QStringList{"export", "a.dat", "--sequence", "1", "--format", "xml"}
            << "--format takes csv or json";
        QTest::newRow("json export to standard output")
            << QStringList{"export", "a.dat", "--sequence", "1", "--json"} << "--output";
        QTest::newRow("import without a file")
            << QStringList{"import", "a.csv", "--sequence", "1"} << "import needs --into FILE";
    }

    // A command line that cannot be used ends with 2 and says why, before
    // anything reaches the board.
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, complaint);
        const auto board = boardNamed("board");
        QVERIFY(board);
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 2, run.shown());
        QVERIFY2(run.err.contains(complaint), run.shown());
        QCOMPARE(run.out, QString());
        // Bytes that should not come cannot be polled for, so the board gets 50 ms in which a
        // stray one could arrive. Without the wait the comparison could pass too early.
        QTest::qWait(50);
        QCOMPARE(board->receivedBytes(), QByteArray());
    }
};

#else

// Has the same name as the full class, so that the main macro and the moc include below serve both
// builds.
class TestCliPorts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Makes a build without the simulator report a skip instead of a pass with nothing tested.
    void skipped() { QSKIP("built without the virtual board"); }
};

#endif

// A main without a GUI: the tests need an event loop for their waits but no display.
QTEST_GUILESS_MAIN(TestCliPorts)
#include "tst_cliports.moc"
