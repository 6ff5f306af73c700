// The serial-port layer over a real pseudo-terminal: line settings, open and
// close, reading and discarding, the receive event and the loss of the device.

#include "link/MsComm.h"
#include "link/PortSetup.h"
#include "support/PtyPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using seq::LineSettings;
using seq::MsComm;
using seq::PortState;
using seq::test::PtyPort;

// QTest carries table columns as meta-type values, and settingsParse_data has a column of this
// type. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(std::optional<LineSettings>)

namespace {

// An upper limit, not a delay: the QTRY macros and qWaitFor return as soon as their condition
// holds, so a passing test seldom spends it. The short fixed qWait calls do the opposite job and
// give something unwanted time to happen.
constexpr int kWaitMs = 10000;

// Takes the fields in the order the settings text has them (baud, parity, data bits, stop bits),
// so a table row can be checked against its text from left to right.
LineSettings line(qint32 baud, QSerialPort::Parity parity, QSerialPort::DataBits data,
                  QSerialPort::StopBits stop)
{
    return LineSettings{baud, parity, data, stop};
}

} // namespace

// Each test drives the port through fx->port() and plays the board at the other end of the
// terminal through fx->pty(). Bytes move while events are processed, so tests wait for a count or
// a content before they compare.
class TestMsComm : public QObject {
    Q_OBJECT

private:
    // Set by init and null again after cleanup, so no settings, waiting bytes or link state pass
    // from one test to the next.
    std::unique_ptr<PtyPort> fx;

    // A failed QVERIFY marks the test as failed and returns from this helper, not from the test
    // that called it.
    void openPort() { QVERIFY(fx->open()); }

private Q_SLOTS:
    // QTest calls this before every test function and every data row. If a check fails here, the
    // test function itself is not run.
    void init()
    {
        fx = std::make_unique<PtyPort>();
        QVERIFY(fx->isValid());
    }

    // Handlers connected with `this` as context stay connected when their test returns, although
    // they capture its locals by reference. The fixture therefore goes at once, before further
    // events are handled.
    void cleanup() { fx.reset(); }

