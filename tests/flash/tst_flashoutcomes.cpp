// What the flash operations return and tell: each outcome and the window's
// message for it, and the outcomes the operations hand over against the
// virtual board.

#include "flash/FlashOutcome.h"
#include "flash/FlashTexts.h"

#include <QTest>
#include <QTimer>

#ifdef SERVO_HAVE_BOARD_SIM
#include "support/FlashRig.h"
#endif

using namespace seq;
using Kind = FlashOutcome::Kind;

// Checks flash outcomes at two levels. windowWords needs no board: it maps each outcome to the
// window's text and to its told and succeeded flags. The other tests run real commands on a
// FlashRig and compare three things: the outcome returned, the outcomes the view received in
// order, and the messages shown. Commands block until they end, so the tests that interfere with
// one set up a driver, callback or timer beforehand. Without the simulator only windowWords is
// built.
Q_DECLARE_METATYPE(seq::FlashOutcome)

namespace seq {

// How a failed comparison shows an outcome.
char *toString(const FlashOutcome &outcome)
{
    // QCOMPARE finds this overload by argument-dependent lookup, which is why it lives in seq.
    // QTest::toString allocates the returned buffer and the test framework frees it. Only the
    // presence of a difference is printed, not its fields.
    return QTest::toString(QStringLiteral("kind %1, last byte %2, %3")
                               .arg(int(outcome.kind))
                               .arg(outcome.lastByteSent)
                               .arg(outcome.difference ? "a difference" : "no difference"));
}

} // namespace seq

namespace {

#ifdef SERVO_HAVE_BOARD_SIM
enum class Operation { Erase, Program, ProgramAndVerify, Read };

// Verification is a setting of the operations rather than a command. It stays on after the call,
// which does not leak between rows because each one builds its own rig.
FlashOutcome run(test::FlashRig &rig, Operation operation)
{
    switch (operation) {
    case Operation::Erase:
        return rig.ops.CommandErase();
    case Operation::Program:
        return rig.ops.CommandFlash();
    case Operation::ProgramAndVerify:
        rig.ops.setVerifyAfterProgramming(true);
        return rig.ops.CommandFlash();
    case Operation::Read:
        break;
    }
    // Read leaves the switch and ends here, so the function returns a value on every path.
    return rig.ops.CommandRead();
}

// The window's words for what the view was told, in order.
QStringList messagesOf(const QList<FlashOutcome> &outcomes)
{
    // Expected messages come from the same function the window uses; its wording is pinned
    // separately by the literals in windowWords_data.
    QStringList texts;
    for (const FlashOutcome &outcome : outcomes)
        texts << flashtext::message(outcome);
    return texts;
}
#endif

} // namespace

#ifdef SERVO_HAVE_BOARD_SIM
// Guarded like the enum itself, which exists only with the simulator.
Q_DECLARE_METATYPE(Operation)
#endif

class TestFlashOutcomes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowWords_data()
    {
        QTest::addColumn<FlashOutcome>("outcome");
        QTest::addColumn<QString>("message"); // empty: not told
        QTest::addColumn<bool>("succeeded");

        // The expected text for this value comes from verifyFailedText, so the row checks that the
        // outcome's difference is passed on, not how it is worded.
        ImageDifference difference;
        difference.sequence = 2;
        difference.step = 17;
        difference.channel = 3;
        difference.programmed = 0xA0;
        difference.held = 0x9F;

        QTest::newRow("not started") << FlashOutcome{Kind::NotStarted} << QString() << false;
        QTest::newRow("no port") << FlashOutcome{Kind::NoPort} << QString() << false;
        QTest::newRow("ended quietly") << FlashOutcome{Kind::Ended} << QString() << false;
        QTest::newRow("too large")
            << FlashOutcome{Kind::TooLarge}
            << "Out of memory: too many steps. Max # of bytes is 24064!" << false;
        FlashOutcome unheld{Kind::DurationUnheld};
        // The numbers appear in the message exactly as given, 3 and 41, with no shift to another
        // counting base.
        unheld.unheld = UnheldDuration{3, 41, -32768};
        QTest::newRow("a duration below 0 ms")
            << unheld
            << "Sequence 3, step 41 lasts -32768 ms, which the board cannot hold: steps below 0 "
               "ms are programmed as 0 ms."
            << false;
        QTest::newRow("erased") << FlashOutcome{Kind::Erased} << "Data Flash Erased" << true;
        QTest::newRow("programmed")
            << FlashOutcome{Kind::Programmed} << "Data Flash Programmed!" << true;
        QTest::newRow("verified") << FlashOutcome{Kind::Verified}
                                  << "Data Flash Verified: the board holds what was programmed."
                                  << true;
        QTest::newRow("not read back")
            << FlashOutcome{Kind::VerifyUnread}
            << "Verify Failed! The board's flash could not be read back to compare it." << false;
        QTest::newRow("differs") << FlashOutcome{Kind::VerifyDiffers, -1, difference}
                                 << verifyFailedText(difference) << false;
        QTest::newRow("read") << FlashOutcome{Kind::Read} << "Data Flash Read!" << true;
        QTest::newRow("nothing to read")
            << FlashOutcome{Kind::NothingToRead} << "Nothing to Read!" << false;
        QTest::newRow("reading error")
            << FlashOutcome{Kind::ReadingError} << "Reading Error!" << false;
        QTest::newRow("aborted") << FlashOutcome{Kind::Aborted} << "Operation Aborted!" << false;
        QTest::newRow("aborted in the image, no space before the byte")
            << FlashOutcome{Kind::Aborted, 511} << "Operation Aborted!511" << false;
        // Index 0 must still be printed, so an abort without an index, as in the plain row above,
        // has to be distinct from one at byte 0.
        QTest::newRow("aborted at the first image byte")
            << FlashOutcome{Kind::Aborted, 0} << "Operation Aborted!0" << false;
    }

    void windowWords()
    {
        QFETCH(FlashOutcome, outcome);
        QFETCH(QString, message);
        QFETCH(bool, succeeded);
        QCOMPARE(flashtext::message(outcome), message);
        // An outcome counts as told exactly when it has words, so the flag and the text table have
        // to change together.
        QCOMPARE(outcome.told(), !message.isEmpty());
        QCOMPARE(outcome.succeeded(), succeeded);
    }

