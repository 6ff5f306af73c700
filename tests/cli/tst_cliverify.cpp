// servo-sequencer-cli program as a separate process against the virtual
// board over its pseudo-terminal: the flash read back and compared after
// programming, a board that reset in the middle caught though it said
// nothing, an erase answered with an error, and a file too large for the
// board refused with one message.

#include "cli/CliBoardRig.h"
#include "cli/CliProcess.h"
#include "data/SequenceData.h"
#include "link/Commands.h"
#include "support/BoardExchange.h"

#include <QtTest>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

class TestCliVerify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
    }

    // By default the flash is read back after programming and compared; the
    // read-back has a progress of its own.
    void programVerifiesByDefault()
    {
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, kFullImage, d);
        const int bytes = d->store.FlashBytes;

        const CliRun run = runCli({"program", source, "--port", "Comm1"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.outLines(),
                 (QStringList{"Data Loaded!", "Data Flash Erased", "Data Flash Programmed!",
                              "Data Flash Verified: the board holds what was programmed."}));
        QCOMPARE(progressLines(run), tenthLines("program", bytes) + tenthLines("verify", bytes));
        QCOMPARE(rig.board->flash(), flashOfStore(*d));
    }

    void resetBoardFailsTheProgram_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("told");
        // 280 bytes: the board resets after 260 of them and answers none of
        // the rest; it holds nothing.
        const QString resetLate = QStringLiteral("reset-mid:%1").arg(kHeaderBytes + 260);
        QTest::newRow("reset in the last block")
            << QList<int>{20} << 0 << resetLate << QStringList{} << 1
            << "Verify Failed! The board's flash differs from what was programmed at sequence 0, "
               "step 0: the sequence has 0 steps instead of 20 steps.";
        QTest::newRow("reset in the last block, not verified")
            << QList<int>{20} << 0 << resetLate << QStringList{"--no-verify"} << 0 << QString();
        // Steps of 40 ms travel as 0x00 0x02: after the reset the board takes
        // them as "PC control off" and "program", and acknowledges the
        // exchanges it starts.
        QTest::newRow("image taken as commands")
            << QList<int>{60} << 40 << "reset-mid:100" << QStringList{} << 1 << "Verify Failed!";
    }

    // A board that reset in the middle of programming says nothing of it;
    // the read-back finds it out and the command fails.
    void resetBoardFailsTheProgram()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, stepMs);
        QFETCH(QString, fault);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, told);
        sim::BoardOptions board;
        board.fault = *sim::FaultSetting::parse(fault);
        Board rig(board);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, counts, d, stepMs);

        const CliRun run =
            runCli(QStringList{"program", source, "--port", "Comm1", "--timeout", "1"} + options);
        QVERIFY2(run.exitCode == exitCode, run.shown());
        QVERIFY(!rig.board->eventLog().filter("reset in the middle").isEmpty());
        QVERIFY2(run.outLines().contains("Data Flash Programmed!"), run.shown());
        QVERIFY(!run.out.contains("Data Flash Verified"));
        if (!told.isEmpty())
            QVERIFY2(run.errLines().filter(told).size() == 1, run.shown());
    }

    void eraseAnsweredWithAnError_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::newRow("erase, 0x00") << "erase"
                                     << "wrong-ack";
        QTest::newRow("erase, 0x41") << "erase"
                                     << "wrong-ack:0x41";
        QTest::newRow("program, 0x00") << "program"
                                       << "wrong-ack";
    }

    // An answer to the erase that is not its acknowledge fails the command
    // at once, long before the timeout; programming sends nothing more.
    void eraseAnsweredWithAnError()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        sim::BoardOptions options;
        options.flash = flashWith({4});
        options.fault = *sim::FaultSetting::parse(fault);
        Board rig(options);
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString source = writeSource(dir, {3}, d);
        QStringList arguments{command};
        if (command == "program")
            arguments << source;

        const CliRun run = runCli(arguments + QStringList{"--port", "Comm1", "--timeout", "600"});
        QVERIFY2(run.finished && run.exitCode == 1, run.shown());
        QVERIFY2(run.err.contains(QStringLiteral("servo-sequencer-cli: the board answered the "
                                                 "erase with an error: the %1 was aborted")
                                      .arg(command)),
                 run.shown());
        QVERIFY2(run.errLines().contains("Operation Aborted!"), run.shown());
        QVERIFY(!run.out.contains("Data Flash Erased"));
        QVERIFY(!rig.board->receivedBytes().contains(char(CmdProgram)));
    }

    void outOfMemoryIsToldOnce_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }

    // A file too large for the board is refused with one message.
    void outOfMemoryIsToldOnce()
    {
        QFETCH(bool, json);
        Board rig;
        QVERIFY(rig.start());
        QTemporaryDir dir;
        std::unique_ptr<Declaration> d;
        const QString path = writeSource(dir, {256, 256, 256, 256, 256, 256, 256, 100}, d);
        QStringList arguments{"program", path, "--port", "Comm1"};
        if (json)
            arguments << "--json";
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 1, run.shown());
        if (json) {
            QCOMPARE(run.out.count(outOfMemoryMessage()), 1);
            QCOMPARE(run.err, QString());
        } else {
            QCOMPARE(run.errLines(), QStringList{outOfMemoryMessage()});
            QCOMPARE(run.outLines(), QStringList{"Data Loaded!"});
        }
        QCOMPARE(rig.board->receivedBytes(), QByteArray());
    }
};

#else

class TestCliVerify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skipped() { QSKIP("built without the virtual board"); }
};

#endif

QTEST_GUILESS_MAIN(TestCliVerify)
#include "tst_cliverify.moc"
