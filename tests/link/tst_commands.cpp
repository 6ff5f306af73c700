// The bytes of every message the program builds for the board.

#include "data/SequenceData.h"
#include "link/Commands.h"
#include "support/Bytes.h"

#include <QTest>

#include <memory>

using namespace seq;

namespace {

using seq::test::bytes;

// Gives channels 0 to 11 the values 100 to 111, so a swapped or shifted channel shows up in the
// message bytes.
std::array<std::uint8_t, kChannels> positions()
{
    std::array<std::uint8_t, kChannels> p{};
    for (int c = 0; c < kChannels; ++c)
        p[c] = std::uint8_t(100 + c);
    return p;
}

} // namespace

// Checks the builders and parsers as plain functions, with no port or board involved. Expected
// bytes are written out by hand rather than computed with the code under test, so a change in the
// wire format makes a test fail here.
class TestCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These values are what the board understands, so they are pinned as literals. The header
    // length follows from its layout: 2 bytes for the total and 4 for each of 16 sequences, 2 + 64
    // = 66.
    void commandBytes()
    {
        QCOMPARE(CmdPcControlOff, 0x00);
        QCOMPARE(CmdPcControlOn, 0x01);
        QCOMPARE(CmdProgram, 0x02);
        QCOMPARE(CmdPlaySequence, 0x03);
        QCOMPARE(CmdStopSequence, 0x04);
        QCOMPARE(CmdRead, 0x06);
        QCOMPARE(CmdErase, 0x07);
        QCOMPARE(CmdReset, 0x11);
        QCOMPARE(ReplyAck, 0xFF);
        QCOMPARE(kHeaderBytes, 66);
    }

    // The codes are not one run: channels 0 to 7 start at 0x08, and channels 8 to 11 jump to 0x28.
    // Channel 9 is therefore 0x29 and not 0x11, which is the reset command. Channels outside 0 to
    // 11 give 0.
    void channelCode_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("code");
        const int codes[kChannels] = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                      0x0E, 0x0F, 0x28, 0x29, 0x2A, 0x2B};
        for (int c = 0; c < kChannels; ++c)
            QTest::addRow("channel %d", c) << c << codes[c];
        QTest::newRow("below") << -1 << 0;
        QTest::newRow("above") << 12 << 0;
    }

    void channelCode()
    {
        QFETCH(int, channel);
        QFETCH(int, code);
        QCOMPARE(int(ChannelCode(channel)), code);
    }

    // A channel out of range has to give an empty message. Its code would be 0, the same byte as
    // CmdPcControlOff, so sending it would switch control off instead of moving anything.
    void positionMessage()
    {
        QCOMPARE(PositionMessage(3, 0x90), bytes({0x0B, 0x90}));
        QCOMPARE(PositionMessage(9, 0x01), bytes({0x29, 0x01}));
        QCOMPARE(PositionMessage(7, 255), bytes({0x0F, 0xFF}));
        QCOMPARE(PositionMessage(8, 0), bytes({0x28, 0x00}));
        QCOMPARE(PositionMessage(12, 128), QByteArray());
        QCOMPARE(PositionMessage(-1, 128), QByteArray());
    }

    // The count says how many channels are sent, starting from channel 0, two bytes apiece. It is
    // held to 0 to 12: 13 gives the same 24 bytes as 12, and -2 gives nothing, like 0.
    void allPositionsMessage()
    {
        const auto p = positions();
        QCOMPARE(AllPositionsMessage(p, 5),
                 bytes({0x08, 100, 0x09, 101, 0x0A, 102, 0x0B, 103, 0x0C, 104}));
        QCOMPARE(AllPositionsMessage(p, 0), QByteArray());
        const QByteArray all = AllPositionsMessage(p, 12);
        QCOMPARE(all.size(), 24);
        QCOMPARE(all.right(4), bytes({0x2A, 110, 0x2B, 111}));
        QCOMPARE(AllPositionsMessage(p, 13), all);
        QCOMPARE(AllPositionsMessage(p, -2), QByteArray());
    }

    void programHeaderOfTwoSteps()
    {
        auto d = std::make_unique<Declaration>();
        d->store.StepCount[0] = 2;
        // Offsets are derived from the step counts, so this has to run after the counts are set
        // and before the header is taken from the store.
        OffsetCalc(d->store);
        // Total 28 (0x001C), then 2 steps at offset 0 for sequence 0. The other 15 sequences are
        // empty and are written as zeros, offset included, rather than with the offset 28 where
        // they would begin.
        QByteArray expected = bytes({0x00, 0x1C, 0x00, 0x02, 0x00, 0x00});
        expected.append(QByteArray(60, '\0'));
        QCOMPARE(ProgramHeader(headerOfStore(d->store)), expected);
    }

    // Sequence i has its four bytes at 2 + 4 * i, the step count first and then the offset, so
    // sequence 2 is at 10 and sequence 15 at 62. The counts are chosen so that both bytes of some
    // fields are nonzero and a swapped pair is noticed.
    void programHeaderFieldsHighByteFirst()
    {
        auto d = std::make_unique<Declaration>();
        d->store.StepCount[0] = 3;
        d->store.StepCount[2] = 256;
        d->store.StepCount[15] = 1;
        OffsetCalc(d->store);
        const QByteArray h = ProgramHeader(headerOfStore(d->store));
        QCOMPARE(h.size(), 66);
        // total 14 * 260 = 3640 = 0x0E38
        QCOMPARE(h.left(2), bytes({0x0E, 0x38}));
        QCOMPARE(h.mid(2, 4), bytes({0x00, 0x03, 0x00, 0x00}));
        QCOMPARE(h.mid(6, 4), bytes({0x00, 0x00, 0x00, 0x00}));
        // sequence 2: 256 steps at offset 42
        QCOMPARE(h.mid(10, 4), bytes({0x01, 0x00, 0x00, 0x2A}));
        // sequence 15: 1 step at offset 14 * 259 = 3626 = 0x0E2A
        QCOMPARE(h.mid(62, 4), bytes({0x00, 0x01, 0x0E, 0x2A}));
    }

    // A round trip through the wire format. Step counts from 0x8000 up have the top bit set and
    // would come back wrong if read as signed. The total does not match the counts, yet the header
    // is returned as it stands: the parser checks the length, which must be exactly 66, and not
    // whether the fields agree.
    void readHeaderParses()
    {
        FlashHeader header;
        header.totalBytes = 0xABCD;
        for (int i = 0; i < kSequences; ++i) {
            header.stepCount[i] = std::uint16_t(0x8000 + i);
            header.sequenceOffset[i] = std::uint16_t(i * 300);
        }
        const QByteArray wire = ProgramHeader(header);
        QCOMPARE(ReadHeader(wire), std::optional(header));
        QCOMPARE(ReadHeader(wire.left(65)), std::nullopt);
        QCOMPARE(ReadHeader(wire + 'x'), std::nullopt);
        QCOMPARE(ReadHeader(QByteArray()), std::nullopt);
    }

    // One unit is 20 ms, and a tie goes to the even unit: 5110 / 20 = 255.5 becomes 256, and 5130
    // / 20 = 256.5 becomes 256 as well. Plain rounding up would give 257 for the second. Negative
    // times become 0. The longest time a 16-bit step can hold, 32767 ms, is 1638.35 units and
    // gives 1638 = 0x0666.
    void durationUnits_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("1000") << 1000 << 0x00 << 0x32;
        QTest::newRow("6000") << 6000 << 0x01 << 0x2C;
        QTest::newRow("5110 half up to even 256") << 5110 << 0x01 << 0x00;
        QTest::newRow("5130 half down to even 256") << 5130 << 0x01 << 0x00;
        QTest::newRow("5150 half up to even 258") << 5150 << 0x01 << 0x02;
        QTest::newRow("10 half to 0") << 10 << 0x00 << 0x00;
        QTest::newRow("30 half to 2") << 30 << 0x00 << 0x02;
        QTest::newRow("19 nearest 1") << 19 << 0x00 << 0x01;
        QTest::newRow("0") << 0 << 0x00 << 0x00;
        QTest::newRow("negative") << -20 << 0x00 << 0x00;
        QTest::newRow("longest") << 32767 << 0x06 << 0x66;
    }

    // Checks the conversion twice, through the record and by itself, so that a failure shows
    // whether the rounding or the byte order is at fault. Bytes 12 and 13 hold the units, high
    // byte first.
    void durationUnits()
    {
        QFETCH(int, ms);
        QFETCH(int, high);
        QFETCH(int, low);
        SequenceRecord sequence;
        sequence.StepTime[4] = std::int16_t(ms);
        const StepRecord record = makeStepRecord(sequence, 4);
        QCOMPARE(int(record[12]), high);
        QCOMPARE(int(record[13]), low);
        QCOMPARE(seq::durationUnits(ms), high * 256 + low);
    }

    void stepRecordPositions()
    {
        SequenceRecord sequence;
        for (int c = 0; c < kChannels; ++c) {
            sequence.position(c, 7) = std::uint8_t(10 * c + 1);
            // The step before is filled with a value that none of the expected positions has, so
            // reading the wrong step is caught.
            sequence.position(c, 6) = 99;
        }
        sequence.StepTime[7] = 20;
        const StepRecord record = makeStepRecord(sequence, 7);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(int(record[c]), 10 * c + 1);
        QCOMPARE(int(record[12]), 0);
        QCOMPARE(int(record[13]), 1);
    }

    // The way back from units to milliseconds, which can exceed what a step time can store: 0x0667
    // is 1639 units, or 32780 ms, above the 16-bit limit of 32767. The result is therefore wider
    // than StepTime, up to 65535 * 20 = 1310700.
    void recordDuration()
    {
        StepRecord record{};
        record[12] = 0x00;
        record[13] = 0x32;
        QCOMPARE(recordDurationMs(record), 1000);
        record[12] = 0x06;
        record[13] = 0x67;
        QCOMPARE(recordDurationMs(record), 32780); // 1639 units
        record[12] = 0xFF;
        record[13] = 0xFF;
        QCOMPARE(recordDurationMs(record), 65535 * 20);
    }
};

// The tests here need no window, so the program runs without a display.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
