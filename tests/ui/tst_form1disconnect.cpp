// "Disconnect" (Advanced menu) against the virtual board: the board leaves
// PC control as at "Quit", the port is let go (another program may open it)
// and the port selector picks again.

#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QComboBox>
#include <QStatusBar>
#include <QTest>

using namespace seq;
using seq::test::RecordingMessenger;

namespace {

constexpr int kWaitMs = 20000;

struct Window : test::WindowRig {
    Form1Controls &ui() { return test::Form1Access::controls(w); }
    MsComm &port() { return test::Form1Access::port(w); }
};

} // namespace

class TestForm1Disconnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAPortThereIsNothingToDisconnect()
    {
        Window win;
        QVERIFY(!win.ui().Disconnect->isEnabled());
        win.ui().Disconnect->trigger();
        QVERIFY(win.messenger.messages.isEmpty());
        QVERIFY(win.ui().ComboPort->isEnabled());
    }

#ifdef SERVO_HAVE_BOARD_SIM
    void disconnectLeavesTheBoardAsQuitDoesAndPicksAgain_data()
    {
        QTest::addColumn<bool>("pcControl");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("PC control on") << true << QByteArray("\x01\x00", 2);
        QTest::newRow("PC control off") << false << QByteArray("\x00", 1);
    }
    void disconnectLeavesTheBoardAsQuitDoesAndPicksAgain()
    {
        QFETCH(bool, pcControl);
        QFETCH(QByteArray, received);
        test::BoardFixture board;
        QVERIFY(board.start());
        Window win;
        win.pickPort(board.commPort());
        QVERIFY(win.port().PortOpen());
        QVERIFY(win.ui().Disconnect->isEnabled());
        if (pcControl) {
            win.ui().CWButtonMainOnOff->click();
            QTRY_VERIFY_WITH_TIMEOUT(board.board().pcControl(), kWaitMs);
        }
        // While the editor holds the port nobody else opens it.
        QVERIFY(!board.openPort());

        win.ui().Disconnect->trigger();

        QVERIFY(board.waitForReceived(received.size()));
        QCOMPARE(board.board().receivedBytes(), received);
        QVERIFY(!board.board().pcControl());
        QVERIFY(!win.port().PortOpen());
        QVERIFY(!win.ui().CWButtonMainOnOff->value());
        QVERIFY(win.ui().ComboPort->isEnabled());
        QCOMPARE(win.ui().ComboPort->currentIndex(), -1);
        QVERIFY(!win.ui().Disconnect->isEnabled());
        QCOMPARE(win.w.statusBar()->currentMessage(),
                 QString("Comm%1 closed").arg(board.commPort()));
        QVERIFY(win.messenger.messages.isEmpty());
        // The port is free: another program opens it, then lets it go.
        QVERIFY(board.openPort());
        QVERIFY(board.port().setPortOpen(false));

        // The selector picks again and the board answers as before.
        win.pickPort(board.commPort());
        QVERIFY(win.port().PortOpen());
        QVERIFY(!win.ui().ComboPort->isEnabled());
        win.ui().CWButtonMainOnOff->click();
        QTRY_VERIFY_WITH_TIMEOUT(board.board().pcControl(), kWaitMs);
        QVERIFY(win.messenger.messages.isEmpty());
    }
#endif
};

QTEST_MAIN(TestForm1Disconnect)
#include "tst_form1disconnect.moc"
