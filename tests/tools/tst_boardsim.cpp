// The virtual board's answers to the PC, over a real pseudo-terminal and the
// real QSerialPort.

#include "board-sim/BoardSimulator.h"
#include "support/BoardExchange.h"
#include "support/Bytes.h"
#include "support/SerialPeer.h"
#include "support/TempRuntimeDir.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace seq::sim;
using seq::test::flashWith;
using seq::test::imageBytes;
using seq::test::SerialPeer;

namespace {

const QByteArray kAck(1, '\xFF');

using seq::test::bytes;

// What the tests expect of a board that no position message or step has moved yet. Some tests
// overwrite single channels in the copy to build their expected result.
std::array<std::uint8_t, kBoardChannels> centred()
{
    std::array<std::uint8_t, kBoardChannels> p;
    p.fill(kCentrePosition);
    return p;
}

// Gives neighbouring channels different values, so a swapped or shifted channel shows up in a
// comparison. stepOf(50, 2) puts channel 0 at 50, channel 1 at 51 and so on, held for 2 units.
// Keep base low enough that base + c stays within 255, or the cast wraps.
BoardStep stepOf(int base, int units)
{
    BoardStep step;
    for (int c = 0; c < kBoardChannels; ++c)
        step.positions[c] = std::uint8_t(base + c);
    step.units = std::uint16_t(units);
    return step;
}

} // namespace

