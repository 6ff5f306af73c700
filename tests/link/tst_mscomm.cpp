// The serial-port layer over a real pseudo-terminal: line settings, open and
// close, reading and discarding, the receive event and the loss of the device.

#include "link/MsComm.h"
#include "link/PortSetup.h"
#include "support/RawPty.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using seq::LineSettings;
using seq::MsComm;
using seq::test::RawPty;

Q_DECLARE_METATYPE(std::optional<LineSettings>)

namespace {

constexpr int kWaitMs = 10000;

LineSettings line(qint32 baud, QSerialPort::Parity parity, QSerialPort::DataBits data,
                  QSerialPort::StopBits stop)
{
    return LineSettings{baud, parity, data, stop};
}

} // namespace

class TestMsComm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RawPty> pty;
    std::unique_ptr<MsComm> port;

    void openPort()
    {
        QVERIFY(port->setPortOpen(true));
        QVERIFY(port->PortOpen());
    }

private Q_SLOTS:
    void init()
    {
        pty = std::make_unique<RawPty>();
        QVERIFY(pty->isValid());
        port = std::make_unique<MsComm>();
        const QString path = pty->slavePath();
        port->setDeviceResolver([path](int) { return path; });
    }

    void cleanup()
    {
        port.reset();
        pty.reset();
    }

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
        QTest::newRow("data 9") << "9600,N,9,2" << bad;
        QTest::newRow("data 4") << "9600,N,4,2" << bad;
        QTest::newRow("stop 3") << "9600,N,8,3" << bad;
        QTest::newRow("stop 0") << "9600,N,8,0" << bad;
        QTest::newRow("semicolons") << "9600;N;8;2" << bad;
    }

    void settingsParse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<LineSettings>, expected);
        QCOMPARE(seq::parseLineSettings(text), expected);
    }

    void malformedSettingsAreRefusedAndKept()
    {
        QVERIFY(port->setSettings("19200,E,7,1"));
        QVERIFY(!port->setSettings("19200,X,7,1"));
        QVERIFY(!port->lastError().isEmpty());
        QCOMPARE(port->Settings(), QString("19200,E,7,1"));
    }

    void openAndCloseThroughResolver()
    {
        QVERIFY(!port->PortOpen());
        openPort();
        QCOMPARE(port->device(), pty->slavePath());
        QVERIFY(port->setPortOpen(true)); // already open: nothing happens
        QVERIFY(port->setPortOpen(false));
        QVERIFY(!port->PortOpen());
        QVERIFY(port->setPortOpen(false));
        QCOMPARE(port->Input(), QByteArray());
        QCOMPARE(port->InBufferCount(), 0);
    }

    void openFailures()
    {
        port->setDeviceResolver([](int) { return QString(); });
        QVERIFY(!port->setPortOpen(true));
        QVERIFY(!port->PortOpen());
        QVERIFY(port->lastError().contains("Comm1"));

        port->setDeviceResolver([](int) { return QStringLiteral("/nonexistent/ttyS99"); });
        QVERIFY(!port->setPortOpen(true));
        QVERIFY(!port->PortOpen());
        QVERIFY(!port->lastError().isEmpty());
        QCOMPARE(port->device(), QString("/nonexistent/ttyS99"));
    }

    void opensThroughSymbolicLink()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("board");
        QVERIFY(QFile::link(pty->slavePath(), link));
        port->setDeviceResolver([link](int) { return link; });
        openPort();
        port->Output(QByteArray("\x01", 1));
        QTRY_COMPARE_WITH_TIMEOUT(pty->received(), QByteArray("\x01", 1), kWaitMs);

        // A link whose device is gone cannot be opened.
        port->setPortOpen(false);
        const QString dangling = dir.filePath("gone");
        QVERIFY(QFile::link(dir.filePath("missing"), dangling));
        port->setDeviceResolver([dangling](int) { return dangling; });
        QVERIFY(!port->setPortOpen(true));
    }

    void outputKeepsOrder()
    {
        openPort();
        QByteArray expected;
        for (int i = 0; i < 300; ++i) {
            const QByteArray one(1, char(i % 256));
            port->Output(one);
            expected += one;
        }
        port->Output(QByteArray("\x08\x80\x09\x81", 4));
        expected += QByteArray("\x08\x80\x09\x81", 4);
        QTRY_COMPARE_WITH_TIMEOUT(pty->received(), expected, kWaitMs);
    }

    void outputWithPortClosedSendsNothing()
    {
        port->Output("abc");
        openPort();
        port->Output("d");
        QTRY_COMPARE_WITH_TIMEOUT(pty->received(), QByteArray("d"), kWaitMs);
    }

    void inputTakesUpToInputLen()
    {
        openPort();
        pty->send("ABCDEFG");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 7, kWaitMs);
        port->setInputLen(3);
        QCOMPARE(port->Input(), QByteArray("ABC"));
        QCOMPARE(port->InBufferCount(), 4);
        port->setInputLen(1);
        QCOMPARE(port->Input(), QByteArray("D"));
        port->setInputLen(0);
        QCOMPARE(port->Input(), QByteArray("EFG"));
        QCOMPARE(port->Input(), QByteArray()); // nothing waits: returns at once
    }

    void inBufferCountZeroDiscards()
    {
        openPort();
        pty->send("12345");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 5, kWaitMs);
        port->setInBufferCount(3); // only 0 means something
        QCOMPARE(port->InBufferCount(), 5);
        port->setInBufferCount(0);
        QCOMPARE(port->InBufferCount(), 0);
        pty->send("6");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 1, kWaitMs);
        port->setInputLen(0);
        QCOMPARE(port->Input(), QByteArray("6"));
    }

    void holdsAWholeImage()
    {
        port->setInBufferSize(seq::kInBufferSize);
        openPort();
        QByteArray image(24064 + 66, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        pty->send(image);
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), int(image.size()), kWaitMs);
        port->setInputLen(0);
        QCOMPARE(port->Input(), image);
    }

    // A full buffer holds the rest back in the terminal: nothing is lost and
    // nothing comes out of order once the bytes are taken.
    void holdsAtMostInBufferSize()
    {
        port->setInBufferSize(1000);
        openPort();
        QByteArray sent;
        for (int i = 0; i < 200000; ++i)
            sent.append(char((i * 13) % 251));
        pty->send(sent);
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 1000, kWaitMs);
        QTest::qWait(100);
        QCOMPARE(port->InBufferCount(), 1000);
        QVERIFY(pty->pendingOutput() > 0); // the terminal is full as well

        port->setInputLen(0);
        QByteArray taken;
        QVERIFY(QTest::qWaitFor(
            [&] {
                taken += port->Input();
                return taken.size() >= sent.size();
            },
            kWaitMs));
        QCOMPARE(taken, sent);
    }

    // Discarding a full buffer lets the next bytes in.
    void discardingAFullBufferLetsTheNextBytesIn()
    {
        port->setInBufferSize(1000);
        openPort();
        pty->send(QByteArray(3000, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 1000, kWaitMs);
        QTest::qWait(50);
        port->setInBufferCount(0);
        port->setInputLen(0);
        QByteArray taken;
        pty->send("end");
        QVERIFY(QTest::qWaitFor(
            [&] {
                taken += port->Input();
                return taken.endsWith("end");
            },
            kWaitMs));
    }

    void noReceiveEventWithThresholdZero()
    {
        openPort();
        QSignalSpy spy(port.get(), &MsComm::OnComm);
        port->setRThreshold(0);
        pty->send("xyz");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 3, kWaitMs);
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }

    void receiveEventAtThreshold()
    {
        openPort();
        port->setInputLen(0);
        port->setRThreshold(3);
        QList<QByteArray> taken;
        connect(port.get(), &MsComm::OnComm, this, [&] {
            QCOMPARE(port->CommEvent(), MsComm::comEvReceive);
            taken << port->Input();
        });
        pty->send("ab");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 2, kWaitMs);
        QTest::qWait(50);
        QVERIFY(taken.isEmpty());
        pty->send("c");
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, kWaitMs);
        QCOMPARE(taken[0], QByteArray("abc"));
    }

    // A handler that takes one byte per event sees every byte: bytes still
    // waiting when it returns raise the event again.
    void receiveEventRaisedAgainForWaitingBytes()
    {
        openPort();
        port->setInputLen(1);
        port->setRThreshold(1);
        QByteArray taken;
        int depth = 0;
        int maxDepth = 0;
        connect(port.get(), &MsComm::OnComm, this, [&] {
            maxDepth = std::max(maxDepth, ++depth);
            taken += port->Input();
            QCoreApplication::processEvents(); // a handler that yields is not re-entered
            --depth;
        });
        pty->send("hello, board");
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("hello, board"), kWaitMs);
        QCOMPARE(maxDepth, 1);
        QCOMPARE(port->InBufferCount(), 0);
    }

    // Lowering the threshold with bytes already waiting raises the event.
    void thresholdChangeRaisesForWaitingBytes()
    {
        openPort();
        port->setRThreshold(0);
        port->setInputLen(0);
        QByteArray taken;
        connect(port.get(), &MsComm::OnComm, this, [&] { taken += port->Input(); });
        pty->send("waiting");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 7, kWaitMs);
        port->setRThreshold(8);
        QTest::qWait(50);
        QVERIFY(taken.isEmpty());
        port->setRThreshold(7);
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("waiting"), kWaitMs);
    }

    void portInitDiscardsWaitingBytes()
    {
        // Bytes the board sent before the pick, then bytes in Qt's buffer.
        openPort();
        pty->send("old");
        QTRY_COMPARE_WITH_TIMEOUT(port->InBufferCount(), 3, kWaitMs);
        pty->sendNow("older");

        QByteArray taken;
        connect(port.get(), &MsComm::OnComm, this, [&] { taken += port->Input(); });
        QVERIFY(seq::PortInit(*port));
        QCOMPARE(port->InBufferSize(), seq::kInBufferSize);
        QCOMPARE(port->Settings(), QString("9600,N,8,2"));
        QCOMPARE(port->InputLen(), 1);
        QCOMPARE(port->RThreshold(), 1);
        QCOMPARE(port->InputMode(), MsComm::comInputModeBinary);
        QCOMPARE(port->InBufferCount(), 0);

        pty->send("A");
        QTRY_COMPARE_WITH_TIMEOUT(taken, QByteArray("A"), kWaitMs);
        QTest::qWait(50);
        QCOMPARE(taken, QByteArray("A"));
    }

    void pickPortReportsTheDevice()
    {
        port->setDeviceResolver(
            [](int n) { return n == 2 ? QStringLiteral("/nonexistent/ttyUSB7") : QString(); });
        seq::PortPick pick = seq::pickPort(*port, 2);
        QVERIFY(!pick.opened);
        QVERIFY(pick.failure.contains("Comm2"));
        QVERIFY(pick.failure.contains("/nonexistent/ttyUSB7"));
        QCOMPARE(port->CommPort(), 2);

        pick = seq::pickPort(*port, 5);
        QVERIFY(!pick.opened);
        QCOMPARE(pick.failure, QString("Cannot open Comm5: no device."));

        const QString path = pty->slavePath();
        port->setDeviceResolver([path](int) { return path; });
        pick = seq::pickPort(*port, 1);
        QVERIFY(pick.opened);
        QVERIFY(pick.failure.isEmpty());
        QVERIFY(port->PortOpen());
        QCOMPARE(port->RThreshold(), 1);
    }

    void deviceGoingAwayIsReportedOnce()
    {
        openPort();
        port->setRThreshold(1);
        port->setInputLen(1);
        QSignalSpy lost(port.get(), &MsComm::linkLost);
        QSignalSpy comm(port.get(), &MsComm::OnComm);
        pty->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
        QVERIFY(!port->PortOpen());
        QVERIFY(port->isLinkLost());
        QVERIFY(!lost.at(0).at(0).toString().isEmpty());
        QTest::qWait(100);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(comm.count(), 0);
        // Everything is harmless on the lost port.
        port->Output("x");
        QCOMPARE(port->Input(), QByteArray());
        QCOMPARE(port->InBufferCount(), 0);
        port->setInBufferCount(0);
        QVERIFY(port->setPortOpen(false));

        // A new device can be opened afterwards.
        pty = std::make_unique<RawPty>();
        const QString path = pty->slavePath();
        port->setDeviceResolver([path](int) { return path; });
        openPort();
        QVERIFY(!port->isLinkLost());
    }
};

QTEST_GUILESS_MAIN(TestMsComm)
#include "tst_mscomm.moc"
