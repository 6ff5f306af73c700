// Every flash transfer against every misbehaviour of the virtual board: no
// crash, no wait that "Abort" cannot end, the user's sequences as promised
// (a read replaces them only when it succeeds), one clear message, and the
// port ready for the next transfer.

#include "support/FlashRig.h"
#include "support/RowList.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

namespace {

// Each operation is crossed with each fault. expect() gives the messages and whether a read may
// replace the store, run() starts the command, and faults() compares both with what the rig
// recorded. The command returns only when its transfer has ended, so an AbortDriver prepared
// beforehand plays the user during the wait. Afterwards a fresh read on the same rig shows whether
// the port was released.
enum class Op { Program, Read, Erase };

const QString kCorrupted = "Impossible to Load Sequences! Flash memory corrupted.";
const QString kLost = "Connection lost: ";

// What the board holds for a read: two sequences, 70 bytes.
const QList<int> kBoardCounts{3, 2};
// What the user has: one sequence of 280 bytes (one full block and a rest).
const QList<int> kUserCounts{20};

struct Expected {
    QStringList messages;  // "Connection lost: " stands for that message with any reason
    bool replaced = false; // the read replaced the store
};

// Faults that an operation is expected to survive fall to its default branch. ReadOverflow is one
// of them: a read whose header promises too much still counts as "Data Flash Read!" and replaces
// the store.
Expected expect(sim::Fault fault, Op op)
{
    using sim::Fault;
    const QStringList programmed{"Data Flash Erased", "Data Flash Programmed!"};
    const QStringList erased{"Data Flash Erased"};
    const QStringList read{"Data Flash Read!"};
    switch (op) {
    case Op::Program:
        switch (fault) {
        case Fault::NoAcknowledge:
        case Fault::WrongAcknowledge:
            // The erase that comes before the image already lacks a proper acknowledge, so neither
            // "Data Flash Erased" nor a byte index appears.
            return {{"Operation Aborted!"}};
        case Fault::ResetMidTransfer:
            // The 280-byte image starts with a block of 256, which goes out whole before its
            // acknowledge is awaited, so the last byte sent has index 255.
            return {{"Data Flash Erased", "Operation Aborted!255"}};
        case Fault::VanishMidTransfer:
            return {{"Data Flash Erased", kLost}};
        default:
            return {programmed};
        }
    case Op::Read:
        switch (fault) {
        case Fault::CorruptHeader:
            return {{kCorrupted, "Reading Error!"}};
        case Fault::ResetMidTransfer:
            return {{"Reading Error!"}};
        case Fault::VanishMidTransfer:
            return {{kLost}};
        default:
            return {read, true};
        }
    case Op::Erase:
        switch (fault) {
        case Fault::NoAcknowledge:
        case Fault::WrongAcknowledge:
            return {{"Operation Aborted!"}};
        default:
            return {erased};
        }
    }
    return {};
}

bool matches(const QStringList &texts, const QStringList &expected)
{
    // An extra or missing message fails here, which also keeps the indexing below in range.
    if (texts.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Only the lost-link entry is matched by prefix; "Operation Aborted!255" does not pass for
        // "Operation Aborted!", so the index counts too.
        if (expected[i] == kLost ? !texts[i].startsWith(kLost) : texts[i] != expected[i])
            return false;
    }
    return true;
}

void run(FlashRig &rig, Op op)
{
    if (op == Op::Program)
        rig.ops.CommandFlash();
    else if (op == Op::Read)
        rig.ops.CommandRead();
    else
        rig.ops.CommandErase();
}

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(sim::FaultSetting)

class TestFlashFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faults_data()
    {
        QTest::addColumn<sim::FaultSetting>("fault");
        QTest::addColumn<Op>("op");
        using sim::Fault;
        const QList<QPair<const char *, sim::FaultSetting>> faults{
            {"no acknowledge", {Fault::NoAcknowledge, 0}},
            {"wrong acknowledge", {Fault::WrongAcknowledge, 0x00}},
            {"slow acknowledge", {Fault::SlowAcknowledge, 30}},
            {"header above 24064", {Fault::ReadOverflow, 30000}},
            {"corrupt header", {Fault::CorruptHeader, 3}},
            {"garbage", {Fault::Garbage, 3}},
            {"reset mid-transfer", {Fault::ResetMidTransfer, 100}},
            {"link lost mid-transfer", {Fault::VanishMidTransfer, 100}},
        };
        const QList<QPair<const char *, Op>> ops{
            {"program", Op::Program}, {"read", Op::Read}, {"erase", Op::Erase}};
        for (const auto &[faultName, fault] : faults) {
            for (const auto &[opName, op] : ops)
                QTest::addRow("%s, %s", faultName, opName) << fault << op;
        }
    }

