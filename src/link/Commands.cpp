/*
 * Builds and reads the byte messages exchanged with the board: channel positions, the header of
 * counts and offsets, and step records. Words go high byte first, and writer and reader of each
 * layout must change together. Nothing is sent from here; the functions only convert values.
 */
#include "link/Commands.h"

#include "data/Position.h"

#include <algorithm>

namespace seq {

namespace {

// 1000 becomes the bytes 3 and 232.
void appendWord(QByteArray &bytes, std::uint16_t value)
{
    bytes.append(char(value / 256));
    bytes.append(char(value % 256));
}

std::uint16_t wordAt(const QByteArray &bytes, int index)
{
    // Without the casts a byte such as 232 would read as -24 where char is signed.
    return std::uint16_t(std::uint8_t(bytes[index]) * 256 + std::uint8_t(bytes[index + 1]));
}

// A negative value becomes 0; a plain cast would turn -1 into 65535.
std::uint16_t toWire(std::int16_t value)
{
    return value < 0 ? 0 : std::uint16_t(value);
}

} // namespace

std::uint8_t ChannelCode(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return 0;
    // Channels 0 to 7 get codes 8 to 15; from channel 8 on the codes continue at 40.
    return std::uint8_t(channel < 8 ? 8 + channel : 32 + channel);
}

QByteArray PositionMessage(int channel, std::uint8_t position)
{
    QByteArray bytes;
    // An unknown channel gives an empty message, so the 0 that ChannelCode() returns for it is
    // never put into one.
    if (channel < 0 || channel >= kChannels)
        return bytes;
    bytes.append(char(ChannelCode(channel)));
    bytes.append(char(position));
    return bytes;
}

QByteArray AllPositionsMessage(const std::array<std::uint8_t, kChannels> &positions,
                               int channelCount)
{
    const int count = std::clamp(channelCount, 0, kChannels);
    QByteArray bytes;
    bytes.reserve(2 * count);
    for (int c = 0; c < count; ++c)
        bytes.append(PositionMessage(c, positions[c]));
    return bytes;
}

QByteArray ProgramHeader(const FlashHeader &header)
{
    QByteArray bytes;
    bytes.reserve(kHeaderBytes);
    appendWord(bytes, header.totalBytes);
    for (int i = 0; i < kSequences; ++i) {
        appendWord(bytes, header.stepCount[i]);
        appendWord(bytes, header.sequenceOffset[i]);
    }
    return bytes;
}

FlashHeader headerOfStore(const SequenceStore &store)
{
    FlashHeader header;
    header.totalBytes = toWire(store.FlashBytes);
    for (int i = 0; i < kSequences; ++i) {
        header.stepCount[i] = toWire(store.StepCount[i]);
        header.sequenceOffset[i] = toWire(store.SequenceOffset[i]);
    }
    return header;
}

std::optional<FlashHeader> ReadHeader(const QByteArray &bytes)
{
    if (bytes.size() != kHeaderBytes)
        return std::nullopt;
    FlashHeader header;
    header.totalBytes = wordAt(bytes, 0);
    for (int i = 0; i < kSequences; ++i) {
        // Each sequence takes four bytes after the two of the total: for sequence 1 the count is
        // at byte 6 and the offset at byte 8.
        header.stepCount[i] = wordAt(bytes, 2 + 4 * i);
        header.sequenceOffset[i] = wordAt(bytes, 4 + 4 * i);
    }
    return header;
}

int durationUnits(int milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    // Units are 20 ms and halves go to the even number: 30 ms (1.5) and 50 ms (2.5) both give 2,
    // and 10 ms gives 0.
    return int(roundHalfEven(milliseconds / 20.0));
}

StepRecord makeStepRecord(const SequenceRecord &sequence, int step)
{
    StepRecord record{};
    for (int c = 0; c < kChannels; ++c)
        record[c] = sequence.position(c, step);
    // A 16-bit duration is at most 1638 units, so both bytes are in range.
    const int units = durationUnits(sequence.StepTime[step]);
    // 10000 ms is 500 units, stored as 1 and 244.
    record[12] = std::uint8_t(units / 256);
    record[13] = std::uint8_t(units % 256);
    return record;
}

// Gives the rounded duration, not the one entered: 30 ms was stored as 2 units and comes back as
// 40.
int recordDurationMs(const StepRecord &record)
{
    return (record[12] * 256 + record[13]) * 20;
}

} // namespace seq
