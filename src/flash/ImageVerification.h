#pragma once

// Checking that the board's flash holds the image that was programmed. The
// image sent is kept as a read of it would convert it (durations in whole
// 20 ms units), and the flash read back afterwards is converted by the same
// conversion, so that the two compare step by step, sequence after sequence.

#include "data/Declaration.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace seq {

// The sixteen sequences as the staged image carries them.
struct ProgrammedImage {
    std::array<std::int16_t, kSequences> stepCount{};
    std::array<SequenceRecord, kSequences> sequences{};
};

// What was staged from `store` into `staged` (record j the j-th step of the
// image, as programming stages it), with the durations below 0 ms of the
// store, which went as 0 ms: the flash read back then differs there.
std::unique_ptr<ProgrammedImage>
programmedImage(const SequenceStore &store, const std::array<StepRecord, kTransferRecords> &staged);

// A step whose duration the board cannot hold: its durations count up from
// 0 ms, and the image carries a negative one as 0.
struct UnheldDuration {
    int sequence = 0;
    int step = 0;
    int durationMs = 0;
    bool operator==(const UnheldDuration &) const = default;
};

// Every such step among the first stepCount[i] steps of each sequence i, in
// image order.
std::vector<UnheldDuration> unheldDurations(const std::array<SequenceRecord, kSequences> &sequences,
                                            const std::array<std::int16_t, kSequences> &stepCount);

// The first step at which the flash read back differs from the image.
struct ImageDifference {
    enum class What {
        Position,  // `channel` holds `held` instead of `programmed` (position bytes)
        Duration,  // the step lasts `held` ms instead of `programmed`
        StepCount, // the sequence has `held` steps instead of `programmed`
        Unreadable // the board's step cannot be taken as a step
    };
    int sequence = 0;
    int step = 0;
    What what = What::Position;
    int channel = 0;
    int programmed = 0;
    int held = 0;
    bool operator==(const ImageDifference &) const = default;
};

// Compares the flash as a read staged it (`staging`, whose header was taken,
// and `records`) with `image`. Nothing when they hold the same sequences.
std::optional<ImageDifference>
firstDifference(const ProgrammedImage &image, const ReadStaging &staging,
                const std::array<StepRecord, kTransferRecords> &records);

// "Verify Failed! The board's flash differs from what was programmed at
// sequence 2, step 17: channel 3 holds 10° instead of 12.5°."
QString verifyFailedText(const ImageDifference &difference);

} // namespace seq