// Each test starts its own board through connectBoard(), writes raw command bytes as the PC and
// then checks both the answer on the wire and the simulator's own state. Bytes take effect some
// time after send() returns, so a test first waits, with take() or a QTRY macro, and only then
// compares the rest directly.
class TestBoardSim : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;
    // Members are destroyed in reverse order, so the PC's port closes before the board goes, and
    // the runtime folder goes last.
    std::unique_ptr<BoardSimulator> m_board;
    std::unique_ptr<SerialPeer> m_pc;

    // A started board with `options` and the PC's port open on its link.
    bool connectBoard(const BoardOptions &options = {})
    {
        // Drops the port of an earlier connection before its board is replaced. The new port can
        // only be opened once start() has succeeded, since it is reached through the board's link
        // path.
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

    // Runs after every test function and data row, also after a failed one, so no board or flash
    // content carries over. The order matches connectBoard(): first the PC, then the board.
    void cleanup()
    {
        m_pc.reset();
        m_board.reset();
    }

    void eraseEmptiesTheFlashAndAcknowledges()
    {
        BoardOptions options;
        options.flash = flashWith({3, 0, 2});
        QVERIFY(connectBoard(options));
        QVERIFY(!m_board->flash().isErased());

        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        QVERIFY(m_board->flash().isErased());
        QCOMPARE(m_board->acknowledgeCount(), 1);

        // Reading an erased flash still answers, with a header of zeros and no image behind it.
        m_pc->send(bytes({0x06}));
        QCOMPARE(m_pc->take(kHeaderBytes), QByteArray(kHeaderBytes, '\0'));
    }

    void programThenReadBack_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<bool>("paced");
        QTest::addColumn<int>("acknowledges"); // header + blocks
        QTest::newRow("empty store") << QList<int>{} << false << 1;
        QTest::newRow("two steps") << QList<int>{2} << false << 1;
        QTest::newRow("two steps, paced") << QList<int>{2} << true << 1;
        // A step takes 14 bytes. The header earns one acknowledge and each full block of 256 bytes
        // another; a shorter rest earns none. So 266 bytes give 1 + 1 = 2, and 1792 bytes, exactly
        // 7 blocks, give 8.
        QTest::newRow("19 steps: 266 bytes") << QList<int>{19} << false << 2;
        QTest::newRow("128 steps: 1792 bytes") << QList<int>{128} << false << 8;
        // Empty sequences between filled ones take no image bytes: 5 + 40 + 1 = 46 steps are 644
        // bytes, two full blocks and a rest, hence 3 acknowledges.
        QTest::newRow("spread over sequences")
            << QList<int>{0, 5, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1} << false << 3;
        // 1718 steps of 14 bytes are 24052, and the capacity is 24064, so one more step would not
        // fit. 93 full blocks and the header make 94 acknowledges.
        QTest::newRow("largest image: 24052 bytes")
            << QList<int>{256, 256, 256, 256, 256, 256, 182} << false << 94;
    }

    void programThenReadBack()
    {
        QFETCH(QList<int>, counts);
        QFETCH(bool, paced);
        QFETCH(int, acknowledges);
        BoardOptions options;
        options.paced = paced;
        QVERIFY(connectBoard(options));
        const BoardFlash flash = flashWith(counts);
        QCOMPARE(flash.bytesUsed(), imageBytes(counts));

        seq::test::programAsPc(*m_board, *m_pc, flash);
        // A failed check inside a helper returns from the helper only, so the test has to ask
        // before it goes on with a half-programmed board.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_board->acknowledgeCount(), acknowledges);
        QCOMPARE(m_board->flash().totalBytes(), imageBytes(counts));
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(m_board->flash().stepCount(i), counts[i]);
        QVERIFY(m_board->eventLog().contains(
            QStringLiteral("program: header and %1 bytes, %2 acknowledges")
                .arg(imageBytes(counts))
                .arg(acknowledges)));

        // The read answer is the header and the image, and nothing came before it.
        m_pc->send(bytes({0x06}));
        QCOMPARE(m_pc->take(kHeaderBytes + flash.bytesUsed(), 60000), flash.bytes());
        QCOMPARE(m_board->eventLog().constLast(),
                 QStringLiteral("read: %1 bytes").arg(flash.bytesUsed()));
    }

    // The PC sends the whole image whatever the board thinks of it. The board must therefore
    // swallow and acknowledge all of it, or the remaining image bytes would be read as commands.
    void programTooLargeForTheFlashIsTakenButNotStored()
    {
        BoardOptions options;
        options.flash = flashWith({2});
        QVERIFY(connectBoard(options));
        const int total = kFlashCapacity + 36; // 24100
        QByteArray header(kHeaderBytes, '\0');
        // The total is sent high byte first: 24100 becomes 94 and 36.
        header[0] = char(total >> 8);
        header[1] = char(total & 0xFF);
        m_pc->send(bytes({0x02}) + header);
        QCOMPARE(m_pc->take(1), kAck);
        // 94 full blocks are acknowledged one by one; the last 36 bytes get no answer.
        for (int sent = 0; sent < total; sent += 256) {
            const int n = std::min(256, total - sent);
            m_pc->send(QByteArray(n, '\x11'));
            if (n == 256)
                QCOMPARE(m_pc->take(1), kAck);
        }
        // With no acknowledge for the last 36 bytes, the count of received bytes is what shows
        // that the image is through. The extra 1 is the command byte 0x02.
        QTRY_COMPARE(m_board->receivedBytes().size(), 1 + kHeaderBytes + total);
        QCOMPARE(m_board->acknowledgeCount(), 1 + total / 256);
        QCOMPARE(m_board->flash(), flashWith({2}));
        QVERIFY(m_board->eventLog().constLast().startsWith(QStringLiteral("program refused")));

        // The board is in step again: the next command is a command.
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
    }

    void positionMessagesSetTheirChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("code");
        // The codes are not contiguous: channel 7 has code 15, channel 8 jumps to 40.
        for (int c = 0; c < kBoardChannels; ++c)
            QTest::addRow("channel %d", c) << c << (c < 8 ? 8 + c : 32 + c);
    }

    void positionMessagesSetTheirChannel()
    {
        QFETCH(int, channel);
        QFETCH(int, code);
        QVERIFY(connectBoard());
        QSignalSpy changed(m_board.get(), &BoardSimulator::positionChanged);

        // The code and the position arrive in separate reads.
        m_pc->send(bytes({code}));
        // Waits until the code alone has arrived, so the next check proves that nothing moves
        // before the position byte follows.
        QTRY_COMPARE(m_board->receivedBytes().size(), 1);
        QCOMPARE(m_board->positions(), centred());
        m_pc->send(bytes({200}));
        QTRY_COMPARE(m_board->position(channel), 200);

        // Then several messages in one write, the last one for this channel winning.
        m_pc->send(bytes({code, 0x07, 0x08 + (channel == 0), 5, code, 0x11}));
        QTRY_COMPARE(m_board->position(channel), 0x11);
        auto expected = centred();
        expected[channel] = 0x11;
        // The middle message of that write must go to a different channel from the one under test.
        // It uses code 0x08, channel 0, except when channel 0 is tested; then the added 1 makes it
        // 0x09, channel 1.
        expected[channel == 0 ? 1 : 0] = 5;
        QCOMPARE(m_board->positions(), expected);
        QCOMPARE(m_board->unexpectedByteCount(), 0);
        QVERIFY(m_board->sentBytes().isEmpty()); // a position byte 0x07 is no erase
        QCOMPARE(changed.constFirst(), QVariantList({channel, 200}));
    }

    void pcControlAndReset()
    {
        QVERIFY(connectBoard());
        QSignalSpy mode(m_board.get(), &BoardSimulator::pcControlChanged);
        m_pc->send(bytes({0x01}));
        QTRY_VERIFY(m_board->pcControl());
        m_pc->send(bytes({0x00}));
        QTRY_VERIFY(!m_board->pcControl());
        m_pc->send(bytes({0x01, 0x11}));
        // On and off arrive in one write, so polling pcControl() could miss the short time it was
        // on. The test waits for all four bytes instead and lets the spy count the changes: on,
        // off, on, and off again by the reset.
        QTRY_COMPARE(m_board->receivedBytes().size(), 4);
        QVERIFY(!m_board->pcControl());
        QCOMPARE(mode.size(), 4);
        QVERIFY(m_board->eventLog().contains(QStringLiteral("PC control on")));
        QCOMPARE(m_board->eventLog().constLast(), QStringLiteral("reset"));
    }

    void playsASequenceByItself()
    {
        BoardOptions options;
        // Short steps make the loop come round quickly, while the 1000 units of sequence 2 keep
        // its single step in place for the last check.
        const QList<BoardStep> five{stepOf(10, 1), stepOf(50, 2)};
        options.flash = BoardFlash::fromSequences({{}, {}, {stepOf(90, 1000)}, {}, {}, five});
        QVERIFY(connectBoard(options));
        QList<QPair<int, std::array<std::uint8_t, kBoardChannels>>> shown;
        // Copies the positions while the signal is being handled, because the board moves on
        // before the test looks. Sequence and step are packed into one number: sequence 5, step 1
        // is 501.
        connect(m_board.get(), &BoardSimulator::stepPlayed, this, [&](int sequence, int step) {
            shown.append({sequence * 100 + step, m_board->positions()});
        });

        m_pc->send(bytes({0x03, 0x05}));
        QTRY_VERIFY(shown.size() >= 3); // loops back to its first step
        QCOMPARE(m_board->playingSequence(), 5);
        QCOMPARE(shown[0].first, 500);
        QCOMPARE(shown[0].second, five[0].positions);
        QCOMPARE(shown[1].first, 501);
        QCOMPARE(shown[1].second, five[1].positions);
        QCOMPARE(shown[2].first, 500);

        // Another play command switches over.
        m_pc->send(bytes({0x03, 0x02}));
        QTRY_COMPARE(m_board->playingSequence(), 2);
        QTRY_COMPARE(m_board->positions(), stepOf(90, 0).positions);
    }

    void playingEnds_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("stop") << bytes({0x04}) << QByteArray();
        QTest::newRow("reset") << bytes({0x11}) << QByteArray();
        QTest::newRow("erase") << bytes({0x07}) << kAck;
    }

    void playingEnds()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        BoardOptions options;
        options.flash = BoardFlash::fromSequences({{stepOf(1, 1), stepOf(2, 1)}});
        QVERIFY(connectBoard(options));
        // Turns PC control on and then plays sequence 0, so the test can also see which commands
        // leave PC control alone.
        m_pc->send(bytes({0x01, 0x03, 0x00}));
        QTRY_COMPARE(m_board->playingSequence(), 0);
        QCOMPARE(m_board->pcControl(), true);

        m_pc->send(command);
        QTRY_COMPARE(m_board->playingSequence(), -1);
        QCOMPARE(m_pc->take(answer.size()), answer);
        // Of the three commands only the reset also ends PC control.
        QCOMPARE(m_board->pcControl(), command != bytes({0x11}));
        // Timing decides which of the two steps was showing when the command arrived, so either is
        // right. What matters is that the servos stay there and do not return to the centre.
        const auto held = m_board->positions();
        QVERIFY(held == stepOf(1, 0).positions || held == stepOf(2, 0).positions);
    }

    void playingNothingIsHarmless()
    {
        BoardOptions options;
        options.flash = flashWith({2});
        QVERIFY(connectBoard(options));
        QSignalSpy playing(m_board.get(), &BoardSimulator::playingChanged);
        // Sequence 7 exists but is empty, so playing it does nothing and is no error. 0x10 lies
        // past the last sequence, 15, and is counted as unexpected.
        m_pc->send(bytes({0x03, 0x07, 0x03, 0x10}));
        QTRY_COMPARE(m_board->receivedBytes().size(), 4);
        QCOMPARE(m_board->playingSequence(), -1);
        QCOMPARE(playing.size(), 0);
        QCOMPARE(m_board->positions(), centred());
        QCOMPARE(m_board->unexpectedByteCount(), 1); // 0x10 is no sequence
        // The earlier 0x07 was a sequence number. This one must be taken as an erase again, which
        // shows that the bad number did not leave the board waiting for more.
        m_pc->send(bytes({0x07}));
        QCOMPARE(m_pc->take(1), kAck);
    }

    void playingAStepOutsideTheImageStops()
    {
        // A header claiming more steps than the image holds.
        QByteArray header(kHeaderBytes, '\0');
        // The image is 14 bytes, one step, but the header claims three steps for sequence 0.
        header[1] = 14;
        header[3] = 3;
        BoardOptions options;
        options.flash = BoardFlash::fromBytes(header + QByteArray(12, '\x01') + bytes({0, 1}));
        QVERIFY(connectBoard(options));
        m_pc->send(bytes({0x03, 0x00}));
        // playingSequence() is -1 before the start as well, so the position is awaited first to
        // prove that the one real step was played. The second step would begin at byte 14, past
        // the end, and stops the playing.
        QTRY_COMPARE(m_board->position(0), 1);
        QTRY_COMPARE(m_board->playingSequence(), -1);
    }

    void unexpectedBytesAreCountedAndIgnored_data()
    {
        QTest::addColumn<int>("value");
        // Several of these sit right beside valid codes: 0x10 before the reset 0x11, 0x27 and 0x2C
        // on either side of the codes for channels 8 to 11.
        for (int v : {0x05, 0x10, 0x27, 0x2C, 0x41, 0x80, 0xFF})
            QTest::addRow("0x%02x", v) << v;
    }

    void unexpectedBytesAreCountedAndIgnored()
    {
        QFETCH(int, value);
        BoardOptions options;
        options.flash = flashWith({1});
        QVERIFY(connectBoard(options));
        QSignalSpy spy(m_board.get(), &BoardSimulator::unexpectedByte);
        // The erase behind the odd byte works as a marker: its acknowledge shows that the byte was
        // handled and did not swallow the next one as its argument.
        m_pc->send(bytes({value, 0x07}));
        QCOMPARE(m_pc->take(1), kAck);
        QCOMPARE(m_board->unexpectedByteCount(), 1);
        QCOMPARE(spy.constFirst().constFirst().toInt(), value);
        QCOMPARE(m_board->positions(), centred());
        QCOMPARE(m_board->sentBytes(), kAck);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBoardSim)
#include "tst_boardsim.moc"
