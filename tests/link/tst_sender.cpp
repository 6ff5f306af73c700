// The two guard styles and the bytes the sender writes, over a real
// pseudo-terminal.

#include "link/Commands.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "support/Bytes.h"
#include "support/PtyPort.h"
#include "support/RecordingSeams.h"

#include <QTest>

using namespace seq;
using seq::test::PtyPort;
using seq::test::RecordingMessenger;

namespace {

// An upper limit only: the QTRY comparisons return as soon as the bytes match, so a passing run
// does not wait this long.
constexpr int kWaitMs = 10000;

using seq::test::bytes;

} // namespace

// Every test starts from init() with the port still closed, so the guards can be tried first;
// openPort() then lets bytes through, and the test compares what arrives at the far end.
class TestSender : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PtyPort> fx;
    std::unique_ptr<RecordingMessenger> messenger;
    std::unique_ptr<Link> link;

    void openPort() { QVERIFY(fx->open()); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<PtyPort>();
        QVERIFY(fx->isValid());
        messenger = std::make_unique<RecordingMessenger>();
        link = std::make_unique<Link>(fx->port(), *messenger);
    }

    void cleanup()
    {
        // The link was built on the port, so it goes first; the messenger stays until the next
        // init() replaces it.
        link.reset();
        fx.reset();
    }

    void guardWithMessage()
    {
        QVERIFY(!link->requirePort());
        QCOMPARE(messenger->messages.size(), 1);
        QCOMPARE(messenger->messages[0].title, QString("Program"));
        QCOMPARE(messenger->messages[0].text, QString("No Connection Available!"));

        openPort();
        QVERIFY(link->requirePort());
        QCOMPARE(messenger->messages.size(), 1);
    }

    void silentGuardSendsNothing()
    {
        std::array<std::uint8_t, kChannels> p{};
        p.fill(128);
        QVERIFY(!link->sendByte(CmdPcControlOn));
        QVERIFY(!link->sendPosition(3, 128));
        QVERIFY(!link->sendAllPositions(p, 12));
        QVERIFY(messenger->messages.isEmpty());

        openPort();
        QVERIFY(link->sendByte(CmdReset));
        // The reset byte arrives alone, so the three refused calls left nothing queued for when
        // the port opened.
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), bytes({0x11}), kWaitMs);
    }

    void controlBytes_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("off") << int(CmdPcControlOff);
        QTest::newRow("on") << int(CmdPcControlOn);
        QTest::newRow("reset") << int(CmdReset);
    }

    void controlBytes()
    {
        QFETCH(int, command);
        openPort();
        QVERIFY(link->sendByte(std::uint8_t(command)));
        // OutputByte can be compared at once, while the bytes need time to cross the
        // pseudo-terminal.
        QCOMPARE(link->OutputByte, bytes({command}));
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), bytes({command}), kWaitMs);
    }

    void positionMessages()
    {
        openPort();
        QVERIFY(link->sendPosition(3, 0x90));
        QVERIFY(link->sendPosition(9, 0x41));
        // Channels count from 0, so 12 is refused even on an open port and adds no bytes below.
        QVERIFY(!link->sendPosition(12, 0x41));
        // The first byte carries the channel: its low three bits added to 0x08, and its 8 moved up
        // to 0x20. Channel 3 gives 0x0B, channel 9 gives 0x20 + 0x08 + 1 = 0x29. The position
        // follows unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(), bytes({0x0B, 0x90, 0x29, 0x41}), kWaitMs);
    }

    void allPositions()
    {
        openPort();
        std::array<std::uint8_t, kChannels> p{};
        for (int c = 0; c < kChannels; ++c)
            p[c] = std::uint8_t(120 + c);
        // A count of zero succeeds and writes nothing; the five pairs expected below, channels 0
        // to 4, all come from the second call.
        QVERIFY(link->sendAllPositions(p, 0));
        QVERIFY(link->sendAllPositions(p, 5));
        QTRY_COMPARE_WITH_TIMEOUT(fx->pty().received(),
                                  bytes({0x08, 120, 0x09, 121, 0x0A, 122, 0x0B, 123, 0x0C, 124}),
                                  kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestSender)
#include "tst_sender.moc"
