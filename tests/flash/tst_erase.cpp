// "Erease" and "Abort" against the virtual board.

#include "support/FlashRig.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "link/Commands.h"

using namespace seq;
using namespace seq::test;

namespace {

// A board whose flash holds one sequence of two default steps. It is therefore not erased at the
// start, which noPort() relies on, and a read must report two steps. Without an argument the board
// has no fault.
sim::BoardOptions options(sim::FaultSetting fault = {})
{
    sim::BoardOptions o;
    QList<QList<sim::BoardStep>> sequences{{sim::BoardStep{}, sim::BoardStep{}}};
    o.flash = sim::BoardFlash::fromSequences(sequences);
    o.fault = fault;
    return o;
}

} // namespace

// CommandErase() returns once its wait is over, and the board answers during that call. Whatever
// has to be seen or done while the erase is waiting therefore sits in a callback set up before the
// call.
class TestErase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acknowledgedErase()
    {
        FlashRig rig(options());
        QVERIFY(rig.start());
        rig.ops.CommandErase();
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Erased"});
        QCOMPARE(rig.messenger.messages[0].title, QString("Program"));
        // All three flags must be down again, or the next command would start in the state of this
        // erase.
        QVERIFY(!rig.d.flags.FlashErasing);
        QVERIFY(!rig.d.flags.ReplyDone);
        QVERIFY(!rig.d.flags.AbortRequested);
        QVERIFY(rig.board().flash().isErased());
        // These two bytes are all the board may receive for an erase.
        QCOMPARE(rig.board().receivedBytes(), QByteArray::fromHex("0007"));
        // "Abort" can end the wait and is disabled again when it is over.
        QCOMPARE(rig.view.log, (QStringList{"busy", "stop live", "abort on", "abort off", "idle"}));
        QVERIFY(rig.view.echo.isEmpty());
    }

    // A wrong reply shows "Error!" and the erase keeps waiting for 0xFF.
    void wrongReplyKeepsWaiting()
    {
        FlashRig rig(options({sim::Fault::WrongAcknowledge, 0x00}));
        QVERIFY(rig.start());
        bool sawError = false;
        // Runs inside CommandErase(), when "Error!" is shown. The erase must still be waiting with
        // no message given; the handler then sends the 0xFF that the faulty board did not.
        rig.view.onEcho = [&](const QString &text) {
            if (text != "Error!" || sawError)
                return;
            // Set before the byte is sent, so that a further echo cannot send a second one.
            sawError = true;
            QVERIFY(rig.d.flags.FlashErasing);
            QVERIFY(rig.messenger.messages.isEmpty());
            rig.board().sendRaw(QByteArray(1, '\xFF'));
        };
        rig.ops.CommandErase();
        // Without this, the test would also pass if the wrong reply had gone unnoticed and the
        // callback had not run.
        QVERIFY(sawError);
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Erased"});
        QVERIFY(!rig.d.flags.FlashErasing);
    }

    // A board that never answers: "Abort", enabled during the wait, ends it.
    void abortedErase()
    {
        FlashRig rig(options({sim::Fault::NoAcknowledge, 0}));
        QVERIFY(rig.start());
        bool checked = false;
        // The condition holds off the press until the board has withheld its answer, so "Abort"
        // comes when the command has arrived and the erase is really waiting. The state is noted
        // just before the press, as it is gone once the call returns.
        AbortDriver driver(rig.ops, rig.view, [&] {
            if (rig.board().withheldAcknowledgeCount() == 0)
                return false;
            checked = rig.d.flags.FlashErasing && rig.view.busy;
            return true;
        });
        rig.ops.CommandErase();
        QVERIFY(driver.pressed);
        QVERIFY(checked);
        QCOMPARE(rig.messenger.texts(), QStringList{"Operation Aborted!"});
        QVERIFY(!rig.d.flags.FlashErasing);
        QVERIFY(!rig.d.flags.AbortRequested);
        QVERIFY(!rig.view.abortEnabled);
        QVERIFY(!rig.view.progressVisible);
        QVERIFY(!rig.view.busy);

        // The next read is handled as a read, not as an erase awaiting 0xFF.
        rig.board().setFault({});
        // Fills the flash again, so the read has two steps to find whatever the aborted erase did
        // to it.
        rig.board().setFlash(options().flash);
        // Drops the abort message, so that the list below holds what the read reports and nothing
        // else.
        rig.messenger.clear();
        rig.ops.CommandRead();
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(rig.d.store.StepCount[0], 2);
        QVERIFY(rig.view.echo.isEmpty());
    }

    // "Abort" disables itself at once; the wait clears the request again.
    void abortDisablesItself()
    {
        FlashRig rig(options({sim::Fault::NoAcknowledge, 0}));
        QVERIFY(rig.start());
        bool checked = false;
        QObject::connect(&rig.board(), &sim::BoardSimulator::eventLogged, [&] {
            // The board logs many events; this waits for the withheld answer and then acts once.
            if (checked || rig.board().withheldAcknowledgeCount() == 0)
                return;
            checked = true;
            QVERIFY(rig.view.abortEnabled);
            rig.ops.abort();
            // Checked right after abort(), still inside the wait: the button is off and the
            // request stands until the wait takes it up.
            QVERIFY(!rig.view.abortEnabled);
            QVERIFY(rig.d.flags.AbortRequested);
        });
        rig.ops.CommandErase();
        QVERIFY(checked);
        QVERIFY(!rig.d.flags.AbortRequested);
        QCOMPARE(rig.messenger.texts(), QStringList{"Operation Aborted!"});
    }

    void noPort()
    {
        FlashRig rig(options());
        // Starts the rig without a connection.
        QVERIFY(rig.start(false));
        rig.ops.CommandErase();
        QCOMPARE(rig.messenger.texts(), QStringList{"No Connection Available!"});
        // The refusal comes before the view is touched: no "busy" and no "abort on" that would
        // have to be undone.
        QVERIFY(rig.view.log.isEmpty());
        QVERIFY(!rig.d.flags.FlashErasing);
        QVERIFY(!rig.board().flash().isErased());
    }
};

#else

// Stands in under the same name when the simulator is not built, so the main and the .moc include
// below fit both cases. QSKIP reports the test as skipped instead of passed.
class TestErase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestErase)
#include "tst_erase.moc"
