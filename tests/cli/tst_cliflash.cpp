// servo-sequencer-cli program, read and erase as separate processes against
// the virtual board over its pseudo-terminal (the program's real
// QSerialPort): the full image there and back to an identical file, the
// failures that write nothing, a board that stops answering, Ctrl+C in the
// middle of a transfer, the progress lines and the JSON events.

#include "cli/CliBoardRig.h"
#include "cli/CliProcess.h"
#include "support/BoardExchange.h"
#include "support/FlashRig.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

class TestCliFlash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
    }

    // The whole image goes to the board and comes back, with the first file
    // as the configuration, to a file identical to the first byte for byte.
    // Standard error is no terminal: the progress is a line per 10 %.
    void programAndReadBackTheFullImage()
    {
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, kFullImage, d);
        QVERIFY(!source.isEmpty());
        const int bytes = d->store.FlashBytes;
        QCOMPARE(bytes, 24052);

        const CliRun program = runCli({"program", source, "--port", "Comm1", "--no-verify"});
        QVERIFY2(program.exitCode == 0, program.shown());
        QCOMPARE(program.outLines(),
                 (QStringList{"Data Loaded!", "Data Flash Erased", "Data Flash Programmed!"}));
        QCOMPARE(progressLines(program), tenthLines("program", bytes));
        QTRY_COMPARE(rig.board->flash(), flashOfStore(*d));

        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        const CliRun read = runCli({"read", copy, "--port", "comm1", "--config", source});
        QVERIFY2(read.exitCode == 0, read.shown());
        QCOMPARE(read.outLines(),
                 (QStringList{"Configuration Loaded!", "Data Flash Read!", "Data Saved!"}));
        QCOMPARE(progressLines(read), tenthLines("read", bytes));
        QCOMPARE(fileBytes(copy), fileBytes(source));
    }

    // The file named on the command line is replaced when it is there: the
    // user named it, nobody is there to be asked, and the command ends.
    void readReplacesTheFileItIsGiven()
    {
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {3, 0, 2}, d);
        QVERIFY(!source.isEmpty());
        const CliRun program = runCli({"program", source, "--port", "Comm1", "--no-verify"});
        QVERIFY2(program.exitCode == 0, program.shown());

        const QString out = dir.filePath(QStringLiteral("out.dat"));
        QVERIFY(writeBytes(out, "an older file\r\n"));
        const CliRun read = runCli({"read", out, "--port", "Comm1", "--config", source}, 20000);
        QVERIFY2(read.finished, read.shown());
        QVERIFY2(read.exitCode == 0, read.shown());
        QCOMPARE(read.outLines(),
                 (QStringList{"Configuration Loaded!", "Data Flash Read!", "Data Saved!"}));
        QCOMPARE(fileBytes(out), fileBytes(source));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"out.dat", "source.dat"}));
    }

    // Without --config the file holds the default configuration.
    void readWithoutConfigurationHasTheDefaults()
    {
        sim::BoardOptions options;
        options.flash = flashWith({3, 0, 2});
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("read.dat"));
        const CliRun read = runCli({"read", out, "--port", "Comm1", "--quiet"});
        QVERIFY2(read.exitCode == 0, read.shown());
        QCOMPARE(read.out, QString());
        QCOMPARE(read.err, QString());
        const auto file = files::readBufferFile(fileBytes(out));
        QVERIFY(file.ok());
        QCOMPARE(file.data->config, files::ConfigData::from(Configuration()));
        QCOMPARE(file.data->stepCount[0], std::int16_t(3));
        QCOMPARE(file.data->stepCount[2], std::int16_t(2));
        QCOMPARE(file.data->sequences[2].StepTime[1], std::int16_t(40));
    }

    void erase()
    {
        sim::BoardOptions options;
        options.flash = flashWith({4});
        Board rig(options);
        QVERIFY(rig.start());
        const CliRun run = runCli({"erase", "--port", "Comm1"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.outLines(), QStringList{"Data Flash Erased"});
        QTRY_VERIFY(rig.board->flash().isErased());
    }

    void readFailuresWriteNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("flash");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty board")
            << QString() << QList<int>{} << QStringList{"Nothing to Read!"};
        QTest::newRow("corrupt header")
            << "corrupt-header:1" << QList<int>{2, 3}
            << QStringList{"Impossible to Load Sequences! Flash memory corrupted.", "Echo: Error!",
                           "Reading Error!"};
    }

    // "Nothing to Read!" and "Reading Error!" are failures: the file that was
    // there stays as it was, and none is made where there was none.
    void readFailuresWriteNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, flash);
        QFETCH(QStringList, messages);
        sim::BoardOptions options;
        options.flash = flashWith(flash);
        if (!fault.isEmpty())
            options.fault = *sim::FaultSetting::parse(fault);
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.dat"));
        QVERIFY(writeBytes(kept, "old content\r\n"));
        const QString fresh = dir.filePath(QStringLiteral("fresh.dat"));
        for (const QString &out : {kept, fresh}) {
            const CliRun run = runCli({"read", out, "--port", "Comm1", "--timeout", "1"});
            QVERIFY2(run.exitCode == 1, run.shown());
            for (const QString &message : messages)
                QVERIFY2(run.errLines().contains(message), run.shown());
            QVERIFY(!run.outLines().contains("Data Saved!"));
        }
        QCOMPARE(fileBytes(kept), QByteArray("old content\r\n"));
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.dat"});
    }

    void refusedBeforeTheBoard_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file"); // damaged, missing, big
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged buffer file") << "program"
                                             << "damaged"
                                             << "Format Error! Data Not Loaded!";
        QTest::newRow("missing buffer file") << "program"
                                             << "missing"
                                             << "Data Not Loaded!";
        QTest::newRow("too large for the board")
            << "program"
            << "big"
            << "Out of memory: too many steps. Max # of bytes is 24064!";
        QTest::newRow("damaged configuration") << "read"
                                               << "damaged"
                                               << "Format Error! Configuration Not Loaded!";
    }

    // A file that cannot be used is refused with the window's message (and
    // the reader's line) before a byte goes to the board.
    void refusedBeforeTheBoard()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        QString path = writeSource(
            dir, file == "big" ? QList<int>{256, 256, 256, 256, 256, 256, 256, 100} : QList<int>{3},
            d);
        QByteArray bytes = fileBytes(path);
        if (file == "damaged") {
            bytes.replace("Configuration Data", "Configuration");
            QVERIFY(writeBytes(path, bytes));
        } else if (file == "missing") {
            path = dir.filePath("none.dat");
        }
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        const QStringList arguments = command == "read" ? QStringList{"read", out, "--config", path}
                                                        : QStringList{"program", path};
        const CliRun run = runCli(arguments + QStringList{"--port", "Comm1"});
        QVERIFY2(run.exitCode == 1, run.shown());
        QVERIFY2(run.errLines().value(0).startsWith(message), run.shown());
        if (file == "damaged") {
            const auto reader = files::readConfigFile(bytes);
            QCOMPARE(
                run.errLines().value(1),
                QStringLiteral("servo-sequencer-cli: %1: %2").arg(path, reader.failure.describe()));
            QVERIFY(reader.failure.describe().startsWith("line 1: "));
        }
        QTest::qWait(50);
        QCOMPARE(rig.board->receivedBytes(), QByteArray());
        QVERIFY(!QFileInfo::exists(out));
    }

    void overflowedReadFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stage");
        QTest::newRow("read") << "read"
                              << "read";
        QTest::newRow("program's read-back") << "program"
                                             << "verification";
    }

    // A read header that announces more than the flash holds ("Overflow!")
    // leaves the read waiting for bytes that never come. The window goes on
    // with what arrived once "Abort" is pressed; the command line, whose
    // timeout aborted it, fails: no file, no "Data Flash Read!" nor
    // "Verified", status 1.
    void overflowedReadFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, stage);
        sim::BoardOptions options;
        options.flash = flashWith({2});
        options.fault = *sim::FaultSetting::parse("read-overflow");
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {2}, d);
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        const CliRun run = runCli(
            {command, command == "read" ? out : source, "--port", "Comm1", "--timeout", "1"});
        QVERIFY2(run.exitCode == 1, run.shown());
        QVERIFY2(run.errLines().contains("Echo: Overflow!"), run.shown());
        QVERIFY2(run.err.contains(QStringLiteral("the board sent nothing for 1 s: the %1 was "
                                                 "aborted")
                                      .arg(stage)),
                 run.shown());
        QVERIFY2(!run.out.contains("Data Flash Read!"), run.shown());
        QVERIFY2(!run.out.contains("Verified"), run.shown());
        QVERIFY(!run.out.contains("Data Saved!"));
        QVERIFY(!QFileInfo::exists(out));
    }

    void programStepsBelowZero_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("read back") << true;
        QTest::newRow("--no-verify") << false;
    }

    // A buffer file holds durations below 0 ms; the board holds 0 .. 32767
    // ms and gets 0 ms for them, as the window programs them. The user is
    // told so first, the read-back finds the board's 0 ms where the file
    // says otherwise, and the command fails: never "Verified", never 0.
    void programStepsBelowZero()
    {
        QFETCH(bool, verify);
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        QString source = writeSource(dir, {3, 2}, d);
        d->store.Sequences[1].StepTime[1] = -32768;
        QVERIFY(writeBytes(source, bufferFileOf(*d)));
        QStringList arguments{"program", source, "--port", "Comm1"};
        if (!verify)
            arguments << "--no-verify";
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 1, run.shown());
        QCOMPARE(run.errLines().value(0),
                 QStringLiteral("Sequence 1, step 1 lasts -32768 ms, which the board cannot hold: "
                                "steps below 0 ms are programmed as 0 ms."));
        QVERIFY2(!run.out.contains("Verified"), run.shown());
        QVERIFY(run.outLines().contains("Data Flash Programmed!"));
        QCOMPARE(run.errLines().constLast(),
                 verify ? QStringLiteral("Verify Failed! The board's flash differs from what was "
                                         "programmed at sequence 1, step 1: the step lasts 0 ms "
                                         "instead of -32768 ms.")
                        : QStringLiteral("servo-sequencer-cli: the board holds 0 ms for the steps "
                                         "below 0 ms: its flash is not what the file says"));
        QTRY_COMPARE(rig.board->flash().image().size(), 5 * kBytesPerStep);
    }

    // The board goes away in the middle of programming: the window's
    // message, a failure, no wait.
    void boardGoesAway()
    {
        sim::BoardOptions options;
        options.fault = *sim::FaultSetting::parse("vanish-mid:600");
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, kFullImage, d);
        const CliRun run = runCli({"program", source, "--port", "Comm1"});
        QVERIFY2(run.exitCode == 1, run.shown());
        QVERIFY2(run.err.contains("Connection lost: the device was disconnected"), run.shown());
        QVERIFY(!run.out.contains("Data Flash Programmed!"));
    }

    void silentBoardEndsWithTheTimeout_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("answerDelayMs");
        QTest::addColumn<QStringList>("messages");
        const QStringList program{"program", "FILE"};
        QTest::newRow("no acknowledge of the erase")
            << program << "no-ack:0" << 0 << QStringList{"Data Loaded!", "Operation Aborted!"};
        QTest::newRow("no acknowledge of the header")
            << program << "no-ack:1" << 0
            << QStringList{"Data Loaded!", "Data Flash Erased", "Operation Aborted!"};
        QTest::newRow("no acknowledge of the second block")
            << program << "no-ack:3" << 0
            << QStringList{"Data Loaded!", "Data Flash Erased", "Operation Aborted!511"};
        QTest::newRow("erase never acknowledged")
            << QStringList{"erase"} << "no-ack:0" << 0 << QStringList{"Operation Aborted!"};
        QTest::newRow("read answered too late")
            << QStringList{"read", "OUT"} << QString() << 5000 << QStringList{"Reading Error!"};
    }

    // A board that stops answering is waited for --timeout seconds without a
    // byte, then the transfer ends as "Abort" ends it.
    void silentBoardEndsWithTheTimeout()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, fault);
        QFETCH(int, answerDelayMs);
        QFETCH(QStringList, messages);
        sim::BoardOptions options;
        options.flash = flashWith({40});
        options.answerDelayMs = answerDelayMs;
        if (!fault.isEmpty())
            options.fault = *sim::FaultSetting::parse(fault);
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {200}, d);
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        command.replaceInStrings(QRegularExpression("^FILE$"), source);
        command.replaceInStrings(QRegularExpression("^OUT$"), out);

        const CliRun run = runCli(command + QStringList{"--port", "Comm1", "--timeout", "1"});
        QVERIFY2(run.exitCode == 1, run.shown());
        QStringList told = run.outLines() + run.errLines();
        told.removeIf([](const QString &line) { return line.contains(" % ("); });
        QCOMPARE(told.mid(0, messages.size()), messages);
        QVERIFY2(run.err.contains(
                     QStringLiteral("servo-sequencer-cli: the board sent nothing for 1 s: the %1 "
                                    "was aborted")
                         .arg(command[0])),
                 run.shown());
        QVERIFY2(run.ms >= 1000, run.shown());
        QVERIFY(!QFileInfo::exists(out));
    }

    void interruptedMidTransfer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("read") << "read"
                              << "Reading Error!";
        QTest::newRow("program") << "program"
                                 << "Operation Aborted!";
    }

    // Ctrl+C in the middle of a transfer aborts it as "Abort" does and ends
    // the program with 130. After a read the board is back to taking single
    // commands, and the next program on the port finds it so. Programming
    // first sends the rest of its image and erases the flash: a board left
    // waiting for image bytes would take the next command as one of them.
    void interruptedMidTransfer()
    {
        QFETCH(QString, command);
        const bool reading = command == QLatin1String("read");
        sim::BoardOptions options;
        // A paced read of 150 steps takes 2.5 s; each acknowledge of a slow
        // board takes 100 ms, 28 blocks of the image 2.8 s.
        options.paced = reading;
        options.flash = flashWith({150});
        if (!reading)
            options.fault = *sim::FaultSetting::parse("slow-ack:100");
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {256, 256}, d);
        const QString out = dir.filePath(QStringLiteral("out.dat"));

        CliProcess cli;
        cli.start({command, reading ? out : source, "--port", "Comm1"});
        // Well into the transfer: a fifth of the read sent, or three blocks
        // of the image received.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return reading ? rig.board->sentBytes().size() > 400
                               : rig.board->receivedBytes().size() > 3 + 66 + 3 * 256;
            },
            30000));
        cli.signal(SIGINT);
        const CliRun run = cli.finish();
        QVERIFY2(run.exitCode == 130, run.shown());
        if (reading) {
            QVERIFY2(run.errLines().contains("Reading Error!"), run.shown());
        } else {
            // Aborted while it waited for a block's acknowledge.
            static const QRegularExpression abortedAt(QStringLiteral("^Operation Aborted!(\\d+)$"));
            const QStringList aborted = run.errLines().filter(abortedAt);
            QVERIFY2(aborted.size() == 1, run.shown());
            QCOMPARE((abortedAt.match(aborted[0]).captured(1).toInt() + 1) % 256, 0);
        }
        QVERIFY2(
            run.err.contains(QStringLiteral("servo-sequencer-cli: interrupted: the %1 was aborted")
                                 .arg(command)),
            run.shown());
        QVERIFY(!QFileInfo::exists(out));
        if (!reading) {
            // Erased, and nothing stored of the image.
            QVERIFY(rig.board->flash().isErased());
            // The board answers a read at once: its flash holds nothing.
            const CliRun read = runCli({"read", out, "--port", "Comm1", "--timeout", "2"});
            QVERIFY2(read.errLines().contains("Nothing to Read!"), read.shown());
            QVERIFY2(!read.err.contains("Reading Error!"), read.shown());
            QVERIFY2(run.errLines().contains("interrupted: the rest of the image goes to the "
                                             "board, then its flash is erased, so that it takes "
                                             "commands again (Ctrl+C again ends at once)"),
                     run.shown());
            QCOMPARE(run.outLines().count("Data Flash Erased"), 2);
            // And it takes an image again, which reads back whole.
            std::unique_ptr<Declaration> small;
            const QString next = writeSource(dir, {3, 0, 2}, small);
            const CliRun program = runCli({"program", next, "--port", "Comm1", "--timeout", "2"});
            QVERIFY2(program.exitCode == 0, program.shown());
            const CliRun back =
                runCli({"read", out, "--port", "Comm1", "--timeout", "2", "--config", next});
            QVERIFY2(back.exitCode == 0, back.shown());
            QCOMPARE(fileBytes(out), fileBytes(next));
            return;
        }
        // The board sends the rest of its answer by itself; then it takes
        // single commands again.
        QVERIFY(QTest::qWaitFor(
            [&] { return rig.board->sentBytes().size() == rig.board->flash().bytes().size(); },
            10000));
        const CliRun erase = runCli({"erase", "--port", "Comm1", "--timeout", "2"});
        QVERIFY2(erase.exitCode == 0, erase.shown());
        QTRY_VERIFY(rig.board->flash().isErased());
    }

    // --json: one JSON object per line on standard output and nothing else,
    // the messages and the progress as events, the end last.
    void jsonEvents()
    {
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {256, 100}, d);
        const CliRun run = runCli({"program", source, "--port", "Comm1", "--json", "--no-verify"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.err, QString());
        QStringList messages, titles;
        QList<int> percents;
        QJsonObject last;
        for (const QString &line : run.outLines()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(),
                     qPrintable(line));
            last = document.object();
            const QString event = last.value("event").toString();
            if (event == "message") {
                titles << last.value("title").toString();
                messages << last.value("text").toString();
                QVERIFY(!last.value("failure").toBool());
            } else if (event == "progress") {
                QCOMPARE(last.value("operation").toString(), QStringLiteral("program"));
                QCOMPARE(last.value("total").toInt(), 356 * kBytesPerStep);
                percents << last.value("percent").toInt();
            }
        }
        QCOMPARE(messages,
                 (QStringList{"Data Loaded!", "Data Flash Erased", "Data Flash Programmed!"}));
        QCOMPARE(titles, (QStringList{"Load", "Program", "Program"}));
        QVERIFY(percents.size() > 10);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(percents.constLast(), 100);
        QCOMPARE(last.value("event").toString(), QStringLiteral("done"));
        QCOMPARE(last.value("command").toString(), QStringLiteral("program"));
        QCOMPARE(last.value("status").toInt(-1), 0);
    }
};

#else

class TestCliFlash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skipped() { QSKIP("built without the virtual board"); }
};

#endif

QTEST_GUILESS_MAIN(TestCliFlash)
#include "tst_cliflash.moc"
