// The virtual board's misbehaviours and its line pacing, seen from the PC's side
// of a real pseudo-terminal.

#include "board-sim/BoardSimulator.h"
#include "board-sim/PortDirectory.h"
#include "support/BoardExchange.h"
#include "support/Bytes.h"
#include "support/SerialPeer.h"
#include "support/TempRuntimeDir.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace seq::sim;
using seq::test::flashWith;
using seq::test::SerialPeer;

namespace {

// The board's acknowledge is the single byte 0xFF. Tests that look for it among other bytes rely
// on junk and flood data never containing that value.
const QByteArray kAck(1, '\xFF');

using seq::test::bytes;

// The fault is in force from the moment the board starts. Tests that need it later connect a
// healthy board and call setFault.
BoardOptions withFault(Fault kind, int arg, const BoardFlash &flash = {})
{
    BoardOptions options;
    options.fault = {kind, arg};
    options.flash = flash;
    return options;
}

} // namespace

class TestBoardSimFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;
    // Members are destroyed in reverse order, so the PC's end of the terminal goes before the
    // board, and the runtime directory goes last.
    std::unique_ptr<BoardSimulator> m_board;
    std::unique_ptr<SerialPeer> m_pc;

    // The order matters: the old PC side is closed before its board is replaced, and the new board
    // must have started before its link can be opened. False when either the start or the opening
    // fails.
    bool connectBoard(const BoardOptions &options)
    {
        m_pc.reset();
        m_board = std::make_unique<BoardSimulator>(options);
        if (!m_board->start())
            return false;
        m_pc = std::make_unique<SerialPeer>();
        return m_pc->open(m_board->linkPath());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<seq::test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
    }

    // This also runs after a failed check, which leaves its test function early, so the next test
    // does not inherit a board or an open port.
    void cleanup()
    {
        m_pc.reset();
        m_board.reset();
    }

    // `written` is the normal form: lower case, with the argument spelled out for every kind but
    // "none". A kind given without an argument gets its default, such as 30000 for read-overflow
    // or 3 for garbage.
    void faultNamesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << "none" << int(Fault::None) << 0 << "none";
        QTest::newRow("no-ack default") << "no-ack" << int(Fault::NoAcknowledge) << 0 << "no-ack:0";
        QTest::newRow("no-ack after 3")
            << "no-ack:3" << int(Fault::NoAcknowledge) << 3 << "no-ack:3";
        QTest::newRow("wrong-ack hex")
            << "wrong-ack:0x41" << int(Fault::WrongAcknowledge) << 0x41 << "wrong-ack:0x41";
        QTest::newRow("slow-ack") << "SLOW-ACK:250" << int(Fault::SlowAcknowledge) << 250
                                  << "slow-ack:250";
        QTest::newRow("read-overflow")
            << "read-overflow" << int(Fault::ReadOverflow) << 30000 << "read-overflow:30000";
        QTest::newRow("corrupt-header")
            << "corrupt-header:15" << int(Fault::CorruptHeader) << 15 << "corrupt-header:15";
        QTest::newRow("garbage") << "garbage" << int(Fault::Garbage) << 3 << "garbage:3";
        QTest::newRow("reset-mid")
            << "reset-mid:0" << int(Fault::ResetMidTransfer) << 0 << "reset-mid:0";
        QTest::newRow("vanish-mid")
            << "vanish-mid" << int(Fault::VanishMidTransfer) << 100 << "vanish-mid:100";
        QTest::newRow("flood") << "flood" << int(Fault::Flood) << 0 << "flood:0";
        QTest::newRow("flood at a rate")
            << "flood:1000000" << int(Fault::Flood) << 1000000 << "flood:1000000";
    }

    void faultNamesReadBack()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, arg);
        QFETCH(QString, written);
        const std::optional<FaultSetting> setting = FaultSetting::parse(text);
        QVERIFY(setting);
        QCOMPARE(int(setting->kind), kind);
        QCOMPARE(setting->arg, arg);
        QCOMPARE(setting->toString(), written);
        // Reading the normal form again must give an equal setting, so a default that has been
        // spelled out still means the same.
        QCOMPARE(FaultSetting::parse(written), setting);
    }

    // Each row breaks a different rule: no name, an unknown name, an argument that is no number, a
    // "wrong" byte that is the real acknowledge, a header entry past 15, an argument for a kind
    // that takes none, and garbage of no bytes.
    void badFaultNamesAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t :
             {"", "nope", "no-ack:x", "wrong-ack:0xFF", "corrupt-header:16", "none:1", "garbage:0"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }

    void badFaultNamesAreRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!FaultSetting::parse(text));
    }

    // The argument is the number of acknowledges given before they stop: with 1, the header is
    // answered and the first block is not.
    void noAcknowledgeAfterSome()
    {
        QVERIFY(connectBoard(withFault(Fault::NoAcknowledge, 1)));
        const BoardFlash flash = flashWith({40}); // 560 bytes
        m_pc->send(bytes({0x02}) + flash.header());
        QCOMPARE(m_pc->take(1), kAck);
        m_pc->send(flash.image().left(256));
        // Waiting for the withheld count first proves that the board has dealt with the block, so
        // the empty port below means no answer, not a late one.
        QTRY_COMPARE(m_board->withheldAcknowledgeCount(), 1);
        QCOMPARE(m_board->acknowledgeCount(), 1);
        QCOMPARE(m_pc->available(), 0);

        // Healthy again at run time: the block after the withheld one is answered.
        m_board->setFault({});
        m_pc->send(flash.image().mid(256));
        QCOMPARE(m_pc->take(1), kAck);
        QTRY_VERIFY(m_board->flash() == flash);
        // Two acknowledges in all, for the header and the second block. The 560 bytes are 256 +
        // 256 + 48, and the last 48 bring none.
        QCOMPARE(m_board->sentBytes(), kAck + kAck);
    }

    void wrongAcknowledge_data()
    {
        QTest::addColumn<int>("wrong");
        QTest::newRow("0x00") << 0x00;
        QTest::newRow("0x41") << 0x41;
    }

    void wrongAcknowledge()
    {
        QFETCH(int, wrong);
        QVERIFY(connectBoard(withFault(Fault::WrongAcknowledge, wrong)));
        // 0x07 erases, and its answer is a single acknowledge, which makes it the shortest way to
        // see what the fault does to one.
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), bytes({wrong}));
        QCOMPARE(m_board->wrongAcknowledgeCount(), 1);
        QCOMPARE(m_board->acknowledgeCount(), 0);
    }

    void slowAcknowledgeStillComes()
    {
        QVERIFY(connectBoard(withFault(Fault::SlowAcknowledge, 40)));
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        // The 40 ms are measured on the board's own clock readings, from the last byte received to
        // the last one sent, so delays on the PC's side do not count.
        QVERIFY(m_board->sendTimesNs().constLast() - m_board->receiveTimesNs().constLast() >=
                40'000'000);
    }

    void readHeaderAnnouncingTooMuch()
    {
        const BoardFlash flash = flashWith({2});
        QVERIFY(connectBoard(withFault(Fault::ReadOverflow, 30000)));
        m_board->setFlash(flash);
        m_pc->send(bytes({0x06}));
        QByteArray expected = flash.bytes();
        // The answer starts with a 16-bit number, high byte first: 30000 is 0x7530, sent as 0x75
        // and 0x30. The rest of the answer and its real length stay as they were.
        expected[0] = char(30000 >> 8);
        expected[1] = char(30000 & 0xFF);
        QCOMPARE(m_pc->take(expected.size()), expected);
    }

    void corruptReadHeader()
    {
        const BoardFlash flash = flashWith({1, 0, 0, 2});
        QVERIFY(connectBoard(withFault(Fault::CorruptHeader, 3, flash)));
        m_pc->send(bytes({0x06}));
        const QByteArray answer = m_pc->take(flash.bytes().size());
        QByteArray expected = flash.bytes();
        // Header entries are 4 bytes long and follow the 2-byte number at the front, so entry 3
        // begins at 2 + 4 * 3 = 14. The fault replaces the high byte of its first word.
        expected[2 + 4 * 3] = char(0x80);
        QCOMPARE(answer, expected);
        // With 0x80 as its high byte the word is at least 0x8000 = 32768, which a signed 16-bit
        // variable would hold as a negative number.
        QVERIFY((std::uint8_t(answer[2 + 4 * 3]) << 8 | std::uint8_t(answer[3 + 4 * 3])) >= 32768);
    }

    void garbageBetweenReplies()
    {
        const BoardFlash flash = flashWith({1});
        QVERIFY(connectBoard(withFault(Fault::Garbage, 4, flash)));
        m_pc->send(bytes({0x06}));
        // The junk comes after the complete reply, so the flash is read intact and the 4 extra
        // bytes follow it.
        const QByteArray answer = m_pc->take(flash.bytes().size() + 4);
        QCOMPARE(answer.left(flash.bytes().size()), flash.bytes());
        m_pc->send(bytes({0x07}));
        const QByteArray ack = m_pc->take(5);
        QCOMPARE(ack.left(1), kAck);
        for (const QByteArray &junk : {answer.right(4), ack.mid(1)}) {
            QCOMPARE(junk.size(), 4);
            // Junk holding 0xFF could pass for an acknowledge and hide what the test is about.
            QVERIFY(!junk.contains('\xFF'));
        }
    }

    // A flood: bytes counting 0 .. 254 over and over (never an acknowledge),
    // not kept in the history, until the fault is cleared; the board still
    // answers meanwhile.
    void floodUntilCleared_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("as fast as taken") << 0;
        QTest::newRow("100000 bytes a second") << 100000;
    }

    void floodUntilCleared()
    {
        QFETCH(int, rate);
        QVERIFY(connectBoard({}));
        // The flood starts only once the PC's side is open, so the first byte taken is the first
        // one sent and the count can be checked from 0.
        m_board->setFault({Fault::Flood, rate});
        const QByteArray flood = m_pc->take(300000, 30000);
        QCOMPARE(flood.size(), 300000);
        // The remainder by 255 goes back to 0 after 254, so byte 255 of the flood is 0 and not
        // 0xFF.
        for (int i = 0; i < flood.size(); ++i)
            QCOMPARE(std::uint8_t(flood[i]), std::uint8_t(i % 255));
        QVERIFY(m_board->sentBytes().isEmpty());
        m_pc->send(bytes({0x07}));
        // The board and this port share one event loop with the flood, so on a
        // loaded machine the command waits its turn for seconds (30.7 s once
        // in the sanitized build with every core busy).
        QTRY_COMPARE_WITH_TIMEOUT(m_board->acknowledgeCount(), 1, 60000);

        m_board->setFault({});
        // Read after the fault is cleared, when the number is final; the last check confirms that
        // it has not grown.
        const qint64 sent = m_board->floodBytesSent();
        QVERIFY(sent >= 300000);
        // What was sent arrives, the acknowledge among it, then nothing more.
        QByteArray rest;
        QVERIFY(QTest::qWaitFor(
            [&] {
                rest += m_pc->port().readAll();
                // The one byte beyond the flood is the acknowledge of the erase.
                return flood.size() + rest.size() >= sent + 1;
            },
            30000));
        // A short wait gives surplus bytes time to arrive; without it the exact count below could
        // pass too early.
        QTest::qWait(100);
        rest += m_pc->port().readAll();
        QCOMPARE(flood.size() + rest.size(), sent + 1);
        QCOMPARE(rest.count('\xFF'), 1);
        QCOMPARE(m_board->floodBytesSent(), sent);
    }

    void resetInTheMiddleOfAProgram()
    {
        QVERIFY(connectBoard(withFault(Fault::ResetMidTransfer, 100)));
        m_pc->send(bytes({0x01}));
        // Image bytes that mean nothing to an idle board, so what follows the
        // reset is plainly counted.
        BoardStep step;
        step.positions.fill(0x80);
        step.units = 0x3030;
        // 19 steps of 14 bytes make 266, just over one block, so the 256 bytes sent below are a
        // whole block but not the whole image.
        const BoardFlash flash = BoardFlash::fromSequences({QList<BoardStep>(19, step)});
        m_pc->send(bytes({0x02}) + flash.header());
        QCOMPARE(m_pc->take(1), kAck);
        m_pc->send(flash.image().left(256));
        // The commands 0x01 and 0x02, the 66-byte header and one block: bytes that arrive after
        // the reset are still counted as received.
        QTRY_COMPARE(m_board->receivedBytes().size(), 2 + 66 + 256);
        QVERIFY(m_board->eventLog().contains(
            QStringLiteral("reset in the middle of a program (fault)")));
        QVERIFY(m_board->flash().isErased()); // nothing of the transfer was kept
        QVERIFY(!m_board->pcControl());
        // The fault's 100 bytes include the header: 66 + 34 = 100. The reset therefore falls after
        // 34 image bytes, and the other 256 - 34 = 222 reach an idle board.
        QCOMPARE(m_board->unexpectedByteCount(), 256 - 34); // the rest was taken for commands
        QCOMPARE(m_board->acknowledgeCount(), 1);

        // Once only: the next program goes through.
        seq::test::programAsPc(*m_board, *m_pc, flash);
    }

    void resetInTheMiddleOfARead()
    {
        const BoardFlash flash = flashWith({19});
        QVERIFY(connectBoard(withFault(Fault::ResetMidTransfer, 100, flash)));
        m_pc->send(bytes({0x06}));
        QCOMPARE(m_pc->take(100), flash.bytes().left(100));
        // The rest of the answer never comes: the next byte is the erase's answer.
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        // 100 bytes of the broken-off read and one acknowledge.
        QCOMPARE(m_board->sentBytes().size(), 101);
    }

    void goingAwayInTheMiddle_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::newRow("program") << false;
        QTest::newRow("read") << true;
    }

    void goingAwayInTheMiddle()
    {
        QFETCH(bool, reading);
        const BoardFlash flash = flashWith({19});
        QVERIFY(connectBoard(withFault(Fault::VanishMidTransfer, 100, flash)));
        // The path is copied now, because it is checked after the board has gone.
        const QString link = m_board->linkPath();
        QSignalSpy errors(&m_pc->port(), &QSerialPort::errorOccurred);
        QSignalSpy gone(m_board.get(), &BoardSimulator::vanished);
        if (reading)
            m_pc->send(bytes({0x06}));
        else
            m_pc->send(bytes({0x02}) + flash.header() + flash.image().left(100));
        QTRY_COMPARE(gone.size(), 1);
        QVERIFY(!m_board->isOpen());
        QVERIFY(!QFileInfo(link).isSymLink());
        // A terminal whose other end has closed may be reported as either error, so both are
        // accepted.
        QTRY_VERIFY(m_pc->port().error() == QSerialPort::ReadError ||
                    m_pc->port().error() == QSerialPort::ResourceError);
        m_pc->port().close();
        // Reading may have sent up to the 100 bytes at which the board vanishes; programming at
        // most the header's acknowledge.
        QVERIFY(m_board->sentBytes().size() <= (reading ? 100 : 1));
        // A vanished board is gone for good: it refuses to start again, and a new one has to be
        // made.
        QVERIFY(!m_board->start());
    }

    void pacedReceptionKeepsTheLineRate()
    {
        BoardOptions options;
        options.paced = true;
        QVERIFY(connectBoard(options));
        QByteArray burst;
        for (int i = 0; i < 20; ++i)
            burst += bytes({0x08 + i % 8, i});
        // The 40 bytes are handed over in one go, so any spacing between them comes from the
        // board's pacing and not from the sender.
        m_pc->send(burst);
        QTRY_COMPARE(m_board->receivedBytes(), burst);
        const QList<qint64> &times = m_board->receiveTimesNs();
        // Only the shortest gap is checked. A busy machine can make gaps longer, but none may be
        // shorter than a byte takes on the line.
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] - times[i - 1] >= kByteTimeNs, qPrintable(QString::number(i)));
        // The last pair has i = 19, and 19 % 8 = 3, so channel 3 ends at 19 after passing through
        // 3 and 11.
        QCOMPARE(m_board->position(3), 19);
    }

    void pacedAnswersKeepTheLineRate()
    {
        BoardOptions options;
        options.paced = true;
        options.flash = flashWith({3});
        QVERIFY(connectBoard(options));
        m_pc->send(bytes({0x06}));
        QCOMPARE(m_pc->take(options.flash.bytes().size()), options.flash.bytes());
        const QList<qint64> &times = m_board->sendTimesNs();
        QCOMPARE(times.size(), options.flash.bytes().size());
        // The first byte of the answer also needs its time on the line, counted from when the
        // command was received.
        QVERIFY(times.constFirst() - m_board->receiveTimesNs().constFirst() >= kByteTimeNs);
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] - times[i - 1] >= kByteTimeNs, qPrintable(QString::number(i)));
    }

    void answerDelayComesBeforeEachReply()
    {
        BoardOptions options;
        options.answerDelayMs = 30;
        QVERIFY(connectBoard(options));
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        // The delay can be changed while the board runs and applies from the next reply on.
        m_board->setAnswerDelay(0);
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        const QList<qint64> &sent = m_board->sendTimesNs();
        const QList<qint64> &received = m_board->receiveTimesNs();
        QVERIFY(sent[0] - received[0] >= 30'000'000);
        // Without a delay just the order is certain; an upper bound on the time would fail on a
        // loaded machine.
        QVERIFY(sent[1] >= received[1]);
    }
};

// The board and the serial port need a running event loop but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestBoardSimFaults)
#include "tst_boardsimfaults.moc"