    // Shared with settingsWriteBack, so a new row is tested in both directions. An empty optional
    // in the second column means that the text must be refused.
    void settingsParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<LineSettings>>("expected");
        QTest::newRow("board") << "9600,N,8,2"
                               << std::optional(line(9600, QSerialPort::NoParity,
                                                     QSerialPort::Data8, QSerialPort::TwoStop));
        QTest::newRow("even 7 1") << "19200,E,7,1"
                                  << std::optional(line(19200, QSerialPort::EvenParity,
                                                        QSerialPort::Data7, QSerialPort::OneStop));
        // One row for three allowances: spaces around every field, a lower-case parity letter and
        // the only stop-bit count that is not a whole number.
        QTest::newRow("odd lower spaces")
            << " 4800 , o , 5 , 1.5 "
            << std::optional(line(4800, QSerialPort::OddParity, QSerialPort::Data5,
                                  QSerialPort::OneAndHalfStop));
        QTest::newRow("mark") << "1200,M,6,2"
                              << std::optional(line(1200, QSerialPort::MarkParity,
                                                    QSerialPort::Data6, QSerialPort::TwoStop));
        QTest::newRow("space") << "300,s,8,1"
                               << std::optional(line(300, QSerialPort::SpaceParity,
                                                     QSerialPort::Data8, QSerialPort::OneStop));
        // Holds no value. Each row below spoils the text in one way, and the whole text has to be
        // refused rather than read in part.
        const std::optional<LineSettings> bad;
        QTest::newRow("empty") << "" << bad;
        QTest::newRow("three fields") << "9600,N,8" << bad;
        QTest::newRow("five fields") << "9600,N,8,2,1" << bad;
        QTest::newRow("baud text") << "fast,N,8,2" << bad;
        QTest::newRow("baud zero") << "0,N,8,2" << bad;
        QTest::newRow("baud negative") << "-9600,N,8,2" << bad;
        QTest::newRow("baud fraction") << "9600.5,N,8,2" << bad;
        QTest::newRow("parity word") << "9600,None,8,2" << bad;
        QTest::newRow("parity empty") << "9600,,8,2" << bad;
        // With the next row this marks the limits of the data bits: 5, 6, 7 and 8 are each
        // accepted by a row above, 9 and 4 are not.
        QTest::newRow("data 9") << "9600,N,9,2" << bad;
        QTest::newRow("data 4") << "9600,N,4,2" << bad;
        // QSerialPort gives OneAndHalfStop the enum value 3, so a parser that cast the number
        // straight to StopBits would take this text for 1.5 stop bits.
        QTest::newRow("stop 3") << "9600,N,8,3" << bad;
        QTest::newRow("stop 0") << "9600,N,8,0" << bad;
        QTest::newRow("semicolons") << "9600;N;8;2" << bad;
    }

    // Comparing the optionals covers both kinds of row: they are equal if both are empty or if
    // both hold equal settings.
    void settingsParse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<LineSettings>, expected);
        QCOMPARE(seq::parseLineSettings(text), expected);
    }

    // A well-formed text reads back to itself once written from its value.
    void settingsWriteBack_data() { settingsParse_data(); }
    void settingsWriteBack()
    {
        // Only the value is fetched, because the round trip runs from value to text to value. The
        // row with spaces and a lower-case letter need not come back with the same spelling.
        QFETCH(std::optional<LineSettings>, expected);
        // Refused rows have no value to write, so they pass without a check.
        if (!expected)
            return;
        QCOMPARE(seq::parseLineSettings(seq::lineSettingsText(*expected)), expected);
    }

    // The board's settings go to the port as a value; the port says them as
    // the string always said them.
    void boardSettingsAsAValue()
    {
        QCOMPARE(seq::lineSettingsText(seq::boardLineSettings()), QString("9600,N,8,2"));
        // Different settings go in first, so the checks below cannot pass merely because the port
        // already had the board's values.
        fx->port().setSettings("19200,E,7,1");
        fx->port().setLineSettings(seq::boardLineSettings());
        QCOMPARE(fx->port().Settings(), QString("9600,N,8,2"));
        QCOMPARE(fx->port().lineSettings(), seq::boardLineSettings());
    }

    // A refused text returns false and leaves a message in lastError, while the settings accepted
    // last stay in force.
    void malformedSettingsAreRefusedAndKept()
    {
        QVERIFY(fx->port().setSettings("19200,E,7,1"));
        QVERIFY(!fx->port().setSettings("19200,X,7,1"));
        QVERIFY(!fx->port().lastError().isEmpty());
        QCOMPARE(fx->port().Settings(), QString("19200,E,7,1"));
    }

    void openAndCloseThroughResolver()
    {
        QVERIFY(!fx->port().PortOpen());
        openPort();
        QCOMPARE(fx->port().device(), fx->device());
        QVERIFY(fx->port().setPortOpen(true)); // already open: nothing happens
        QVERIFY(fx->port().setPortOpen(false));
        QVERIFY(!fx->port().PortOpen());
        // Closing a closed port succeeds as well, so a caller need not ask for the state first.
        // The reads that follow give nothing instead of failing.
        QVERIFY(fx->port().setPortOpen(false));
        QCOMPARE(fx->port().Input(), QByteArray());
        QCOMPARE(fx->port().InBufferCount(), 0);
    }

    void openFailures()
    {
        // First kind of failure: the resolver has no device for the port number, so the message
        // can only name the port.
        fx->resolveTo(QString());
        QVERIFY(!fx->port().setPortOpen(true));
        QVERIFY(!fx->port().PortOpen());
        QVERIFY(fx->port().lastError().contains("Comm1"));

        // Second kind: there is a path but it cannot be opened. device() still returns that path
        // afterwards, which lets a message name it.
        fx->resolveTo(QStringLiteral("/nonexistent/ttyS99"));
        QVERIFY(!fx->port().setPortOpen(true));
        QVERIFY(!fx->port().PortOpen());
        QVERIFY(!fx->port().lastError().isEmpty());
        QCOMPARE(fx->port().device(), QString("/nonexistent/ttyS99"));
    }

    void opensThroughSymbolicLink()
    {
        QTemporaryDir dir;
        // A name of its own: the port's lock file is named after the link, and
        // other tests running beside this one open links named "board".
        const QString link =
            dir.filePath(QFileInfo(dir.path()).fileName() + QStringLiteral("-board"));
        QVERIFY(QFile::link(fx->device(), link));
        fx->resolveTo(link);
        openPort();
        // Opening alone would not show where the link leads; a byte arriving at the terminal does.
        fx->port().Output(QByteArray("\x01", 1));
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), QByteArray("\x01", 1), kWaitMs);

        // A link whose device is gone cannot be opened.
        fx->port().setPortOpen(false);
        const QString dangling = dir.filePath("gone");
        // A symbolic link can be made without its target existing, so this step succeeds and the
        // failure is left to the open.
        QVERIFY(QFile::link(dir.filePath("missing"), dangling));
        fx->resolveTo(dangling);
        QVERIFY(!fx->port().setPortOpen(true));
    }

    void outputKeepsOrder()
    {
        openPort();
        QByteArray expected;
        for (int i = 0; i < 300; ++i) {
            // The value wraps after 255, so i = 256 sends 0 again. Every byte value goes out at
            // least once, and control characters must pass the terminal unchanged.
            const QByteArray one(1, char(i % 256));
            fx->port().Output(one);
            expected += one;
        }
        // A write of several bytes has to queue behind the 300 single ones; 304 bytes are expected
        // in all.
        fx->port().Output(QByteArray("\x08\x80\x09\x81", 4));
        expected += QByteArray("\x08\x80\x09\x81", 4);
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), expected, kWaitMs);
    }

    // Bytes written to a closed port are dropped, not kept for the next open. The "d" serves as a
    // marker: anything kept from before would arrive ahead of it.
    void outputWithPortClosedSendsNothing()
    {
        fx->port().Output("abc");
        openPort();
        fx->port().Output("d");
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), QByteArray("d"), kWaitMs);
    }

    // InputLen is the most that one Input call takes, and 0 means everything waiting. Of seven
    // bytes, 3 takes ABC and leaves four, 1 takes D, and 0 takes the remaining EFG.
    void inputTakesUpToInputLen()
    {
        openPort();
        fx->pty().send("ABCDEFG");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 7, kWaitMs);
        fx->port().setInputLen(3);
        QCOMPARE(fx->port().Input(), QByteArray("ABC"));
        QCOMPARE(fx->port().InBufferCount(), 4);
        fx->port().setInputLen(1);
        QCOMPARE(fx->port().Input(), QByteArray("D"));
        fx->port().setInputLen(0);
        QCOMPARE(fx->port().Input(), QByteArray("EFG"));
        QCOMPARE(fx->port().Input(), QByteArray()); // nothing waits: returns at once
    }

    void inBufferCountZeroDiscards()
    {
        openPort();
        fx->pty().send("12345");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 5, kWaitMs);
        fx->port().setInBufferCount(3); // only 0 means something
        QCOMPARE(fx->port().InBufferCount(), 5);
        fx->port().setInBufferCount(0);
        QCOMPARE(fx->port().InBufferCount(), 0);
        // A fresh byte after the discard shows that the port still receives and that none of the
        // old five bytes come back with it.
        fx->pty().send("6");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 1, kWaitMs);
        fx->port().setInputLen(0);
        QCOMPARE(fx->port().Input(), QByteArray("6"));
    }

    void holdsAWholeImage()
    {
        fx->port().setInBufferSize(seq::kInBufferSize);
        openPort();
        QByteArray image(24064 + 66, '\0');
        // Multiplying by 7 runs through all 256 byte values before the pattern repeats, so a lost
        // or swapped byte among the 24130 shows in the comparison.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        fx->pty().send(image);
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), int(image.size()), kWaitMs);
        fx->port().setInputLen(0);
        QCOMPARE(fx->port().Input(), image);
    }

    // A full buffer holds the rest back in the terminal: nothing is lost and
    // nothing comes out of order once the bytes are taken.
    void holdsAtMostInBufferSize()
    {
        fx->port().setInBufferSize(1000);
        openPort();
        QByteArray sent;
        // The pattern repeats every 251 bytes, which does not divide the buffer size of 1000. A
        // lost or repeated block of 1000 would shift everything after it and be noticed.
        for (int i = 0; i < 200000; ++i)
            sent.append(char((i * 13) % 251));
        fx->pty().send(sent);
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 1000, kWaitMs);
        // The count may reach 1000 on its way past it. Looking again after a pause shows that it
        // stops there while more bytes are waiting outside.
        QTest::qWait(100);
        QCOMPARE(fx->port().InBufferCount(), 1000);
        QVERIFY(fx->pty().pendingOutput() > 0); // the terminal is full as well

        QCOMPARE(fx->take(sent.size()), sent);
    }

    // Discarding a full buffer lets the next bytes in.
    void discardingAFullBufferLetsTheNextBytesIn()
    {
        fx->port().setInBufferSize(1000);
        openPort();
        fx->pty().send(QByteArray(3000, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 1000, kWaitMs);
        QTest::qWait(50);
        fx->port().setInBufferCount(0);
        fx->port().setInputLen(0);
        // How many of the 3000 x bytes are still to come after the discard is not fixed, so the
        // test looks only at how the collected bytes end.
        QByteArray taken;
        fx->pty().send("end");
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each poll empties the buffer, which makes room for bytes held back in the
                // terminal; without these reads "end" might never get in.
                taken += fx->port().Input();
                return taken.endsWith("end");
            },
            kWaitMs));
    }

    void noReceiveEventWithThresholdZero()
    {
        openPort();
        QSignalSpy spy(&fx->port(), &MsComm::OnComm);
        fx->port().setRThreshold(0);
        fx->pty().send("xyz");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 3, kWaitMs);
        // The bytes are already counted here, so the extra wait is for an event that comes late.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }

    void receiveEventAtThreshold()
    {
        openPort();
        fx->port().setInputLen(0);
        // Two waiting bytes stay below the threshold and raise nothing. The third reaches it, and
        // one event hands over all three because InputLen is 0.
        fx->port().setRThreshold(3);
        QList<QByteArray> taken;
        connect(&fx->port(), &MsComm::OnComm, this, [&] {
            QCOMPARE(fx->port().CommEvent(), MsComm::comEvReceive);
            taken << fx->port().Input();
        });
        fx->pty().send("ab");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 2, kWaitMs);
        QTest::qWait(50);
        QVERIFY(taken.isEmpty());
        fx->pty().send("c");
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, kWaitMs);
        QCOMPARE(taken[0], QByteArray("abc"));
    }

    // A handler that takes one byte per event sees every byte: bytes still
    // waiting when it returns raise the event again.
    void receiveEventRaisedAgainForWaitingBytes()
    {
        openPort();
        fx->port().setInputLen(1);
        fx->port().setRThreshold(1);
        QByteArray taken;
        int depth = 0;
        int maxDepth = 0;
        connect(&fx->port(), &MsComm::OnComm, this, [&] {
            // Depth counts the handler calls in progress. An event raised from inside
            // processEvents would bring it to 2, and the largest value keeps that visible after
            // the calls have returned.
            maxDepth = std::max(maxDepth, ++depth);
            taken += fx->port().Input();
            QCoreApplication::processEvents(); // a handler that yields is not re-entered
            --depth;
        });
        fx->pty().send("hello, board");
        // With one byte per event, these 12 bytes need 12 events, although they may reach the port
        // in a single read.
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("hello, board"), kWaitMs);
        QCOMPARE(maxDepth, 1);
        QCOMPARE(fx->port().InBufferCount(), 0);
    }

    // Lowering the threshold with bytes already waiting raises the event.
    void thresholdChangeRaisesForWaitingBytes()
    {
        openPort();
        fx->port().setRThreshold(0);
        fx->port().setInputLen(0);
        QByteArray taken;
        connect(&fx->port(), &MsComm::OnComm, this, [&] { taken += fx->port().Input(); });
        fx->pty().send("waiting");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 7, kWaitMs);
        // One more than the seven bytes waiting, so changing the threshold does not raise the
        // event by itself.
        fx->port().setRThreshold(8);
        QTest::qWait(50);
        QVERIFY(taken.isEmpty());
        // Equal to the waiting count, which is enough. No new byte arrives, so the event can only
        // come from the change of threshold.
        fx->port().setRThreshold(7);
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("waiting"), kWaitMs);
    }

    void portInitDiscardsWaitingBytes()
    {
        // Bytes the board sent before the pick, then bytes in Qt's buffer.
        openPort();
        fx->pty().send("old");
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 3, kWaitMs);
        // Unlike "old", these bytes are not waited for, so PortInit follows before the test lets
        // any events run.
        fx->pty().sendNow("older");

        QByteArray taken;
        // Connected before PortInit, which sets the threshold to 1: an event raised for the old
        // bytes would put them into taken and spoil the comparison with "A".
        connect(&fx->port(), &MsComm::OnComm, this, [&] { taken += fx->port().Input(); });
        QVERIFY(seq::PortInit(fx->port()));
        QCOMPARE(fx->port().InBufferSize(), seq::kInBufferSize);
        QCOMPARE(fx->port().Settings(), QString("9600,N,8,2"));
        QCOMPARE(fx->port().InputLen(), 1);
        QCOMPARE(fx->port().RThreshold(), 1);
        QCOMPARE(fx->port().InputMode(), MsComm::comInputModeBinary);
        QCOMPARE(fx->port().InBufferCount(), 0);

        fx->pty().send("A");
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("A"), kWaitMs);
        // "A" has arrived by now; the pause gives leftover old bytes a chance to turn up behind
        // it.
        QTest::qWait(50);
        QCOMPARE(taken, QByteArray("A"));
    }

    void pickPortReportsTheDevice()
    {
        // Only port 2 has a path here, and it cannot be opened. Port 5 has none, so the two picks
        // fail for different reasons and with different messages.
        fx->port().setDeviceResolver(
            [](int n) { return n == 2 ? QStringLiteral("/nonexistent/ttyUSB7") : QString(); });
        seq::PortPick pick = seq::pickPort(fx->port(), 2);
        QVERIFY(!pick.opened);
        QVERIFY(pick.failure.contains("Comm2"));
        QVERIFY(pick.failure.contains("/nonexistent/ttyUSB7"));
        // The picked number stays set although the open failed.
        QCOMPARE(fx->port().CommPort(), 2);

        pick = seq::pickPort(fx->port(), 5);
        QVERIFY(!pick.opened);
        QCOMPARE(pick.failure, QString("Cannot open Comm5: no device."));

        fx->resolveTo(fx->device());
        pick = seq::pickPort(fx->port(), 1);
        QVERIFY(pick.opened);
        QVERIFY(pick.failure.isEmpty());
        QVERIFY(fx->port().PortOpen());
        // A successful pick also leaves the threshold at 1, the same value that PortInit sets.
        QCOMPARE(fx->port().RThreshold(), 1);
    }

    // A device another program holds is told as such, not as a permission
    // the user lacks; once it is let go the pick opens it.
    void pickPortOfADeviceHeldByAnother()
    {
        // Plays the other program. QSerialPort locks the device when it opens it, and the lock
        // also works between two ports of one process. Qt reports the clash as a permission error,
        // hence the need to tell the two cases apart.
        QSerialPort holder(fx->device());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        fx->resolveTo(fx->device());
        seq::PortPick pick = seq::pickPort(fx->port(), 1);
        QVERIFY(!pick.opened);
        QVERIFY(fx->port().heldByAnother());
        QCOMPARE(pick.failure, QStringLiteral("Comm1 is in use by another program"));

        holder.close();
        // The same port object tries again, so a successful open must also clear heldByAnother.
        pick = seq::pickPort(fx->port(), 1);
        QVERIFY2(pick.opened, qPrintable(pick.failure));
        QVERIFY(!fx->port().heldByAnother());
    }

    void deviceGoingAwayIsReportedOnce()
    {
        openPort();
        fx->port().setRThreshold(1);
        fx->port().setInputLen(1);
        // Both spies are in place before the hang-up, so neither signal can be missed.
        QSignalSpy lost(&fx->port(), &MsComm::linkLost);
        QSignalSpy comm(&fx->port(), &MsComm::OnComm);
        fx->pty().hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
        QVERIFY(!fx->port().PortOpen());
        QVERIFY(fx->port().isLinkLost());
        QVERIFY(!lost.at(0).at(0).toString().isEmpty());
        // The wait above ends at the first signal; this pause would let a second one show. The
        // loss has its own signal and must not appear as an OnComm event either.
        QTest::qWait(100);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(comm.count(), 0);
        // Everything is harmless on the lost port.
        fx->port().Output("x");
        QCOMPARE(fx->port().Input(), QByteArray());
        QCOMPARE(fx->port().InBufferCount(), 0);
        fx->port().setInBufferCount(0);
        QVERIFY(fx->port().setPortOpen(false));

        // A new device can be opened afterwards.
        fx->replaceTerminal();
        openPort();
        QVERIFY(!fx->port().isLinkLost());
    }

    // The states the port goes through: open, lost when the device goes (and
    // still lost after a close and after an open that fails), open again on a
    // new device, closed on request.
    void portStatesThroughLossAndReopen()
    {
        QCOMPARE(fx->port().state(), PortState::Closed);
        openPort();
        QCOMPARE(fx->port().state(), PortState::Open);
        QSignalSpy lost(&fx->port(), &MsComm::linkLost);
        fx->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().state(), PortState::Lost, kWaitMs);
        QCOMPARE(lost.count(), 1);

        // The close succeeds but does not turn Lost into Closed. Only a successful open ends the
        // lost state, as the failed open below confirms.
        QVERIFY(fx->port().setPortOpen(false));
        QCOMPARE(fx->port().state(), PortState::Lost);
        fx->resolveTo(QStringLiteral("/nonexistent/ttyS99"));
        QVERIFY(!fx->port().setPortOpen(true));
        QCOMPARE(fx->port().state(), PortState::Lost);
        QVERIFY(fx->port().isLinkLost());

        fx->replaceTerminal();
        openPort();
        QCOMPARE(fx->port().state(), PortState::Open);
        fx->port().Output("again");
        QVERIFY(fx->waitForReceived("again"));
        QVERIFY(fx->port().setPortOpen(false));
        QCOMPARE(fx->port().state(), PortState::Closed);
        QVERIFY(!fx->port().isLinkLost());
        // Still the one signal from the hang-up: neither the closes nor the failed open reported
        // another loss.
        QCOMPARE(lost.count(), 1);
    }

    // A port closed on request is not lost when its device goes afterwards,
    // and what was written before the close reaches the device.
    void closeOnRequestIsNoLoss()
    {
        openPort();
        QSignalSpy lost(&fx->port(), &MsComm::linkLost);
        fx->port().Output("last");
        // Follows the write with no event processing in between, so the close itself must not
        // throw away bytes still waiting to go out.
        QVERIFY(fx->port().setPortOpen(false));
        QCOMPARE(fx->port().state(), PortState::Closed);
        QVERIFY(fx->waitForReceived("last"));
        fx->hangUp();
        // Gives a wrong loss report time to appear before the count is checked.
        QTest::qWait(100);
        QCOMPARE(lost.count(), 0);
        QCOMPARE(fx->port().state(), PortState::Closed);
    }
};

// Runs the tests under a QCoreApplication: the port's signals and the waits need an event loop,
// but no display.
QTEST_GUILESS_MAIN(TestMsComm)
#include "tst_mscomm.moc"
