/*
 * Builds flash contents of a chosen shape and sends them to the virtual board as raw bytes,
 * checking the board's answers on the way. A test makes a flash from step counts and hands it to
 * the programming helper, which ends by comparing the board's own flash with it.
 */
#include "support/BoardExchange.h"

#if SERVO_HAVE_BOARD_SIM

#include <QTest>

namespace seq::test {

using sim::BoardFlash;
using sim::BoardStep;

BoardFlash flashWith(const QList<int> &counts)
{
    QList<QList<BoardStep>> sequences;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        QList<BoardStep> steps;
        for (int k = 0; k < counts[i]; ++k) {
            BoardStep step;
            // The sum wraps at 256: sequence 8, step 3, channel 11 gives 232 + 21 + 33 = 286,
            // stored as 30.
            for (int c = 0; c < sim::kBoardChannels; ++c)
                step.positions[c] = std::uint8_t(i * 29 + k * 7 + c * 3);
            step.units = std::uint16_t(k + 1);
            steps << step;
        }
        sequences << steps;
    }
    return BoardFlash::fromSequences(sequences);
}

int imageBytes(const QList<int> &counts)
{
    int total = 0;
    for (int c : counts)
        total += c * sim::kRecordBytes;
    return total;
}

void programAsPc(sim::BoardSimulator &board, SerialPeer &pc, const BoardFlash &flash)
{
    const QByteArray ack(1, '\xFF');
    const QByteArray image = flash.image();
    pc.send(QByteArray(1, '\x02') + flash.header());
    QCOMPARE(pc.take(1), ack);
    // Read after the header's acknowledge has been taken, so the count starts with that one
    // included.
    int acks = board.acknowledgeCount();
    for (qsizetype start = 0; start < image.size(); start += 256) {
        const QByteArray block = image.mid(start, 256);
        const qsizetype before = board.receivedBytes().size();
        // The last byte is held back until the board has received the other 255, so an acknowledge
        // sent early shows up in the count.
        pc.send(block.chopped(1));
        QTRY_COMPARE(board.receivedBytes().size(), before + block.size() - 1);
        QCOMPARE(board.acknowledgeCount(), acks);
        pc.send(block.right(1));
        if (block.size() == 256) {
            QCOMPARE(pc.take(1), ack);
            ++acks;
        }
    }
    // A short last block gets no acknowledge, so the end is seen by waiting for the flash itself
    // to match.
    QTRY_VERIFY(board.flash() == flash);
}

} // namespace seq::test

#endif
