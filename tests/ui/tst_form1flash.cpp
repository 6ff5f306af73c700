// The flash panel of the main window against the virtual board: the buttons
// reach the transfers, the progress bar and "Abort" follow them, the
// controls that would start another transfer rest while one waits, and
// "Quit" or the close of the window during a wait end it safely.

#include "link/Commands.h"
#include "support/BoardExchange.h"
#include "support/BoardFixture.h"
#include "support/FlashRig.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

using namespace seq;
using namespace seq::test;

namespace {

// The virtual board goes first: its runtime folder is where the board registers.
struct OwnBoard {
    explicit OwnBoard(const sim::BoardOptions &options)
        : fixture(options)
    {
    }
    BoardFixture fixture;
};

// The main window on a virtual board of its own, the board's entry picked.
struct Window : OwnBoard, test::WindowRig {
    explicit Window(const sim::BoardOptions &options = {})
        : OwnBoard(options)
    {
    }

    bool start()
    {
        if (!fixture.start() || fixture.commPort() == 0)
            return false;
        pickPort(fixture.commPort());
        return test::Form1Access::port(w).PortOpen();
    }

    sim::BoardSimulator &board() { return fixture.board(); }

    // Runs `probe` once, from the event loop, when the board has received `byte`.
    void whenBoardReceives(char byte, std::function<void()> probe)
    {
        QObject::connect(&board(), &sim::BoardSimulator::bytesReceived, &w,
                         [this, byte, probe = std::move(probe)](const QByteArray &bytes) {
                             if (!probed && bytes.contains(byte)) {
                                 probed = true;
                                 probe();
                             }
                         });
    }

    QList<QObject *> restingControls() const
    {
        return {test::ui(w).CommandFlash,      test::ui(w).CommandRead,
                test::ui(w).CommandErase,      test::ui(w).CWButtonEmuPC,
                test::ui(w).CWButtonMainOnOff, test::ui(w).SequenceEmulator,
                test::ui(w).Resetting,         test::ui(w).ComboPort};
    }

    bool probed = false;
};

bool enabled(QObject *control)
{
    if (auto *action = qobject_cast<QAction *>(control))
        return action->isEnabled();
    return qobject_cast<QWidget *>(control)->isEnabled();
}

enum class Op { Program, Read, Erase };
// How the question about unsaved work that "Quit" asks is answered.
enum class KeepOn { Cancel, SaveCancelled, SaveFailed };
enum class Ending { Done, Abort, LinkLost };

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(KeepOn)

class TestForm1Flash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Program the window's store, move to another sequence, read it back.
    void programAndReadBack()
    {
        Window win;
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {12, 0, 30});
        const QStringList rows = test::stepList(w).rows();
        bool barMoved = false;
        QObject::connect(&win.board(), &sim::BoardSimulator::bytesReceived,
                         test::ui(w).ProgressBarFlash, [&] {
                             barMoved = barMoved || (!test::ui(w).ProgressBarFlash->isHidden() &&
                                                     test::ui(w).ProgressBarFlash->value() > 0 &&
                                                     test::ui(w).abortButton->isEnabled());
                         });

        test::ui(w).CommandFlash->click();

        QCOMPARE(win.messenger.texts(),
                 (QStringList{"Data Flash Erased", "Data Flash Programmed!"}));
        QVERIFY(barMoved);
        QCOMPARE(test::ui(w).ProgressBarFlash->maximum(), 42 * 14 - 1);
        QVERIFY(test::ui(w).ProgressBarFlash->isHidden());
        QVERIFY(!test::ui(w).abortButton->isEnabled());
        QVERIFY(!win.d.store.SequencesChanged);
        QCOMPARE(test::ui(w).LabelByte->text(), QString("588 bytes"));

        test::ui(w).CommandMoreSeq->click();
        test::ui(w).CommandMoreSeq->click();
        QCOMPARE(test::ui(w).LabelSeq->text(), QString("Sequence N° 2"));
        win.messenger.clear();
        test::ui(w).CommandRead->click();

        QCOMPARE(win.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(test::stepList(w).rows(), rows);
        QCOMPARE(win.d.store.CurrentSequence, 0);
        QCOMPARE(win.d.store.StepCount[2], 30);
        QCOMPARE(test::ui(w).LabelSeq->text(), QString("Sequence N° 0"));
        QCOMPARE(test::ui(w).LabelStep->text(), QString("Step N° ..."));
        QCOMPARE(test::ui(w).LabelByte->text(), QString("588 bytes"));
        QVERIFY(win.d.store.SequencesChanged);
        QVERIFY(test::ui(w).ProgressBarFlash->isHidden());
        QVERIFY(!test::ui(w).abortButton->isEnabled());
    }

