#pragma once

// The program's state: the sequence store, the edit buffer, the
// configuration, the link flags and the transfer areas. One instance is
// created at start-up; each part of the program is handed the parts of it
// that it works on, as const where it only reads them.

#include <QString>

#include <array>
#include <cstdint>

namespace seq {

inline constexpr int kSequences = 16;        // sequences 0..15
inline constexpr int kSteps = 256;           // steps per sequence 0..255
inline constexpr int kChannels = 12;         // channels 0..11
inline constexpr int kBytesPerStep = 14;     // one StepRecord in the flash image
inline constexpr int kFlashCapacity = 24064; // bytes the board's flash holds
inline constexpr int kTransferRecords = 4097;
inline constexpr int kEditRows = 14;        // rows of EditBuffer per step
inline constexpr int kTimeRow = 12;         // EditBuffer row holding the duration
inline constexpr int kBreakRow = 13;        // EditBuffer row holding the break flag
inline constexpr int kCentre = 128;         // position byte of the centre
inline constexpr int kMaxTotalSteps = 2340; // 14 * 2340 is the last size a 16-bit FlashBytes holds

// A 16-bit flag as the board protocol and the files know it: true is -1,
// false is 0, and only exactly -1 counts as set.
class Flag16 {
public:
    constexpr Flag16(bool value = false)
        : raw_(value ? -1 : 0)
    {
    }
    constexpr Flag16 &operator=(bool value)
    {
        raw_ = value ? -1 : 0;
        return *this;
    }
    constexpr explicit operator bool() const { return raw_ == -1; }
    constexpr std::int16_t raw() const { return raw_; }

private:
    std::int16_t raw_;
};

// One sequence of the store.
struct SequenceRecord {
    // Position of channel c at step s stands at index s + 256 * c.
    std::array<std::uint8_t, kChannels * kSteps> Position{};
    // Duration of each step in milliseconds.
    std::array<std::int16_t, kSteps> StepTime{};

    std::uint8_t &position(int channel, int step) { return Position[step + kSteps * channel]; }
    std::uint8_t position(int channel, int step) const { return Position[step + kSteps * channel]; }
};

using StepRecord = std::array<std::uint8_t, kBytesPerStep>;

// What the board announced in the header of a read, kept apart from the
// store until the read has succeeded.
struct ReadStaging {
    std::int32_t totalBytes = 0; // header total as sent (may exceed the capacity)
    std::array<std::int16_t, kSequences> stepCount{};
    std::array<std::int16_t, kSequences> sequenceOffset{};
    std::int32_t receivedBytes = 0; // image bytes copied into TransferBuffer
    bool headerValid = false;       // the header passed every check
};

// The sequence store: all sixteen sequences with their step counts and their
// sizes and offsets in the board's flash image, which of them is being edited,
// and whether the store differs from what the board last received.
struct SequenceStore {
    std::array<SequenceRecord, kSequences> Sequences{};
    std::array<std::int16_t, kSequences> StepCount{};
    std::int16_t FlashBytes = 0;
    std::array<std::int16_t, kSequences> SequenceOffset{};
    std::uint8_t CurrentSequence = 0;
    Flag16 SequencesChanged = true;
};

// The sequence being edited, as the store takes it: EditBuffer[step][row],
// rows 0..11 positions, 12 the duration in ms, 13 the break flag. Steps 0..n-1
// mirror the n steps of the step list. The step list's model (StepListModel)
// is the only code that reads or writes it; everyone else reads its Steps.
struct EditState {
    std::array<std::array<std::int32_t, kEditRows>, kSteps> EditBuffer{};
    // Step-list row under the pointer when a mouse button went down on the list.
    std::int16_t DragSourceIndex = 0;
};

// The user's configuration: what the configuration file holds.
struct Configuration {
    Configuration(); // the defaults of DefaultConfig, 12 channels shown

    std::int16_t ChannelCount = kChannels;
    std::array<QString, kSequences> ChannelLabel; // entries 0..11 used
    std::array<std::int16_t, kSequences> ConstraintMax{};
    std::array<std::int16_t, kSequences> ConstraintMin{};
    std::array<QString, kSequences> SequenceName;
};

// The numbers in the file names the save dialogs offer.
struct FileCounters {
    std::int16_t SaveBufferCounter = 0;
    std::int16_t SaveConfigCounter = 0;
};

// The controller link's flags: which transfer waits, and how its wait ends.
struct LinkFlags {
    Flag16 FlashReading;
    Flag16 FlashProgramming;
    Flag16 FlashErasing;
    Flag16 ReplyDone;
    Flag16 AbortRequested;
    std::int32_t ReadByteCount = 0;
    // The header of the read announced more than the flash holds
    // ("Overflow!"), and the receive handler has shown nothing in Echo since:
    // an abort then keeps the bytes that have arrived.
    bool ReadOverflow = false;
};

// The flash image on its way to or from the board, record by record, and
// what the board announced of a read until the read has succeeded.
struct TransferState {
    std::array<StepRecord, kTransferRecords> TransferBuffer{};
    ReadStaging readStaging;
};

// The program's state, in the parts above. One instance lives from start-up to
// the end; each part of the program is handed the parts it works on.
struct Declaration {
    SequenceStore store;
    EditState edit;
    Configuration config;
    FileCounters counters;
    LinkFlags flags;
    TransferState transfer;
};

} // namespace seq