#ifdef SERVO_HAVE_BOARD_SIM
    void handedOver_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("openPort");
        QTest::addColumn<QList<int>>("counts"); // the store's steps per sequence
        QTest::addColumn<QList<FlashOutcome>>("told");
        QTest::addColumn<FlashOutcome>("returned");

        // The empty middle sequence makes the operations cope with a gap between filled ones.
        const QList<int> some{5, 0, 3};
        // At 14 bytes a step this is 128 bytes over the limit of 24064.
        const QList<int> tooMany(kSequences, 108); // 1728 steps, 24192 bytes
        QTest::newRow("erase") << Operation::Erase << true << some
                               << QList<FlashOutcome>{{Kind::Erased}} << FlashOutcome{Kind::Erased};
        // Programming erases first and reports that as an outcome of its own, so Erased comes
        // before the result that is returned.
        QTest::newRow("program") << Operation::Program << true << some
                                 << QList<FlashOutcome>{{Kind::Erased}, {Kind::Programmed}}
                                 << FlashOutcome{Kind::Programmed};
        QTest::newRow("program and verify")
            << Operation::ProgramAndVerify << true << some
            << QList<FlashOutcome>{{Kind::Erased}, {Kind::Programmed}, {Kind::Verified}}
            << FlashOutcome{Kind::Verified};
        QTest::newRow("read of an empty board")
            << Operation::Read << true << some << QList<FlashOutcome>{{Kind::NothingToRead}}
            << FlashOutcome{Kind::NothingToRead};
        // No Erased is expected: the size is checked before the board's flash is touched.
        QTest::newRow("too large to program")
            << Operation::Program << true << tooMany << QList<FlashOutcome>{{Kind::TooLarge}}
            << FlashOutcome{Kind::TooLarge};
        // The link tells of the missing port; the operations add nothing.
        QTest::newRow("erase without a port")
            << Operation::Erase << false << some << QList<FlashOutcome>{}
            << FlashOutcome{Kind::NoPort};
        QTest::newRow("program without a port")
            << Operation::Program << false << some << QList<FlashOutcome>{}
            << FlashOutcome{Kind::NoPort};
        QTest::newRow("read without a port") << Operation::Read << false << some
                                             << QList<FlashOutcome>{} << FlashOutcome{Kind::NoPort};
    }

    // Every outcome told reaches the window as its message, and the command
    // returns the last one (or why it told nothing).
    void handedOver()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, openPort);
        QFETCH(QList<int>, counts);
        QFETCH(QList<FlashOutcome>, told);
        QFETCH(FlashOutcome, returned);
        test::FlashRig rig;
        QVERIFY(rig.start(openPort));
        test::fillStore(rig.d, rig.list, counts);

        QCOMPARE(run(rig, operation), returned);
        QCOMPARE(rig.view.outcomes, told);
        // Without a port the view is told nothing, yet one message still appears, so it cannot be
        // derived from the outcomes.
        if (openPort)
            QCOMPARE(rig.messenger.texts(), messagesOf(told));
        else
            QCOMPARE(rig.messenger.texts(), QStringList{"No Connection Available!"});
    }

    // A program then a read of it: the read returns Read.
    void readOfWhatWasProgrammed()
    {
        test::FlashRig rig;
        QVERIFY(rig.start());
        // Ten steps make 140 bytes, less than one block, so this round trip involves no block
        // acknowledge.
        test::fillStore(rig.d, rig.list, {4, 6});
        QCOMPARE(rig.ops.CommandFlash(), FlashOutcome{Kind::Programmed});
        QCOMPARE(rig.ops.CommandRead(), FlashOutcome{Kind::Read});
        QCOMPARE(rig.view.outcomes.last(), FlashOutcome{Kind::Read});
        QCOMPARE(rig.messenger.texts().last(), QString("Data Flash Read!"));
    }

    // A board that stops acknowledging after the first block: the abort
    // carries the index of the last image byte sent.
    void abortNamesTheLastByteSent()
    {
        sim::BoardOptions options;
        // The erase and the header are acknowledged, the first block is not. 128 steps make 1792
        // bytes, or seven blocks, so the wait comes after bytes 0 to 255 and the abort reports
        // 255.
        options.fault = {sim::Fault::NoAcknowledge, 2};
        test::FlashRig rig(options);
        QVERIFY(rig.start());
        test::fillStore(rig.d, rig.list, {128});
        // Has to exist before CommandFlash is called, since that call blocks until the abort ends
        // its wait.
        test::AbortDriver driver(rig.ops, rig.view,
                                 [&] { return rig.board().withheldAcknowledgeCount() > 0; });

        const FlashOutcome outcome = rig.ops.CommandFlash();

        QVERIFY(driver.pressed);
        // The outer parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(outcome, (FlashOutcome{Kind::Aborted, 255}));
        QCOMPARE(rig.view.outcomes, (QList<FlashOutcome>{{Kind::Erased}, {Kind::Aborted, 255}}));
        QCOMPARE(rig.messenger.texts(),
                 (QStringList{"Data Flash Erased", "Operation Aborted!255"}));
    }

    // While one operation runs, the others start nothing and tell nothing.
    void secondOperationDoesNotStart()
    {
        test::FlashRig rig;
        QVERIFY(rig.start());
        test::fillStore(rig.d, rig.list, {128});
        QList<FlashOutcome> nested;
        // The progress callback runs inside CommandFlash, which makes it a place to call the other
        // commands while one is active.
        rig.view.onProgress = [&](int) {
            // Once the three results are in, later progress calls do nothing, so exactly three
            // nested outcomes are expected.
            if (!nested.isEmpty())
                return;
            nested << rig.ops.CommandRead() << rig.ops.CommandErase() << rig.ops.CommandFlash();
        };

        QCOMPARE(rig.ops.CommandFlash(), FlashOutcome{Kind::Programmed});

        // Parentheses select the constructor taking a count and a value; the three refusals must
        // all be NotStarted.
        QCOMPARE(nested, (QList<FlashOutcome>(3, FlashOutcome{Kind::NotStarted})));
        // The refused commands leave no trace here, and the programming they interrupted still
        // completes.
        QCOMPARE(rig.view.outcomes, (QList<FlashOutcome>{{Kind::Erased}, {Kind::Programmed}}));
    }

    // The window closes while the image is on its way: the operation ends
    // without a further message.
    void closingEndsQuietly()
    {
        sim::BoardOptions options;
        options.fault = {sim::Fault::NoAcknowledge, 2};
        test::FlashRig rig(options);
        QVERIFY(rig.start());
        test::fillStore(rig.d, rig.list, {128});
        QTimer closing;
        closing.setInterval(2);
        // The timer keeps firing while the command waits, so shutdown is called from inside it
        // once the first block goes unanswered. The withheld count does not start above zero,
        // which lets the erase finish first.
        QObject::connect(&closing, &QTimer::timeout, [&] {
            if (rig.board().withheldAcknowledgeCount() > 0)
                rig.ops.shutdown();
        });
        closing.start();

        QCOMPARE(rig.ops.CommandFlash(), FlashOutcome{Kind::Ended});
        // Ended is returned to the caller but never reaches the view, so only the earlier erase is
        // listed.
        QCOMPARE(rig.view.outcomes, QList<FlashOutcome>{{Kind::Erased}});
        // The shutdown outlasts the operation it ended: a later command is refused as not started.
        QCOMPARE(rig.ops.CommandRead(), FlashOutcome{Kind::NotStarted});
    }
#endif
};

QTEST_GUILESS_MAIN(TestFlashOutcomes)
#include "tst_flashoutcomes.moc"