    void faults()
    {
        QFETCH(sim::FaultSetting, fault);
        QFETCH(Op, op);
        const Expected expected = expect(fault.kind, op);

        // A second store, separate from the user's in the rig, supplies the flash content and
        // later serves as the reference for what a read must deliver.
        Declaration boardSide;
        StepListModel boardList{boardSide.store, boardSide.edit};
        fillStore(boardSide, boardList, kBoardCounts);
        sim::BoardOptions options;
        options.flash = flashOfStore(boardSide);
        options.fault = fault;
        FlashRig rig(options);
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, kUserCounts);
        // Set before the snapshot so that a clearing of the mark shows: a finished program must
        // clear it, an erase or a failed transfer must not.
        rig.d.store.SequencesChanged = true;
        const UserState before(rig.d, rig.list);

        // The user gives up once the board has clearly stopped answering.
        sim::BoardSimulator &board = rig.board();
        // Each condition marks a point where the wait would go on unaided: an acknowledge withheld
        // or wrong, a reset, a header called corrupt, or an overflowing read whose progress
        // already equals the whole image. The isEmpty() test must precede last(), which needs a
        // non-empty list.
        AbortDriver driver(rig.ops, rig.view, [&] {
            return board.withheldAcknowledgeCount() > 0 || board.wrongAcknowledgeCount() > 0 ||
                   !board.eventLog().filter("reset in the middle").isEmpty() ||
                   rig.messenger.texts().contains(kCorrupted) ||
                   (rig.view.echo == "Overflow!" && !rig.view.progressValues.isEmpty() &&
                    rig.view.progressValues.last() == options.flash.image().size());
        });

        run(rig, op);
        QTest::qWait(30); // a loss is reported from the event loop

        QVERIFY2(!driver.hung, "only the last resort ended the transfer");
        QVERIFY2(matches(rig.messenger.texts(), expected.messages),
                 qPrintable(rig.messenger.texts().join(" | ")));
        for (const auto &m : rig.messenger.messages)
            QCOMPARE(m.title, QString("Program"));
        QVERIFY(!rig.ops.isBusy());
        QVERIFY(!rig.d.flags.FlashProgramming && !rig.d.flags.FlashReading &&
                !rig.d.flags.FlashErasing);
        QVERIFY(!rig.d.flags.AbortRequested);
        QVERIFY(!rig.view.abortEnabled);
        QVERIFY(!rig.view.progressVisible);

        const UserState after(rig.d, rig.list);
        if (expected.replaced) {
            QCOMPARE(after.stepCount, boardSide.store.StepCount);
            QCOMPARE(after.sequences, UserState(boardSide, boardList).sequences);
            QCOMPARE(after.rows, boardList.rows());
        } else if (op == Op::Program && expected.messages.last() == "Data Flash Programmed!") {
            QVERIFY(!rig.d.store.SequencesChanged);
            // Put back so the full comparison can show that the mark was the only change.
            rig.d.store.SequencesChanged = true;
            QVERIFY(UserState(rig.d, rig.list) == before);
        } else {
            QVERIFY(after == before);
        }

        // The next transfer works (or, with the board gone, says there is no
        // connection).
        rig.messenger.clear();
        // Erase is left out because expect() lets it finish under this fault, with the link still
        // up.
        const bool gone = fault.kind == sim::Fault::VanishMidTransfer && op != Op::Erase;
        if (!gone) {
            board.setFault({});
            // The transfer may have changed the flash: after an erase this read would find
            // nothing, after a program it would return the user's 20 steps instead of the board's
            // 5.
            board.setFlash(options.flash);
        }
        rig.ops.CommandRead();
        if (gone) {
            QCOMPARE(rig.messenger.texts(), QStringList{"No Connection Available!"});
        } else {
            QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
            QCOMPARE(rig.d.store.StepCount, boardSide.store.StepCount);
            QCOMPARE(rig.list.rows(), boardList.rows());
        }
    }
};

#else

class TestFlashFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The class keeps its name in both builds, so the main macro and the moc include serve either,
    // and the run reports a skip.
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestFlashFaults)
#include "tst_flashfaults.moc"
