#pragma once

// Every byte the program writes to the board and every reply it understands:
// the command bytes, the channel codes, the position messages, the 66-byte
// header of the program and read exchanges and the 14-byte step record.

#include "data/Declaration.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace seq {

// Command bytes. There is no other command byte.
inline constexpr std::uint8_t CmdPcControlOff = 0x00;
inline constexpr std::uint8_t CmdPcControlOn = 0x01;
inline constexpr std::uint8_t CmdProgram = 0x02;
inline constexpr std::uint8_t CmdPlaySequence = 0x03; // followed by the sequence 0..15
inline constexpr std::uint8_t CmdStopSequence = 0x04;
inline constexpr std::uint8_t CmdRead = 0x06;
inline constexpr std::uint8_t CmdErase = 0x07;
inline constexpr std::uint8_t CmdReset = 0x11;

// The board's acknowledge.
inline constexpr std::uint8_t ReplyAck = 0xFF;

// Size of ProgramHeader / ReadHeader: the total, then per sequence its step
// count and its offset, every field 16 bits with the high byte first.
inline constexpr int kHeaderBytes = 2 + 4 * kSequences;

// Longest step duration the store holds, in milliseconds.
inline constexpr int kMaxStepMs = 32767;

// Address byte of channel 0..11: 0x08..0x0F for channels 0..7, 0x28..0x2B
// for channels 8..11. Channels outside 0..11 have no code (0 is returned).
std::uint8_t ChannelCode(int channel);

// Channel code and position of one channel; empty for a channel outside 0..11.
QByteArray PositionMessage(int channel, std::uint8_t position);

// Channel code and position of channels 0 .. channelCount - 1 in increasing
// order; empty when channelCount is 0. channelCount is clamped to 0..12.
QByteArray AllPositionsMessage(const std::array<std::uint8_t, kChannels> &positions,
                               int channelCount);

// The fields of the 66-byte header as they travel (unsigned 16-bit values).
struct FlashHeader {
    std::uint16_t totalBytes = 0;
    std::array<std::uint16_t, kSequences> stepCount{};
    std::array<std::uint16_t, kSequences> sequenceOffset{};
    bool operator==(const FlashHeader &) const = default;
};

// Builds the 66 header bytes.
QByteArray ProgramHeader(const FlashHeader &header);
// The header of the store as OffsetCalc left it (FlashBytes, StepCount,
// SequenceOffset; negative values, which OffsetCalc never leaves, go as 0).
FlashHeader headerOfStore(const SequenceStore &store);

// Parses a received header; nullopt unless exactly kHeaderBytes bytes are given.
std::optional<FlashHeader> ReadHeader(const QByteArray &bytes);

// Duration in units of 20 ms as it travels: the nearest whole unit (halves to
// even); negative durations travel as 0.
int durationUnits(int milliseconds);

// The 14-byte record of one step: the twelve positions, then the duration
// in units of 20 ms, high byte first.
StepRecord makeStepRecord(const SequenceRecord &sequence, int step);

// Duration in milliseconds of a received record: (byte 12 * 256 + byte 13) * 20.
// The result may exceed kMaxStepMs; the caller decides what that means.
int recordDurationMs(const StepRecord &record);

} // namespace seq
