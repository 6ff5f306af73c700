// "Read Seq." against the virtual board: a read that succeeds replaces the
// store and shows sequence 0; every read that does not leaves the user's
// sequences exactly as they were and the port ready for the next transfer.

#include "support/FlashRig.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "data/RowText.h"
#include "link/Commands.h"
#include "link/DebugPanel.h"
#include "link/MsComm.h"

using namespace seq;
using namespace seq::test;

namespace {

const QString kCorrupted = "Impossible to Load Sequences! Flash memory corrupted.";

// A flash whose header says `total` and `counts` (offsets as programming
// would set them) followed by `image` as it is.
sim::BoardFlash rawFlash(int total, const QList<int> &counts, const QByteArray &image)
{
    QByteArray header(kHeaderBytes, '\0');
    const auto put = [&](int at, int value) {
        header[at] = char(value >> 8);
        header[at + 1] = char(value & 0xFF);
    };
    put(0, total);
    int offset = 0;
    for (int i = 0; i < counts.size(); ++i) {
        put(2 + 4 * i, counts[i]);
        put(4 + 4 * i, counts[i] ? offset : 0);
        offset += 14 * counts[i];
    }
    return sim::BoardFlash::fromBytes(header + image);
}

QByteArray records(int count, std::uint8_t high = 0x00, std::uint8_t low = 0x32)
{
    QByteArray image;
    for (int j = 0; j < count; ++j) {
        for (int c = 0; c < kChannels; ++c)
            image.append(char(0x90 + j + c));
        image.append(char(high));
        image.append(char(low));
    }
    return image;
}

// The user's work before the read: two sequences, the second one open.
void userWork(FlashRig &rig)
{
    fillStore(rig.d, rig.list, {4, 6});
    rig.d.store.CurrentSequence = 1;
    rig.list.clear();
    rig.list.reloadShownSequence();
    rig.list.setSelectedIndex(2);
    rig.d.store.SequencesChanged = false;
}

void checkPortIsBackToSingleBytes(FlashRig &rig)
{
    QCOMPARE(rig.port().InputLen(), 1);
    QCOMPARE(rig.port().RThreshold(), 1);
    QCOMPARE(rig.port().InputMode(), int(MsComm::comInputModeBinary));
}

} // namespace

Q_DECLARE_METATYPE(sim::BoardFlash)
Q_DECLARE_METATYPE(sim::FaultSetting)

class TestReadBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Program a store of several sequences, then read it back into a store
    // that has changed meanwhile: the store and sequence 0's list come back.
    void roundTrip()
    {
        FlashRig rig;
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, {5, 0, 17, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30});
        rig.ops.CommandFlash();
        QCOMPARE(rig.messenger.texts().last(), QString("Data Flash Programmed!"));
        const UserState programmed(rig.d, rig.list);

        userWork(rig);
        rig.messenger.clear();
        rig.view.echo = "65";
        rig.ops.CommandRead();

        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(rig.messenger.messages[0].title, QString("Program"));
        const UserState read(rig.d, rig.list);
        QCOMPARE(read.sequences, programmed.sequences);
        QCOMPARE(read.stepCount, programmed.stepCount);
        QCOMPARE(read.sequenceOffset, programmed.sequenceOffset);
        QCOMPARE(read.flashBytes, programmed.flashBytes);
        QCOMPARE(read.currentSequence, std::uint8_t(0));
        QCOMPARE(read.rows, programmed.rows);
        QCOMPARE(rig.list.selectedIndex(), -1);
        QVERIFY(rig.d.store.SequencesChanged);
        QCOMPARE(rig.view.sequenceLabel, QString("Sequence N° 0"));
        QCOMPARE(rig.view.byteLabel, QString("742 bytes"));
        QVERIFY(rig.view.echo.isEmpty());
        QVERIFY(rig.view.log.contains("clear all"));
        QVERIFY(!rig.view.progressVisible);
        QVERIFY(!rig.view.abortEnabled);
        QVERIFY(!rig.d.flags.FlashReading);
        QVERIFY(!rig.view.busy);
        checkPortIsBackToSingleBytes(rig);
        // The board was asked once: CommandStop, then CmdRead.
        QCOMPARE(rig.board().receivedBytes().right(2), QByteArray::fromHex("0006"));
    }

    // Durations come back as (byte 12 * 256 + byte 13) * 20 ms.
    void durationsComeBack_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("ms");
        QTest::newRow("0x00 0x32") << 0x00 << 0x32 << 1000;
        QTest::newRow("0x01 0x2C") << 0x01 << 0x2C << 6000;
        QTest::newRow("largest, 0x06 0x66") << 0x06 << 0x66 << 32760;
    }

    void durationsComeBack()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, ms);
        sim::BoardOptions options;
        options.flash = rawFlash(28, {2}, records(2, std::uint8_t(high), std::uint8_t(low)));
        FlashRig rig(options);
        QVERIFY(rig.start());
        rig.ops.CommandRead();
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(rig.d.store.StepCount[0], 2);
        QCOMPARE(int(rig.d.store.Sequences[0].StepTime[1]), ms);
        QCOMPARE(rig.d.store.Sequences[0].position(11, 1), std::uint8_t(0x90 + 1 + 11));
        QCOMPARE(rig.list.rowCount(), 2);
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], ms);
    }

    // A header above 24064 bytes: "Overflow!", and "Abort" completes the read
    // with the bytes that did arrive.
    void overflowCompletedByAbort()
    {
        sim::BoardOptions options;
        options.flash = rawFlash(70, {3, 2}, records(5));
        options.fault = {sim::Fault::ReadOverflow, 30000};
        FlashRig rig(options);
        QVERIFY(rig.start());
        userWork(rig);
        AbortDriver driver(rig.ops, rig.view, [&] {
            return !rig.view.progressValues.isEmpty() && rig.view.progressValues.last() == 70;
        });

        rig.ops.CommandRead();

        QVERIFY(driver.pressed);
        QCOMPARE(rig.view.echo, QString("Overflow!"));
        QCOMPARE(rig.view.progressMaximum, 29999);
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(rig.d.store.StepCount[0], 3);
        QCOMPARE(rig.d.store.StepCount[1], 2);
        QCOMPARE(rig.d.store.SequenceOffset[1], 42);
        QCOMPARE(rig.d.store.FlashBytes, 24064);
        QCOMPARE(rig.d.store.Sequences[1].position(0, 1), std::uint8_t(0x90 + 4));
        QCOMPARE(rig.list.rowCount(), 3);
        QVERIFY(!rig.d.flags.AbortRequested);
        checkPortIsBackToSingleBytes(rig);
    }

    // The overflow is the link's state, not the text of Echo: "InBuff"
    // showing the waiting bytes in Echo meanwhile does not lose it, and the
    // abort still completes the read with what arrived.
    void overflowOutlastsInBuff()
    {
        sim::BoardOptions options;
        options.flash = rawFlash(70, {3, 2}, records(5));
        options.fault = {sim::Fault::ReadOverflow, 30000};
        FlashRig rig(options);
        QVERIFY(rig.start());
        userWork(rig);
        bool overflowShown = false;
        AbortDriver driver(rig.ops, rig.view, [&] {
            if (rig.view.progressValues.isEmpty() || rig.view.progressValues.last() != 70)
                return false;
            overflowShown = rig.d.flags.ReadOverflow;
            showInBufferCount(rig.port(), rig.view); // "InBuff"
            return true;
        });

        const FlashOutcome outcome = rig.ops.CommandRead();

        QVERIFY(driver.pressed);
        QVERIFY(overflowShown);
        QCOMPARE(rig.view.echo, QString("70"));
        QCOMPARE(outcome, FlashOutcome{FlashOutcome::Kind::Read});
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(rig.d.store.StepCount[0], 3);
        QCOMPARE(rig.d.store.StepCount[1], 2);
        checkPortIsBackToSingleBytes(rig);

        // The next transfer starts with Echo empty, and with it the overflow.
        QCOMPARE(rig.ops.CommandErase(), FlashOutcome{FlashOutcome::Kind::Erased});
        QVERIFY(rig.d.flags.ReadOverflow);
        rig.ops.CommandFlash();
        QVERIFY(!rig.d.flags.ReadOverflow);
    }

    void failedReadLeavesTheStore_data()
    {
        QTest::addColumn<sim::BoardFlash>("flash");
        QTest::addColumn<sim::FaultSetting>("fault");
        QTest::addColumn<QString>(
            "abortWhen"); // "" none, "message", "withheld", "arrived", "reset"
        QTest::addColumn<QStringList>("messages");
        // An empty board: what the store holds is no longer on the board.
        QTest::addColumn<bool>("marksChanged");
        const sim::FaultSetting none;
        const sim::BoardFlash some = rawFlash(70, {3, 2}, records(5));

        QTest::newRow("empty flash")
            << sim::BoardFlash() << none << "" << QStringList{"Nothing to Read!"} << true;
        QTest::newRow("header total 1") << rawFlash(1, {1}, records(1).left(1)) << none << ""
                                        << QStringList{"Nothing to Read!"} << true;
        QTest::newRow("header total 13") << rawFlash(13, {1}, records(1).left(13)) << none << ""
                                         << QStringList{"Nothing to Read!"} << true;
        QTest::newRow("duration overflows, 0x06 0x67")
            << rawFlash(28, {2}, records(2, 0x06, 0x67)) << none << ""
            << QStringList{"Reading Error!"} << false;
        QTest::newRow("step count 257") << rawFlash(14 * 257, {257}, records(257)) << none << ""
                                        << QStringList{"Reading Error!"} << false;
        QTest::newRow("step count 32767, two records")
            << rawFlash(28, {32767}, records(2)) << none << "" << QStringList{"Reading Error!"}
            << false;
        QTest::newRow("corrupt header")
            << some << sim::FaultSetting{sim::Fault::CorruptHeader, 3} << "message"
            << QStringList{kCorrupted, "Reading Error!"} << false;
        QTest::newRow("more records than arrived after an overflow")
            << rawFlash(42, {3}, records(2)) << sim::FaultSetting{sim::Fault::ReadOverflow, 30000}
            << "arrived" << QStringList{"Reading Error!"} << false;
        QTest::newRow("more records than the header's total")
            << rawFlash(28, {3}, records(3)) << none << "" << QStringList{"Reading Error!"}
            << false;
        QTest::newRow("header cut short")
            << some << sim::FaultSetting{sim::Fault::ResetMidTransfer, 30} << "reset"
            << QStringList{"Reading Error!"} << false;
        QTest::newRow("image cut short")
            << some << sim::FaultSetting{sim::Fault::ResetMidTransfer, 100} << "reset"
            << QStringList{"Reading Error!"} << false;
    }

    // Nothing, an error or an abort: the user's sequences, the list and the
    // current sequence stay, and so does the change flag unless the board
    // was empty; the port is ready again.
    void failedReadLeavesTheStore()
    {
        QFETCH(sim::BoardFlash, flash);
        QFETCH(sim::FaultSetting, fault);
        QFETCH(QString, abortWhen);
        QFETCH(QStringList, messages);
        QFETCH(bool, marksChanged);
        sim::BoardOptions options;
        options.flash = flash;
        options.fault = fault;
        FlashRig rig(options);
        QVERIFY(rig.start());
        userWork(rig);
        // Leftovers of an earlier transfer must not stand in for missing records.
        for (int j = 0; j < 8; ++j)
            rig.d.transfer.TransferBuffer[j] = makeStepRecord(rig.d.store.Sequences[1], j % 6);
        UserState expected(rig.d, rig.list);
        QVERIFY(!rig.d.store.SequencesChanged);
        if (marksChanged)
            expected.sequencesChanged = Flag16(true).raw();

        AbortDriver driver(rig.ops, rig.view, [&] {
            if (abortWhen == "message")
                return rig.messenger.texts().contains(kCorrupted);
            if (abortWhen == "arrived")
                return !rig.view.progressValues.isEmpty() &&
                       rig.view.progressValues.last() == flash.image().size();
            if (abortWhen == "reset")
                return rig.board().eventLog().filter("reset in the middle").size() > 0;
            return false;
        });

        rig.ops.CommandRead();

        QVERIFY(!driver.hung);
        QCOMPARE(driver.pressed, !abortWhen.isEmpty());
        QCOMPARE(rig.messenger.texts(), messages);
        QVERIFY(UserState(rig.d, rig.list) == expected);
        QCOMPARE(rig.list.selectedIndex(), 2);
        QVERIFY(!rig.view.log.contains("clear all"));
        QVERIFY(!rig.d.flags.FlashReading);
        QVERIFY(!rig.d.flags.AbortRequested);
        QVERIFY(!rig.view.abortEnabled);
        QVERIFY(!rig.view.progressVisible);
        QVERIFY(!rig.view.busy);
        checkPortIsBackToSingleBytes(rig);

        // The next transfer receives its acknowledge.
        rig.board().setFault({});
        rig.messenger.clear();
        rig.ops.CommandErase();
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Erased"});
    }

    // With no port nothing changes: not the store, not the list, not Echo.
    void noPortChangesNothing()
    {
        FlashRig rig;
        QVERIFY(rig.start(false));
        userWork(rig);
        rig.view.echo = "Overflow!";
        const UserState before(rig.d, rig.list);
        rig.ops.CommandRead();
        QCOMPARE(rig.messenger.texts(), QStringList{"No Connection Available!"});
        QCOMPARE(rig.messenger.messages[0].title, QString("Program"));
        QVERIFY(UserState(rig.d, rig.list) == before);
        QCOMPARE(rig.view.echo, QString("Overflow!"));
        QVERIFY(rig.view.log.isEmpty());
    }

    // "Abort" disables itself at once; only the next transfer enables it.
    void abortDisablesItself()
    {
        sim::BoardOptions options;
        options.fault = {sim::Fault::CorruptHeader, 0};
        FlashRig rig(options);
        QVERIFY(rig.start());
        bool checked = false;
        rig.messenger.onMessage = [&](const RecordingMessenger::Message &m) {
            if (m.text != kCorrupted)
                return;
            QVERIFY(rig.view.abortEnabled);
            rig.ops.abort();
            QVERIFY(!rig.view.abortEnabled);
            QVERIFY(rig.d.flags.AbortRequested);
            checked = true;
        };
        rig.ops.CommandRead();
        QVERIFY(checked);
        QCOMPARE(rig.messenger.texts().last(), QString("Reading Error!"));
        QCOMPARE(rig.view.log.count("abort on"), 1);
    }
};

#else

class TestReadBack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestReadBack)
#include "tst_readback.moc"
