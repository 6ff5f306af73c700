// Programming with verification against the virtual board: after "Data
// Flash Programmed!" the flash is read back and compared, a board that reset
// in the middle of the image is caught although it said nothing, and the
// user's sequences stay as they were whatever the read-back finds.

#include "support/FlashRig.h"

#include "flash/FlashTexts.h"
#include "link/Commands.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

namespace {

const QString kErased = "Data Flash Erased";
const QString kProgrammed = "Data Flash Programmed!";

// Where the image starts among the bytes the board received: after the two
// CmdPcControlOff, CmdErase, CmdProgram and the header.
constexpr int kImageStart = 4 + kHeaderBytes;

// After everything is over the rig is at rest, as after any transfer.
void checkAtRest(FlashRig &rig)
{
    QVERIFY(!rig.ops.isBusy());
    QVERIFY(!rig.view.busy);
    QVERIFY(!rig.d.flags.FlashProgramming && !rig.d.flags.FlashReading &&
            !rig.d.flags.FlashErasing && !rig.d.flags.AbortRequested);
    QVERIFY(!rig.view.abortEnabled);
    QVERIFY(!rig.view.progressVisible);
    for (const auto &m : rig.messenger.messages)
        QCOMPARE(m.title, QString("Program"));
}

} // namespace

class TestVerify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void healthyBoardIsVerified_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("roundedStepMs"); // of step 0 of sequence 1; 0: as filled
        QTest::newRow("empty store") << QList<int>{} << 0;
        QTest::newRow("a block and a rest") << QList<int>{20} << 0;
        QTest::newRow("ending on a block") << QList<int>{128} << 0;
        QTest::newRow("several sequences")
            << QList<int>{3, 0, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 256} << 0;
        // 1010 ms travels as 50 units of 20 ms: the board holds 1000 ms, which
        // is what was sent.
        QTest::newRow("a duration between units") << QList<int>{5, 5} << 1010;
    }

    // The flash is read back after the last block and found as sent; the
    // store, the list and the edit buffer are untouched by the read-back.
    void healthyBoardIsVerified()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, roundedStepMs);
        sim::BoardOptions options;
        options.fault = {sim::Fault::SlowAcknowledge, 20};
        FlashRig rig(options);
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, counts);
        if (roundedStepMs)
            rig.d.store.Sequences[1].StepTime[0] = std::int16_t(roundedStepMs);
        rig.d.store.SequencesChanged = true;
        const UserState before(rig.d, rig.list);
        rig.ops.setVerifyAfterProgramming(true);

        rig.ops.CommandFlash();

        QCOMPARE(rig.messenger.texts(), (QStringList{kErased, kProgrammed, flashtext::verified()}));
        checkAtRest(rig);
        QVERIFY(!rig.d.store.SequencesChanged);
        rig.d.store.SequencesChanged = true;
        QVERIFY(UserState(rig.d, rig.list) == before);
        // One CmdRead after the image, and nothing else.
        const QByteArray received = rig.board().receivedBytes();
        QCOMPARE(received.mid(kImageStart + rig.d.store.FlashBytes), QByteArray(1, char(CmdRead)));
    }

    void resetInTheLastBlock_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("verification off") << false;
        QTest::newRow("verification on") << true;
    }

    // 20 steps are 280 bytes: a full block, acknowledged, and 24 bytes sent
    // without waiting. The board resets after 260 image bytes and takes the
    // rest as commands (none of which it answers): it holds nothing, and
    // says nothing. Programming alone reports success; the read-back finds
    // the empty flash.
    void resetInTheLastBlock()
    {
        QFETCH(bool, verify);
        sim::BoardOptions options;
        options.fault = {sim::Fault::ResetMidTransfer, kHeaderBytes + 260};
        FlashRig rig(options);
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, {20});
        rig.d.store.SequencesChanged = true;
        const UserState before(rig.d, rig.list);
        rig.ops.setVerifyAfterProgramming(verify);

        rig.ops.CommandFlash();

        QStringList expected{kErased, kProgrammed};
        if (verify)
            expected << "Verify Failed! The board's flash differs from what was programmed at "
                        "sequence 0, step 0: the sequence has 0 steps instead of 20 steps.";
        QCOMPARE(rig.messenger.texts(), expected);
        checkAtRest(rig);
        // Without the read-back the board may still be taking the last bytes.
        QTRY_VERIFY(!rig.board().eventLog().filter("reset in the middle").isEmpty());
        QTRY_COMPARE(rig.board().receivedBytes().size(),
                     kImageStart + rig.d.store.FlashBytes + (verify ? 1 : 0));
        QVERIFY(rig.board().flash().isErased());
        // Only a verified programming knows that the board lacks the work.
        QCOMPARE(bool(rig.d.store.SequencesChanged), verify);
        rig.d.store.SequencesChanged = true;
        QVERIFY(UserState(rig.d, rig.list) == before);
    }

    // "Abort" during the read-back ends it with one message, not "Reading
    // Error!".
    void abortedReadBack()
    {
        sim::BoardOptions options;
        options.paced = true; // a read of 40 steps takes about 0.7 s
        FlashRig rig(options);
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, {40});
        const UserState before(rig.d, rig.list);
        rig.ops.setVerifyAfterProgramming(true);
        bool aborted = false;
        QObject::connect(&rig.board(), &sim::BoardSimulator::bytesReceived, &rig.board(),
                         [&](const QByteArray &bytes) {
                             if (!aborted && rig.d.flags.FlashReading &&
                                 bytes.contains(char(CmdRead))) {
                                 aborted = true;
                                 rig.ops.abort();
                             }
                         });

        rig.ops.CommandFlash();

        QVERIFY(aborted);
        QCOMPARE(rig.messenger.texts(),
                 (QStringList{kErased, kProgrammed, flashtext::verifyUnread()}));
        checkAtRest(rig);
        QVERIFY(rig.d.store.SequencesChanged);
        QVERIFY(UserState(rig.d, rig.list) == before);
    }
};

#else

class TestVerify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skipped() { QSKIP("built without the virtual board"); }
};

#endif

QTEST_GUILESS_MAIN(TestVerify)
#include "tst_verify.moc"
