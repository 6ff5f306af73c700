// What keeps a waiting transfer safe: no second transfer starts inside it,
// the rested controls come back however it ends, and the closing of the
// window or the loss of the link end it as an abort with one message.

#include "support/FlashRig.h"
#include "support/RowList.h"
#include "support/WriteLog.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

namespace {

// Runs one flash operation at a time against the simulated board until it is stuck waiting, ends
// that wait in one of three ways and checks what is left behind. waitEnds_data pairs the
// operations with the endings, and waitEnds picks the board fault that strands each pair. The
// command blocks inside run, but timers still fire during its wait, so a polling timer does the
// ending from within. Its callback notes message and byte counts that the checks after run compare
// against. Builds without the simulator get a class of the same name that only skips.
enum class Op { Program, Read, Erase };
// SecondRefused tries all three commands during the wait and then aborts the first one, so it
// covers the plain abort as well.
enum class Ending { SecondRefused, Shutdown, LinkLost };

// Returns only once the operation has ended, so whatever is to end it must be armed before the
// call.
void run(FlashRig &rig, Op op)
{
    switch (op) {
    case Op::Program:
        rig.ops.CommandFlash();
        break;
    case Op::Read:
        rig.ops.CommandRead();
        break;
    case Op::Erase:
        rig.ops.CommandErase();
        break;
    }
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Ending)

class TestFlashGuards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitEnds_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<Ending>("ending");
        const QList<QPair<const char *, Op>> ops{
            {"program", Op::Program}, {"read", Op::Read}, {"erase", Op::Erase}};
        const QList<QPair<const char *, Ending>> endings{
            {"second transfer refused", Ending::SecondRefused},
            {"window closes", Ending::Shutdown},
            {"link lost", Ending::LinkLost}};
        for (const auto &[opName, o] : ops) {
            for (const auto &[endingName, e] : endings)
                QTest::addRow("%s, %s", opName, endingName) << o << e;
        }
    }

    void waitEnds()
    {
        QFETCH(Op, op);
        QFETCH(Ending, ending);

        // Each transfer gets stuck at a known point: programming at its first
        // block, reading with its image cut short, erasing without an answer;
        // or the board goes away in the middle.
        sim::BoardOptions options;
        // The board holds 3 and 2 steps while the store is filled with 30, so a cut-off read that
        // reached the store could not pass for the user's own data.
        options.flash = flashOfStoreCounts({3, 2});
        // An erase sends no image to lose the board in, so its link is cut by the timer's callback
        // instead of by the fault.
        const bool vanishByItself = ending == Ending::LinkLost && op != Op::Erase;
        // NoAcknowledge takes the number of acknowledges let through. With 2, the erase and the
        // header are answered but the first 256-byte block is not; 30 steps of 14 bytes make 420
        // bytes, enough to fill that block. With 0, the erase itself gets no answer.
        if (vanishByItself)
            options.fault = {sim::Fault::VanishMidTransfer, 100};
        else if (op == Op::Program)
            options.fault = {sim::Fault::NoAcknowledge, 2};
        else if (op == Op::Read)
            options.fault = {sim::Fault::ResetMidTransfer, 100};
        else
            options.fault = {sim::Fault::NoAcknowledge, 0};
        FlashRig rig(options);
        QVERIFY(rig.start());
        fillStore(rig.d, rig.list, {30});
        rig.d.store.SequencesChanged = true;
        // Taken after the store is filled and marked as changed, so a later difference can only
        // come from the transfer or its ending.
        const UserState before(rig.d, rig.list);
        sim::BoardSimulator &board = rig.board();
        // What the program wrote, stamped by its port: the board's reader may
        // take in bytes written before the stuck point later.
        const WriteLog written(rig.port());

        // A withheld acknowledge marks the stuck program and erase; the read is recognised by the
        // reset in the board's event log.
        const auto stuck = [&] {
            return board.withheldAcknowledgeCount() > 0 ||
                   board.eventLog().filter("reset in the middle").size() > 0;
        };
        bool acted = false;
        qsizetype messagesAtStuck = -1;
        qsizetype wireAtStuck = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !stuck())
                return;
            // Set before acting, so that later ticks cannot end the transfer again or overwrite
            // the noted counts.
            acted = true;
            QVERIFY(rig.view.busy);
            messagesAtStuck = rig.messenger.messages.size();
            wireAtStuck = written.bytes().size();
            switch (ending) {
            case Ending::SecondRefused: {
                const QStringList log = rig.view.log;
                rig.ops.CommandFlash();
                rig.ops.CommandRead();
                rig.ops.CommandErase();
                // The whole view log is compared, so a refused command may not even report busy or
                // stop the live activity.
                QCOMPARE(rig.view.log, log);
                QCOMPARE(rig.messenger.messages.size(), messagesAtStuck);
                // Refusing the others leaves the first transfer waiting, so the abort is what lets
                // run return.
                rig.ops.abort();
                break;
            }
            case Ending::Shutdown:
                rig.ops.shutdown();
                break;
            case Ending::LinkLost:
                board.vanish();
                break;
            }
        });
        poll.start(2);
        // The board leaves without the callback's help, so this keeps the callback idle and
        // satisfies the check after run.
        if (vanishByItself)
            acted = true;

        run(rig, op);
        QTest::qWait(50); // what a late loss would still report

        QVERIFY(acted);
        QVERIFY(!rig.view.busy);
        QCOMPARE(rig.view.log.count("busy"), 1);
        QCOMPARE(rig.view.log.count("idle"), 1);
        QVERIFY(!rig.view.abortEnabled);
        QVERIFY(!rig.view.progressVisible);
        QVERIFY(!rig.d.flags.FlashProgramming);
        QVERIFY(!rig.d.flags.FlashReading);
        QVERIFY(!rig.d.flags.FlashErasing);
        QVERIFY(!rig.d.flags.AbortRequested);
        // Whatever ended it, the user's sequences are as they were.
        QVERIFY(UserState(rig.d, rig.list) == before);

        const QStringList texts = rig.messenger.texts();
        switch (ending) {
        case Ending::SecondRefused:
            // Neither the refused commands nor the abort may have written a byte; the one extra
            // message is the abort's.
            QCOMPARE(written.bytes().size(), wireAtStuck);
            QCOMPARE(texts.size(), messagesAtStuck + 1);
            break;
        case Ending::Shutdown:
            QCOMPARE(texts.size(), messagesAtStuck);
            // After shutdown further commands are ignored silently: no message, and no second
            // busy.
            rig.ops.CommandErase();
            rig.ops.CommandRead();
            QCOMPARE(rig.messenger.texts(), texts);
            QCOMPARE(rig.view.log.count("busy"), 1);
            break;
        case Ending::LinkLost: {
            const QStringList lost = texts.filter("Connection lost: ");
            QCOMPARE(lost.size(), 1);
            // Programming may already have told of its erase, so the loss has to be the last
            // message, not the only one.
            QCOMPARE(texts.last(), lost.first());
            QVERIFY(!texts.contains("Operation Aborted!"));
            QVERIFY(!texts.contains("Reading Error!"));
            QVERIFY(!texts.contains("Data Flash Programmed!"));
            rig.messenger.clear();
            rig.ops.CommandRead();
            QCOMPARE(rig.messenger.texts(), QStringList{"No Connection Available!"});
            break;
        }
        }
    }

private:
    // Builds the flash from a declaration and list of its own, so the rig's store stays untouched.
    static sim::BoardFlash flashOfStoreCounts(const QList<int> &counts)
    {
        Declaration d;
        test::RowList list{d.store, d.edit};
        fillStore(d, list, counts);
        return flashOfStore(d);
    }
};

#else

class TestFlashGuards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestFlashGuards)
#include "tst_flashguards.moc"
