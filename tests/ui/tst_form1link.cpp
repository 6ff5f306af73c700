// The controller link in the main window: the port selector, the PC-control
// toggle, "Reset", "Quit", the close of the window and the debug panel, with
// no port and against the virtual board.

#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"
#include "support/TempRuntimeDir.h"
#include "support/ui/Form1Access.h"
#include "support/ui/ToggleGestures.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include "link/PortMap.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using seq::test::RecordingMessenger;

namespace {

// Upper limit for the waits on the virtual board, in milliseconds. The QTRY macros poll and go on
// as soon as the condition holds, so only a failing check spends the whole 20 seconds.
constexpr int kWaitMs = 20000;

// The main window with recorded messages and a recorded end of the program.
using Window = test::WindowRig;

} // namespace

// Each test builds its own window, so toggles, recorded messages and the open port do not carry
// over from one to the next. Where a board is used it is declared before the window, so the window
// is destroyed first and can still send to it.
class TestForm1Link : public QObject {
    Q_OBJECT

private:
    // A member, so the directory outlives the windows and links that the tests make.
    test::TempRuntimeDir runtime;
    // Folder of links to boards. The tests put links here and expect the window's port entries to
    // name them.
    QString ports;

private Q_SLOTS:
    // Runs once, before the first test. Only the path is worked out here; a test that needs the
    // folder creates it with mkpath.
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        ports = QDir(runtime.path()).filePath("servo-sequencer/ports");
    }

    // Runs before each test and each data row. Links left by an earlier test would otherwise take
    // up entries, and Comm1 would no longer be the link that the test has just made.
    void init() { QDir(ports).removeRecursively(); }

    // The click turns the toggle on and the refusal has to turn it back, so the value is checked
    // as well as the message.
    void toggleOnWithoutPortIsRefused()
    {
        Window win;
        test::ui(win.w).CWButtonMainOnOff->click();
        QCOMPARE(win.messenger.messages.size(), 1);
        QCOMPARE(win.messenger.messages[0].title, QString("Program"));
        QCOMPARE(win.messenger.messages[0].text, QString("No Connection Available!"));
        QVERIFY(!test::ui(win.w).CWButtonMainOnOff->value());
    }

    void refusalIsShownOnceHoweverTheToggleIsSwitched_data()
    {
        QTest::addColumn<bool>("emulator");
        QTest::addColumn<QString>("way");
        // Builds one row for each pair of toggle and way of switching, with both in the row name,
        // so that a failure tells which pair it was.
        for (const bool emulator : {false, true}) {
            for (const QString &way : test::toggleWays())
                QTest::newRow(qPrintable((emulator ? QStringLiteral("PC Emu by ")
                                                   : QStringLiteral("PC Control Enable by ")) +
                                         way))
                    << emulator << way;
        }
    }
    void refusalIsShownOnceHoweverTheToggleIsSwitched()
    {
        QFETCH(bool, emulator);
        QFETCH(QString, way);
        Window win;
        win.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        CWButton *toggle =
            emulator ? test::ui(win.w).CWButtonEmuPC : test::ui(win.w).CWButtonMainOnOff;
        QVERIFY(test::switchToggle(toggle, way));
        // Comparing the whole list fails on a second message as well as on a wrong text. Turning
        // the toggle back must not raise the refusal again.
        QCOMPARE(win.messenger.messages,
                 (QList<RecordingMessenger::Message>{{"Program", "No Connection Available!"}}));
        QVERIFY(!toggle->value());
    }

    void resetWithoutPortSwitchesBothTogglesOff()
    {
        Window win;
        // A click without a port would be refused and leave a message. Setting the values silently
        // gives Reset something to switch off and keeps the message list empty for the last check.
        test::ui(win.w).CWButtonMainOnOff->setValueSilently(true);
        test::ui(win.w).CWButtonEmuPC->setValueSilently(true);
        test::ui(win.w).Resetting->trigger();
        QVERIFY(!test::ui(win.w).CWButtonMainOnOff->value());
        QVERIFY(!test::ui(win.w).CWButtonEmuPC->value());
        QVERIFY(win.messenger.messages.isEmpty());
    }

    void quitAndCloseWithoutPort()
    {
        Window win;
        // The end of the program is only counted in `ended`, so the window is still there to be
        // closed afterwards.
        test::ui(win.w).Quit->trigger();
        QCOMPARE(win.ended, 1);
        QVERIFY(win.messenger.messages.isEmpty());
        win.w.close();
        QVERIFY(win.messenger.messages.isEmpty());
    }

    void quitShortcut() { QCOMPARE(test::ui(Window().w).Quit->shortcut(), QKeySequence("Ctrl+Q")); }

    void failedPickLeavesTheSelectorEnabled()
    {
        QVERIFY(QDir().mkpath(ports));
        // A link to something that exists but is no serial port: it keeps its
        // entry (only links to nothing are skipped) and fails to open.
        const QString gone = ports + "/a-board-that-is-gone";
        QFile notAPort(ports + "/not-a-port");
        QVERIFY(notAPort.open(QIODevice::WriteOnly));
        notAPort.close();
        QVERIFY(QFile::link(notAPort.fileName(), gone));
        Window win;
        win.pickPort(1);
        QCOMPARE(win.messenger.messages.size(), 1);
        QCOMPARE(win.messenger.messages[0].title, QString("Program"));
        QVERIFY(win.messenger.messages[0].text.contains("Comm1"));
        QVERIFY(win.messenger.messages[0].text.contains(gone));
        QVERIFY(test::ui(win.w).ComboPort->isEnabled());
        // Index -1 means that no entry is selected: the failed port must not stay displayed as if
        // it were in use.
        QCOMPARE(test::ui(win.w).ComboPort->currentIndex(), -1);
        QVERIFY(!test::Form1Access::port(win.w).PortOpen());

        // Nothing to open at all: the message says so.
        const int beyond = int(portDevices().size()) + 1;
        // Entries count from 1, so with N devices entry N + 1 is the first without one: a single
        // link gives 2 and "Cannot open Comm2: no device." If the devices fill all the entries
        // there is no such number, and the check is left out.
        if (beyond <= kCommEntries) {
            win.pickPort(beyond);
            QCOMPARE(win.messenger.messages.last().text,
                     QString("Cannot open Comm%1: no device.").arg(beyond));
            QVERIFY(test::ui(win.w).ComboPort->isEnabled());
        }
    }

    void entryTooltipsNameTheirDevice()
    {
        QVERIFY(QDir().mkpath(ports));
        // The target only has to exist, because a link to nothing would get no entry. The port is
        // not opened here.
        QVERIFY(QFile::link("/dev/null", ports + "/board-one"));
        Window win;
        QComboBox *combo = test::ui(win.w).ComboPort;
        QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(), ports + "/board-one");
        // Entry n sits at item n - 1, so Comm2 is item 1. The texts come from portEntryTooltip.
        for (int n = 2; n <= kCommEntries; ++n)
            QCOMPARE(combo->itemData(n - 1, Qt::ToolTipRole).toString(), portEntryTooltip(n));

        // A board that registers later shows up the next time the selector is used.
        QVERIFY(QFile::link("/dev/null", ports + "/board-two"));
        // The second link was made after the window was built, so its tooltip can appear only if
        // using the selector reads the folder again.
        QTest::mouseClick(combo, Qt::LeftButton);
        QCOMPARE(combo->itemData(1, Qt::ToolTipRole).toString(), ports + "/board-two");
    }

    void advancedMenuShowsAndHidesThePanels()
    {
        Window win;
        Form1 &w = win.w;
        test::ui(w).FreshProg->trigger();
        QVERIFY(test::ui(w).FreshProg->isChecked());
        // isHidden() tells whether the panel itself is hidden. isVisible() would be false here in
        // either case, because the window is never shown.
        QVERIFY(!test::ui(w).FrameFlash->isHidden());
        test::ui(w).FreshProg->trigger();
        QVERIFY(!test::ui(w).FreshProg->isChecked());
        QVERIFY(test::ui(w).FrameFlash->isHidden());

        // This action governs two panels, which have to appear and disappear together.
        test::ui(w).Serial->trigger();
        QVERIFY(test::ui(w).Serial->isChecked());
        QVERIFY(!test::ui(w).FrameSer->isHidden());
        QVERIFY(!test::ui(w).FrameInfo->isHidden());
        test::ui(w).Serial->trigger();
        QVERIFY(test::ui(w).FrameSer->isHidden());
        QVERIFY(test::ui(w).FrameInfo->isHidden());
    }

    void debugPanelWithoutPortDoesNothing()
    {
        Window win;
        Form1 &w = win.w;
        test::ui(w).Serial->trigger();
        // A marker text: if either the button or the click on the field did its work without a
        // port, the text would change.
        test::ui(w).Echo->setText("Overflow!");
        test::ui(w).CommandInBuff->click();
        QCOMPARE(test::ui(w).Echo->text(), QString("Overflow!"));
        Q_EMIT test::ui(w).Echo->clicked();
        QCOMPARE(test::ui(w).Echo->text(), QString("Overflow!"));
        QVERIFY(win.messenger.messages.isEmpty());
    }