    // Durations the board would play other than shown: "Program" says which
    // and how far before it writes anything; No writes nothing, Yes writes
    // them as the image always has (to the nearest unit, halves to even).
    void programTellsTheDriftFirst()
    {
        Window win;
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {3, 0, 2});
        win.d.store.Sequences[2].StepTime[0] = 510;
        win.d.store.Sequences[2].StepTime[1] = 490;
        bool received = false;
        QObject::connect(&win.board(), &sim::BoardSimulator::bytesReceived, &w,
                         [&] { received = true; });
        win.messenger.answer = Answer::No;
        const QString question =
            "The board counts durations in units of 20 ms, so it would play these sequences "
            "other than the editor shows them:\n"
            "Sequence 2: 2 steps off the board's 20-ms grid: the board would end on time, "
            "10 ms off at worst (step 0)\n\n"
            "\"Fit to the Board's 20-ms Grid\" in the timeline window puts the shown "
            "sequence's steps on the grid.\nProgram anyway?";

        test::ui(w).CommandFlash->click();
        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.messenger.questions[0].title, QString("Program"));
        QCOMPARE(win.messenger.questions[0].text, question);
        QCOMPARE(win.messenger.questions[0].buttons, (QList<Answer>{Answer::Yes, Answer::No}));
        QTest::qWait(100);
        QVERIFY(!received);
        QVERIFY(win.messenger.texts().isEmpty());
        QVERIFY(test::ui(w).CommandFlash->isEnabled());

        win.messenger.answer = Answer::Yes;
        test::ui(w).CommandFlash->click();
        QCOMPARE(win.messenger.questions.size(), 2);
        QCOMPARE(win.messenger.texts(),
                 (QStringList{"Data Flash Erased", "Data Flash Programmed!"}));
        QTRY_COMPARE_WITH_TIMEOUT(win.board().flash().stepCount(2), 2, 20000);
        QCOMPARE(win.board().flash().step(2, 0)->units, 26);
        QCOMPARE(win.board().flash().step(2, 1)->units, 24);

        // On the grid, nothing is asked.
        win.d.store.Sequences[2].StepTime[0] = 520;
        win.d.store.Sequences[2].StepTime[1] = 480;
        win.messenger.clear();
        test::ui(w).CommandFlash->click();
        QCOMPARE(win.messenger.questions.size(), 2);
        QCOMPARE(win.messenger.texts(),
                 (QStringList{"Data Flash Erased", "Data Flash Programmed!"}));
    }

    // A read is one undo step; undo and redo mark the work as changed unless
    // it is what the board holds.
    void readIsUndoneAndRedone()
    {
        Window win;
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {12, 0, 30});
        test::ui(w).CommandFlash->click();
        QTRY_COMPARE_WITH_TIMEOUT(win.board().flash().bytesUsed(), 42 * 14, 20000);
        const QStringList programmed = test::stepList(w).rows();
        test::stepList(w).setSelectedIndex(0);
        test::ui(w).CommandRem->click();
        const QStringList edited = test::stepList(w).rows();
        win.messenger.clear();

        test::ui(w).CommandRead->click();
        QCOMPARE(win.messenger.texts(), QStringList{"Data Flash Read!"});
        QCOMPARE(test::stepList(w).rows(), programmed);
        QCOMPARE(test::ui(w).EditUndo->text(), QStringLiteral("Undo Read Seq."));
        QVERIFY(win.d.store.SequencesChanged); // as a read has always left it

        test::ui(w).EditUndo->trigger();
        QCOMPARE(test::stepList(w).rows(), edited);
        QVERIFY(win.d.store.SequencesChanged);
        test::ui(w).EditRedo->trigger();
        QCOMPARE(test::stepList(w).rows(), programmed);
        QVERIFY(!win.d.store.SequencesChanged);
        // Back past the read to the work as programmed, before the removal.
        test::ui(w).EditUndo->trigger();
        test::ui(w).EditUndo->trigger();
        QCOMPARE(test::stepList(w).rows(), programmed);
        QVERIFY(!win.d.store.SequencesChanged);
    }

    void verifyAfterProgramming_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<int>("resetAfter"); // image bytes; 0: a healthy board
        QTest::addColumn<QStringList>("messages");
        const QString erased = "Data Flash Erased";
        const QString programmed = "Data Flash Programmed!";
        QTest::newRow("off, healthy board") << false << 0 << QStringList{erased, programmed};
        QTest::newRow("on, healthy board")
            << true << 0
            << QStringList{erased, programmed,
                           "Data Flash Verified: the board holds what was programmed."};
        // 20 steps: the board resets after 260 of 280 bytes and answers none
        // of the rest, so programming alone cannot tell.
        QTest::newRow("off, board reset") << false << 260 << QStringList{erased, programmed};
        QTest::newRow("on, board reset")
            << true << 260
            << QStringList{erased, programmed,
                           "Verify Failed! The board's flash differs from what was programmed at "
                           "sequence 0, step 0: the sequence has 0 steps instead of 20 steps."};
    }

    // "Verify After Programming" (Advanced menu) reads the flash back after
    // "Data Flash Programmed!" and says what it found; off, the exchange is
    // as it always was and ends with the image.
    void verifyAfterProgramming()
    {
        QFETCH(bool, verify);
        QFETCH(int, resetAfter);
        QFETCH(QStringList, messages);
        sim::BoardOptions options;
        if (resetAfter)
            options.fault = {sim::Fault::ResetMidTransfer, kHeaderBytes + resetAfter};
        Window win(options);
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {20});
        QAction *toggle = test::ui(w).VerifyAfterProgramming;
        QVERIFY(toggle->isCheckable() && !toggle->isChecked());
        if (verify)
            toggle->trigger();

        test::ui(w).CommandFlash->click();

        QCOMPARE(win.messenger.texts(), messages);
        for (const auto &m : win.messenger.messages)
            QCOMPARE(m.title, QString("Program"));
        QVERIFY(test::ui(w).ProgressBarFlash->isHidden());
        QVERIFY(!test::ui(w).abortButton->isEnabled());
        QVERIFY(test::ui(w).CommandFlash->isEnabled());
        QCOMPARE(bool(win.d.store.SequencesChanged), verify && resetAfter != 0);
        // The wire: the exchange, then CmdRead when verifying.
        const int exchange = 4 + kHeaderBytes + 20 * kBytesPerStep;
        QTRY_COMPARE(win.board().receivedBytes().size(), exchange + (verify ? 1 : 0));
        if (verify)
            QCOMPARE(win.board().receivedBytes().back(), char(CmdRead));
    }

    // The toggle is kept in the settings the window is given, and taken from
    // there by the next window.
    void verifyIsKeptInTheSettings()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("servo-sequencer.conf"), QSettings::IniFormat);
        {
            Declaration d;
            Form1 w(d);
            w.rememberFlashPreferences(&settings);
            QVERIFY(!test::ui(w).VerifyAfterProgramming->isChecked());
            test::ui(w).VerifyAfterProgramming->trigger();
        }
        settings.sync();
        QSettings reread(dir.filePath("servo-sequencer.conf"), QSettings::IniFormat);
        QCOMPARE(reread.value("flash/verifyAfterProgramming").toBool(), true);
        Declaration d;
        Form1 w(d);
        w.rememberFlashPreferences(&reread);
        QVERIFY(test::ui(w).VerifyAfterProgramming->isChecked());
        test::ui(w).VerifyAfterProgramming->trigger();
        QCOMPARE(reread.value("flash/verifyAfterProgramming").toBool(), false);
    }

    // An empty board leaves the window's sequences as they are, but they are
    // no longer what the board holds: the sequence emulator says so.
    void readingAnEmptyBoardMarksTheSequencesChanged()
    {
        Window win;
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {12, 0, 30});
        test::ui(w).CommandFlash->click();
        QVERIFY(!win.d.store.SequencesChanged);
        // No acknowledge follows the last bytes of the image.
        QTRY_COMPARE_WITH_TIMEOUT(win.board().flash().bytesUsed(), 42 * 14, 20000);
        const QStringList rows = test::stepList(w).rows();
        win.board().setFlash(sim::BoardFlash()); // erased since
        win.messenger.clear();

        test::ui(w).CommandRead->click();

        QCOMPARE(win.messenger.texts(), QStringList{"Nothing to Read!"});
        QCOMPARE(test::stepList(w).rows(), rows);
        QCOMPARE(win.d.store.StepCount[2], 30);
        QVERIFY(win.d.store.SequencesChanged);
        test::ui(w).SequenceEmulator->trigger();
        QCOMPARE(win.messenger.texts(),
                 (QStringList{"Nothing to Read!",
                              "Alert: sequences changed form the last Flash programmation!"}));
        const auto &dialog = test::Form1Access::dialogTestSequence(w);
        QVERIFY(dialog);
        QVERIFY(dialog->close());
    }

    // PC control is switched off before the board is erased.
    void stopsPcControlFirst()
    {
        Window win;
        QVERIFY(win.start());
        test::ui(win.w).CWButtonMainOnOff->click();
        QTRY_VERIFY(win.board().pcControl());
        test::ui(win.w).CommandErase->click();
        QCOMPARE(win.messenger.texts(), QStringList{"Data Flash Erased"});
        QVERIFY(!test::ui(win.w).CWButtonMainOnOff->value());
        QVERIFY(!win.board().pcControl());
        // On, the toggle's own CommandStop, the erase's CommandStop, CmdErase.
        QCOMPARE(win.board().receivedBytes(), QByteArray::fromHex("01000007"));
    }

    // A running PC emulator stops: its toggle goes off and its timer with it.
    void stopsThePcEmulator()
    {
        Window win;
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {4});
        test::ui(w).CWButtonEmuPC->click();
        QVERIFY(test::ui(w).CWButtonEmuPC->value());
        QVERIFY(test::Form1Access::timer(w).enabled());
        test::ui(w).CommandErase->click();
        QCOMPARE(win.messenger.texts(), QStringList{"Data Flash Erased"});
        QVERIFY(!test::ui(w).CWButtonEmuPC->value());
        QVERIFY(!test::Form1Access::timer(w).enabled());
    }

    void controlsRestWhileWaiting_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<Ending>("ending");
        const QList<QPair<const char *, Op>> ops{
            {"program", Op::Program}, {"read", Op::Read}, {"erase", Op::Erase}};
        const QList<QPair<const char *, Ending>> endings{
            {"done", Ending::Done}, {"abort", Ending::Abort}, {"link lost", Ending::LinkLost}};
        for (const auto &[opName, o] : ops) {
            for (const auto &[endingName, e] : endings)
                QTest::addRow("%s, %s", opName, endingName) << o << e;
        }
    }

    // While a transfer waits the controls that would start another rest;
    // editing does not. However it ends, they come back.
    void controlsRestWhileWaiting()
    {
        QFETCH(Op, op);
        QFETCH(Ending, ending);
        sim::BoardOptions options;
        options.answerDelayMs = 20;
        if (ending == Ending::Abort)
            options.fault = {sim::Fault::NoAcknowledge, 0};
        Window win(options);
        QVERIFY(win.start());
        Form1 &w = win.w;
        fillStore(win.d, test::stepList(w), {3});
        QPushButton *button = op == Op::Program ? test::ui(w).CommandFlash
                              : op == Op::Read  ? test::ui(w).CommandRead
                                                : test::ui(w).CommandErase;

        bool checked = false;
        win.whenBoardReceives(op == Op::Read ? '\x06' : '\x07', [&] {
            for (QObject *control : win.restingControls())
                QVERIFY2(!enabled(control), qPrintable(control->objectName()));
            QVERIFY(test::ui(w).CommandAdd->isEnabled());
            QVERIFY(test::ui(w).ListSequence->isEnabled());
            QVERIFY(test::ui(w).FrameBuffEdit->isEnabled());
            QVERIFY(test::ui(w).abortButton->isEnabled());
            checked = true;
            if (ending == Ending::Abort) {
                test::ui(w).abortButton->click();
                QVERIFY(!test::ui(w).abortButton->isEnabled());
            } else if (ending == Ending::LinkLost) {
                win.board().vanish();
            }
        });

        button->click();

        QVERIFY(checked);
        QTest::qWait(20);
        for (QObject *control : win.restingControls()) {
            const bool selector = control == test::ui(w).ComboPort;
            const bool expected = !selector || ending == Ending::LinkLost;
            QVERIFY2(enabled(control) == expected, qPrintable(control->objectName()));
        }
        QVERIFY(!test::ui(w).abortButton->isEnabled());
        QVERIFY(test::ui(w).ProgressBarFlash->isHidden());
        const QStringList texts = win.messenger.texts();
        if (ending == Ending::Abort)
            QVERIFY(texts.contains("Operation Aborted!") || texts.contains("Reading Error!"));
        if (ending == Ending::LinkLost)
            QCOMPARE(texts.filter("Connection lost: ").size(), 1);
    }

    void endsDuringAWait_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("quit"); // else the window is closed
        QTest::newRow("program, quit") << Op::Program << true;
        QTest::newRow("program, close") << Op::Program << false;
        QTest::newRow("read, quit") << Op::Read << true;
        QTest::newRow("read, close") << Op::Read << false;
        QTest::newRow("erase, quit") << Op::Erase << true;
        QTest::newRow("erase, close") << Op::Erase << false;
    }

    // "Quit" or the close box while the board does not answer: the wait ends
    // as an abort without a message, the program ends, and the window can go.
    void endsDuringAWait()
    {
        QFETCH(Op, op);
        QFETCH(bool, quit);
        sim::BoardOptions options;
        if (op == Op::Program)
            options.fault = {sim::Fault::NoAcknowledge, 2};
        else if (op == Op::Read)
            options.fault = {sim::Fault::ResetMidTransfer, 100};
        else
            options.fault = {sim::Fault::NoAcknowledge, 0};
        options.flash = flashWith({20});
        Window win(options);
        QVERIFY(win.start());
        Form1 &w = win.w;
        w.show();
        fillStore(win.d, test::stepList(w), {30});
        const UserState before(win.d, test::stepList(w));
        qsizetype messagesBefore = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool stuck = win.board().withheldAcknowledgeCount() > 0 ||
                               win.board().eventLog().filter("reset in the middle").size() > 0;
            if (!stuck || messagesBefore >= 0)
                return;
            messagesBefore = win.messenger.messages.size();
            win.board().clearHistory();
            if (quit)
                test::ui(w).Quit->trigger();
            else
                w.close();
        });
        poll.start(2);

        (op == Op::Program ? test::ui(w).CommandFlash
         : op == Op::Read  ? test::ui(w).CommandRead
                           : test::ui(w).CommandErase)
            ->click();

        QVERIFY(messagesBefore >= 0);
        QCOMPARE(win.messenger.messages.size(), messagesBefore);
        QCOMPARE(win.ended, quit ? 1 : 0);
        QVERIFY(!test::Form1Access::flashOperations(w).isBusy());
        QVERIFY(!win.d.flags.AbortRequested);
        QVERIFY(!win.d.flags.FlashProgramming && !win.d.flags.FlashReading &&
                !win.d.flags.FlashErasing);
        if (op == Op::Read)
            QVERIFY(UserState(win.d, test::stepList(w)) == before);
        // PC control was switched off on the way out.
        QTRY_VERIFY(win.board().receivedBytes().startsWith('\0'));
        // Nothing starts any more, and the window goes without trouble.
        test::ui(w).CommandErase->click();
        QCOMPARE(win.messenger.messages.size(), messagesBefore);
        win.destroyWindow();
    }

    void quitNotAgreedChangesNothing_data()
    {
        QTest::addColumn<KeepOn>("answer");
        QTest::addColumn<bool>("duringErase"); // "Quit" while an erase waits for its reply
        QTest::newRow("cancel") << KeepOn::Cancel << false;
        QTest::newRow("save, dialog cancelled") << KeepOn::SaveCancelled << false;
        QTest::newRow("save failed") << KeepOn::SaveFailed << false;
        QTest::newRow("cancel during an erase") << KeepOn::Cancel << true;
        QTest::newRow("save failed during an erase") << KeepOn::SaveFailed << true;
    }

    // "Quit" with unsaved work, and the question is not answered with an
    // end: the program goes on, a waiting erase still ends with its message,
    // and "Erease" reaches the board afterwards as before.
    void quitNotAgreedChangesNothing()
    {
        QFETCH(KeepOn, answer);
        QFETCH(bool, duringErase);
        sim::BoardOptions options;
        options.answerDelayMs = duringErase ? 200 : 0;
        Window win(options);
        QVERIFY(win.start());
        Form1 &w = win.w;
        test::ui(w).CommandAdd->click(); // unsaved work
        QTemporaryDir dir;
        win.messenger.answer = answer == KeepOn::Cancel ? Answer::Cancel : Answer::Save;
        win.dialog.nextPath = answer == KeepOn::SaveFailed
                                  ? dir.filePath(QStringLiteral("missing/work.dat"))
                                  : QString();

        if (duringErase) {
            win.whenBoardReceives(char(CmdErase), [&] { test::ui(w).Quit->trigger(); });
            test::ui(w).CommandErase->click();
            QVERIFY(win.probed);
            QCOMPARE(win.messenger.texts().filter("Data Flash Erased").size(), 1);
        } else {
            test::ui(w).Quit->trigger();
        }

        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.ended, 0);
        QVERIFY(w.isWindowModified());
        win.messenger.clear();
        win.board().clearHistory();
        test::ui(w).CommandErase->click();
        QCOMPARE(win.messenger.texts(), QStringList{"Data Flash Erased"});
        QVERIFY(win.board().receivedBytes().contains(char(CmdErase)));
        QVERIFY(test::ui(w).CommandErase->isEnabled());
        QVERIFY(test::ui(w).CommandFlash->isEnabled());
        QVERIFY(test::ui(w).CommandRead->isEnabled());
    }
};

#else

class TestForm1Flash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestForm1Flash)
#include "tst_form1flash.moc"
