// "Program  Seq." against the virtual board: the bytes on the wire, the
// acknowledges awaited after every 256th image byte, the progress bar, the
// erase stage, the aborts and what a finished or aborted programming leaves.

#include "support/FlashRig.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "link/Commands.h"

using namespace seq;
using namespace seq::test;

namespace {

const QByteArray kAck(1, '\xFF');

std::unique_ptr<FlashRig> startedRig(const sim::BoardOptions &options = {})
{
    auto rig = std::make_unique<FlashRig>(options);
    if (!rig->start())
        return nullptr;
    return rig;
}

sim::BoardOptions withFault(sim::Fault kind, int arg)
{
    sim::BoardOptions options;
    options.fault = {kind, arg};
    return options;
}

// Where the image starts among the bytes the board received: after the two
// CmdPcControlOff, CmdErase, CmdProgram and the header.
constexpr int kImageStart = 4 + kHeaderBytes;

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programsTheImage_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("blockAcks");
        QTest::newRow("empty store") << QList<int>{} << 0;
        QTest::newRow("two steps") << QList<int>{2} << 0;
        QTest::newRow("266 bytes") << QList<int>{19} << 1;
        QTest::newRow("1792 bytes") << QList<int>{128} << 7;
        QTest::newRow("several sequences")
            << QList<int>{3, 0, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 256} << 16;
    }

    // The wire: 0x00 (CommandStop), 0x00 and 0x07 (the erase), 0x02 and the
    // header, then the image. Every block waits for its acknowledge, and so
    // does the last one when the image ends on a block.
    void programsTheImage()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, blockAcks);
        // Slow acknowledges show whether the PC really waits for each one.
        auto rig = startedRig(withFault(sim::Fault::SlowAcknowledge, 20));
        QVERIFY(rig);
        fillStore(rig->d, rig->list, counts);
        const sim::BoardFlash expected = flashOfStore(rig->d);
        qint64 programmedAt = 0;
        rig->messenger.onMessage = [&](const RecordingMessenger::Message &m) {
            if (m.text == "Data Flash Programmed!")
                programmedAt = sim::BoardSimulator::clockNs();
        };

        rig->ops.CommandFlash();

        QCOMPARE(rig->messenger.texts(),
                 (QStringList{"Data Flash Erased", "Data Flash Programmed!"}));
        for (const auto &m : rig->messenger.messages)
            QCOMPARE(m.title, QString("Program"));
        sim::BoardSimulator &board = rig->board();
        QTRY_VERIFY(board.flash() == expected);
        const QByteArray image = expected.image();
        QCOMPARE(board.receivedBytes(),
                 QByteArray::fromHex("00000702") + expected.header() + image);
        QCOMPARE(board.acknowledgeCount(), 2 + blockAcks);

        // Causality: each block starts only after the acknowledge before it
        // had left the board, and completion follows the last acknowledge.
        const QList<qint64> &acks = board.sendTimesNs();
        const QList<qint64> &received = board.receiveTimesNs();
        QCOMPARE(acks.size(), 2 + blockAcks);
        QVERIFY(received[3] > acks[0]); // CmdProgram after the erase's acknowledge
        for (int block = 0; block * 256 < image.size(); ++block)
            QVERIFY2(received[kImageStart + block * 256] > acks[1 + block],
                     qPrintable(QString("block %1 did not wait").arg(block)));
        QVERIFY(programmedAt > acks.last());

        QVERIFY(!rig->d.store.SequencesChanged);
        QVERIFY(!rig->d.flags.FlashProgramming);
        QVERIFY(!rig->d.flags.FlashErasing);
        QVERIFY(!rig->d.flags.AbortRequested);
        QVERIFY(!rig->view.abortEnabled);
        QVERIFY(!rig->view.progressVisible);
        QVERIFY(!rig->view.busy);
        QVERIFY(rig->view.echo.isEmpty()); // no acknowledge was left over
    }

    // Sequence 0 holding 2 steps: the header of the documented example.
    void twoStepHeader()
    {
        auto rig = startedRig();
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {2});
        rig->ops.CommandFlash();
        QByteArray header = QByteArray::fromHex("02001c00020000");
        header += QByteArray(60, '\0');
        QVERIFY(rig->fixture.waitForReceived(3 + 67 + 28));
        const QByteArray wire = rig->board().receivedBytes();
        QCOMPARE(wire.mid(3, 67), header);
        QCOMPARE(wire.size(), 3 + 67 + 28);
        QCOMPARE(rig->board().acknowledgeCount(), 2);
    }

    // The erase runs first and shows its own message; programming goes on
    // once that message is closed.
    void eraseMessageComesMidProgramming()
    {
        auto rig = startedRig();
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {3});
        bool checked = false;
        rig->messenger.onMessage = [&](const RecordingMessenger::Message &m) {
            if (m.text != "Data Flash Erased")
                return;
            checked = true;
            QCOMPARE(rig->board().receivedBytes(), QByteArray::fromHex("000007"));
            QVERIFY(rig->d.flags.FlashProgramming);
            QVERIFY(!rig->d.flags.FlashErasing);
            QVERIFY(!rig->view.abortEnabled);
            QVERIFY(!rig->view.progressVisible);
        };
        rig->ops.CommandFlash();
        QVERIFY(checked);
        QCOMPARE(rig->messenger.texts(),
                 (QStringList{"Data Flash Erased", "Data Flash Programmed!"}));
        QTRY_COMPARE(rig->board().flash().stepCount(0), 3);
    }

    void progressStep_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("every");
        QTest::newRow("28 bytes") << 2 << 1;
        QTest::newRow("24052 bytes") << 1718 << 241;
    }

    // About 100 updates per image, every u-th byte, with the maximum at the
    // last byte's index.
    void progressStep()
    {
        QFETCH(int, steps);
        QFETCH(int, every);
        auto rig = startedRig();
        QVERIFY(rig);
        QList<int> counts;
        for (int left = steps; left > 0; left -= 256)
            counts << std::min(left, 256);
        fillStore(rig->d, rig->list, counts);
        const int bytes = steps * 14;
        bool shownWithZero = false;
        rig->view.onProgress = [&](int) {
            shownWithZero = shownWithZero || rig->view.progressVisible;
        };

        rig->ops.CommandFlash();

        QCOMPARE(rig->messenger.texts().last(), QString("Data Flash Programmed!"));
        QCOMPARE(rig->view.progressMaximum, bytes - 1);
        QList<int> expected{0}; // the bar is reset before it is shown
        for (int k = 0; k < bytes; k += every)
            expected << k;
        QCOMPARE(rig->view.progressValues, expected);
        QVERIFY(!rig->view.progressVisible);
    }

    void successAloneClearsSequencesChanged_data()
    {
        QTest::addColumn<int>("acksLetThrough"); // -1: the board answers every time
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("editWhileSending");
        QTest::addColumn<bool>("changedAfter");
        QTest::newRow("programmed") << -1 << true << false << false;
        QTest::newRow("programmed, edited while sending") << -1 << true << true << true;
        QTest::newRow("aborted in the erase") << 0 << true << false << true;
        QTest::newRow("aborted at the header") << 1 << true << false << true;
        QTest::newRow("aborted at a block") << 2 << true << false << true;
        QTest::newRow("aborted at a block, unchanged before") << 2 << false << false << false;
        QTest::newRow("aborted at a block, edited meanwhile") << 2 << false << true << true;
    }

    // Cleared by a completed programming only, and not when the store was
    // edited while the image was on its way.
    void successAloneClearsSequencesChanged()
    {
        QFETCH(int, acksLetThrough);
        QFETCH(bool, changedBefore);
        QFETCH(bool, editWhileSending);
        QFETCH(bool, changedAfter);
        sim::BoardOptions options;
        options.fault = {sim::Fault::SlowAcknowledge, 20};
        if (acksLetThrough >= 0)
            options.fault = {sim::Fault::NoAcknowledge, acksLetThrough};
        auto rig = startedRig(options);
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {30});
        rig->d.store.SequencesChanged = changedBefore;
        bool edited = false;
        QObject::connect(&rig->board(), &sim::BoardSimulator::bytesReceived, [&] {
            // An edit (as Add makes it) once the first block is on the board.
            if (editWhileSending && !edited && rig->board().receivedBytes().size() > kImageStart) {
                edited = true;
                rig->d.store.SequencesChanged = true;
            }
        });
        AbortDriver driver(rig->ops, rig->view,
                           [&] { return rig->board().withheldAcknowledgeCount() > 0; });
        rig->ops.CommandFlash();
        QVERIFY(!driver.hung);
        QCOMPARE(edited, editWhileSending);
        QCOMPARE(bool(rig->d.store.SequencesChanged), changedAfter);
    }

    void aborts_data()
    {
        QTest::addColumn<int>("acksLetThrough");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("bytesSent"); // after CmdProgram and the header
        QTest::newRow("erase") << 0 << 10 << QStringList{"Operation Aborted!"} << -1;
        QTest::newRow("header") << 1 << 10 << QStringList{"Data Flash Erased", "Operation Aborted!"}
                                << 0;
        QTest::newRow("first block")
            << 2 << 128 << QStringList{"Data Flash Erased", "Operation Aborted!255"} << 256;
        QTest::newRow("second block")
            << 3 << 128 << QStringList{"Data Flash Erased", "Operation Aborted!511"} << 512;
    }

    // A board that stops acknowledging: "Abort" ends the wait, the message
    // names the last image byte sent, and nothing else is sent.
    void aborts()
    {
        QFETCH(int, acksLetThrough);
        QFETCH(int, steps);
        QFETCH(QStringList, messages);
        QFETCH(int, bytesSent);
        auto rig = startedRig(withFault(sim::Fault::NoAcknowledge, acksLetThrough));
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {steps});
        AbortDriver driver(rig->ops, rig->view,
                           [&] { return rig->board().withheldAcknowledgeCount() > 0; });

        rig->ops.CommandFlash();

        QVERIFY(driver.pressed);
        QVERIFY(!driver.hung);
        QCOMPARE(rig->messenger.texts(), messages);
        const QByteArray wire = rig->board().receivedBytes();
        if (bytesSent < 0)
            QCOMPARE(wire, QByteArray::fromHex("000007"));
        else
            QCOMPARE(wire.size(), kImageStart + bytesSent);
        QVERIFY(!rig->d.flags.FlashProgramming);
        QVERIFY(!rig->d.flags.FlashErasing);
        QVERIFY(!rig->d.flags.AbortRequested);
        QVERIFY(!rig->view.abortEnabled);
        QVERIFY(!rig->view.progressVisible);
        QVERIFY(!rig->view.busy);
    }

    // The board's flash holds 24064 bytes; a larger image is refused with the
    // size message before anything is sent, even the command that ends PC control.
    void oversizedImageIsNotSent()
    {
        auto rig = startedRig();
        QVERIFY(rig);
        QList<int> counts;
        for (int left = 1719; left > 0; left -= 256)
            counts << std::min(left, 256);
        fillStore(rig->d, rig->list, counts);
        rig->ops.CommandFlash();
        QCOMPARE(rig->messenger.texts(),
                 QStringList{"Out of memory: too many steps. Max # of bytes is 24064!"});
        QCOMPARE(rig->messenger.messages[0].title, QString("Program"));
        QCOMPARE(rig->view.byteLabel, QString("24066 bytes"));
        QTest::qWait(50);
        QCOMPARE(rig->board().receivedBytes(), QByteArray());
        QVERIFY(rig->view.log.isEmpty());
        QVERIFY(rig->d.store.SequencesChanged);
    }

    void durationsAreRoundedOnce_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1000 ms") << 1000 << QByteArray::fromHex("0032");
        QTest::newRow("6000 ms") << 6000 << QByteArray::fromHex("012c");
        QTest::newRow("5110 ms, half up to even 256") << 5110 << QByteArray::fromHex("0100");
        QTest::newRow("5090 ms, half down to even 254") << 5090 << QByteArray::fromHex("00fe");
        QTest::newRow("5119 ms") << 5119 << QByteArray::fromHex("0100");
        QTest::newRow("30 ms") << 30 << QByteArray::fromHex("0002");
        QTest::newRow("10 ms") << 10 << QByteArray::fromHex("0000");
        QTest::newRow("32767 ms") << 32767 << QByteArray::fromHex("0666");
        QTest::newRow("negative") << -100 << QByteArray::fromHex("0000");
    }

    void durationsAreRoundedOnce()
    {
        QFETCH(int, ms);
        QFETCH(QByteArray, bytes);
        auto rig = startedRig();
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {2});
        rig->d.edit.EditBuffer[1][kTimeRow] = ms; // what the list's row holds
        rig->ops.CommandFlash();
        QCOMPARE(rig->messenger.texts().last(), QString("Data Flash Programmed!"));
        QTRY_COMPARE(rig->board().flash().image().size(), 28);
        QCOMPARE(rig->board().flash().image().mid(14 + 12, 2), bytes);
    }

    // Every transfer first stops the live activity and ends PC control.
    void stopsLiveActivityFirst()
    {
        auto rig = startedRig();
        QVERIFY(rig);
        fillStore(rig->d, rig->list, {1});
        rig->ops.CommandFlash();
        QCOMPARE(rig->view.log.mid(0, 4),
                 (QStringList{"busy", "stop live", "stop live", "abort on"}));
        QCOMPARE(rig->board().receivedBytes().left(3), QByteArray::fromHex("000007"));
    }
};

#else

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