#ifdef SERVO_HAVE_BOARD_SIM
    void goodPickDisablesTheSelector()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        QVERIFY(win.messenger.messages.isEmpty());
        QVERIFY(test::Form1Access::port(win.w).PortOpen());
        QVERIFY(!test::ui(win.w).ComboPort->isEnabled());
        QCOMPARE(test::Form1Access::port(win.w).RThreshold(), 1);
        QCOMPARE(test::Form1Access::port(win.w).InputLen(), 1);
        // The tooltip names the link, not the device that it resolves to.
        QCOMPARE(test::ui(win.w).ComboPort->toolTip(), board.board().linkPath());
    }

    // A board another program holds open is told as such, and the selector
    // stays free for another pick.
    void pickOfABoardHeldByAnotherProgram()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        // Resolves the link to the device itself and keeps it open until the end of the test.
        // QSerialPort opens a port for exclusive access, which is what makes the window's own
        // attempt fail.
        QSerialPort holder(QFileInfo(board.board().linkPath()).canonicalFilePath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        Window win;
        win.pickPort(board.commPort());
        QCOMPARE(
            win.messenger.messages,
            (QList<RecordingMessenger::Message>{
                {"Program",
                 QStringLiteral("Comm%1 is in use by another program").arg(board.commPort())}}));
        QVERIFY(!test::Form1Access::port(win.w).PortOpen());
        QVERIFY(test::ui(win.w).ComboPort->isEnabled());
    }

    void toggleSendsOnAndOff()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        test::ui(win.w).CWButtonMainOnOff->click();
        // The byte travels asynchronously, so the board's state is waited for before the toggle is
        // switched again.
        QTRY_VERIFY_WITH_TIMEOUT(board.board().pcControl(), kWaitMs);
        test::ui(win.w).CWButtonMainOnOff->click();
        QVERIFY(board.waitForReceived(2));
        // The length is given because the data ends in a zero byte; without it QByteArray would
        // stop there and hold only 0x01.
        QCOMPARE(board.board().receivedBytes(), QByteArray("\x01\x00", 2));
        QVERIFY(!board.board().pcControl());
        QVERIFY(win.messenger.messages.isEmpty());
    }

    void everyWayOfSwitchingSendsOnAndOff_data()
    {
        QTest::addColumn<QString>("way");
        for (const QString &way : test::toggleWays())
            QTest::newRow(qPrintable(way)) << way;
    }
    void everyWayOfSwitchingSendsOnAndOff()
    {
        QFETCH(QString, way);
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        win.pickPort(board.commPort());
        CWButton *toggle = test::ui(win.w).CWButtonMainOnOff;
        QVERIFY(test::switchToggle(toggle, way));
        QVERIFY(toggle->value());
        QTRY_VERIFY_WITH_TIMEOUT(board.board().pcControl(), kWaitMs);
        // The same gesture has to work in both directions: the first use switched the toggle on,
        // this one switches it off.
        QVERIFY(test::switchToggle(toggle, way));
        QVERIFY(!toggle->value());
        QVERIFY(board.waitForReceived(2));
        QCOMPARE(board.board().receivedBytes(), QByteArray("\x01\x00", 2));
        QVERIFY(!board.board().pcControl());
        QVERIFY(win.messenger.messages.isEmpty());
    }

    void resetSendsResetAndSwitchesOff()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        test::ui(win.w).CWButtonMainOnOff->click();
        // Set silently, so that the only bytes before the reset come from the main toggle.
        test::ui(win.w).CWButtonEmuPC->setValueSilently(true);
        test::ui(win.w).Resetting->trigger();
        QVERIFY(!test::ui(win.w).CWButtonMainOnOff->value());
        QVERIFY(!test::ui(win.w).CWButtonEmuPC->value());
        // Switching the toggle off is a value change of its own: PC control off.
        QVERIFY(board.waitForReceived(3));
        // 0x01 comes from the click, 0x11 from Reset and 0x00 from the main toggle going off. The
        // emulator toggle adds no byte of its own.
        QCOMPARE(board.board().receivedBytes(), QByteArray("\x01\x11\x00", 3));
        QVERIFY(win.messenger.messages.isEmpty());
    }

    void quitSendsPcControlOffOnce()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        // Held by pointer, so that the window can be destroyed in mid-test while the board goes on
        // recording.
        auto win = std::make_unique<Window>();
        win->pickPort(board.commPort());
        test::ui(win->w).Quit->trigger();
        QCOMPARE(win->ended, 1);
        QVERIFY(board.waitForReceived(1));
        win.reset(); // no close handling after "Quit"
        // Leaves time for an unwanted second byte to arrive; compared at once, the buffer could
        // look right too early.
        QTest::qWait(50);
        QCOMPARE(board.board().receivedBytes(), QByteArray("\x00", 1));
    }

    void closeAndTerminationEachSendPcControlOff()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        auto win = std::make_unique<Window>();
        win->pickPort(board.commPort());
        win->w.close();
        QVERIFY(board.waitForReceived(1));
        // Without "Quit", destroying the window sends a second 0x00 after the one from close().
        win.reset();
        QVERIFY(board.waitForReceived(2));
        QCOMPARE(board.board().receivedBytes(), QByteArray("\x00\x00", 2));
    }

    void quitDuringATransferAbortsIt()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        // Stands for a running erase; no transfer is started. "Quit" then has to leave its request
        // in AbortRequested.
        win.d.flags.FlashErasing = true;
        test::ui(win.w).Quit->trigger();
        QVERIFY(win.d.flags.AbortRequested);
    }

    void debugPanelShowsAndDiscards()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        Form1 &w = win.w;
        win.pickPort(board.commPort());
        test::ui(w).Serial->trigger();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // With a receive threshold of 1 this byte is taken in at once and shown as a number.
        // Nothing is left waiting, so the button then reports 0.
        board.board().sendRaw(QByteArray("\x07", 1));
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(w).Echo->text(), QString("7"), kWaitMs);
        QTest::mouseClick(test::ui(w).CommandInBuff, Qt::LeftButton);
        QCOMPARE(test::ui(w).Echo->text(), QString("0"));

        // Bytes that wait (no receive events) are counted, then discarded.
        test::Form1Access::port(w).setRThreshold(0);
        board.board().sendRaw(QByteArray("\x01\x02\x03", 3));
        // All three bytes must have arrived before the click, or the button would count fewer.
        QTRY_COMPARE_WITH_TIMEOUT(test::Form1Access::port(w).InBufferCount(), 3, kWaitMs);
        QTest::mouseClick(test::ui(w).CommandInBuff, Qt::LeftButton);
        QCOMPARE(test::ui(w).Echo->text(), QString("3"));
        // Clicking the field both clears its text and empties the receive buffer.
        QTest::mouseClick(test::ui(w).Echo, Qt::LeftButton);
        QCOMPARE(test::ui(w).Echo->text(), QString());
        QCOMPARE(test::Form1Access::port(w).InBufferCount(), 0);
    }

    void lostBoardIsReportedOnceAndTheSelectorReopens()
    {
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        board.board().vanish();
        QTRY_COMPARE_WITH_TIMEOUT(win.messenger.messages.size(), 1, kWaitMs);
        QCOMPARE(win.messenger.messages[0].title, QString("Program"));
        // Only the beginning is fixed; the reason that follows is left open.
        QVERIFY(win.messenger.messages[0].text.startsWith("Connection lost: "));
        QVERIFY(!test::Form1Access::port(win.w).PortOpen());
        QVERIFY(test::ui(win.w).ComboPort->isEnabled());
        QCOMPARE(test::ui(win.w).ComboPort->currentIndex(), -1);
        // Gives a repeated error time to show up before the messages are counted again.
        QTest::qWait(100);
        QCOMPARE(win.messenger.messages.size(), 1);

        // The toggle now says there is no connection.
        test::ui(win.w).CWButtonMainOnOff->click();
        QCOMPARE(win.messenger.messages.last().text, QString("No Connection Available!"));
        QVERIFY(!test::ui(win.w).CWButtonMainOnOff->value());
    }
#endif
};

// Supplies main() with an application object. The class has Q_OBJECT inside a .cpp file, so the
// moc output has to be included after it.
QTEST_MAIN(TestForm1Link)
#include "tst_form1link.moc"
