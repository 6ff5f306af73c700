#pragma once

// The records of a read as sixteen sequences: what the board announced in the
// header of the read (the staging) and the records that arrived, in image
// order, sequence after sequence.

#include "data/Declaration.h"

#include <array>
#include <optional>

namespace seq {

// Where a conversion stopped: the step of a sequence that could not be taken.
struct ReadConversionStop {
    enum class Why {
        StepCount, // the sequence's step count is outside 0 .. 256 (step is 0)
        Missing,   // the step's record did not arrive
        Duration,  // the step's duration does not fit 16 bits
    };
    int sequence = 0;
    int step = 0;
    Why why = Why::Missing;
    bool operator==(const ReadConversionStop &) const = default;
};

// Fills `sequences` from the staged header and `records`. False when the
// header was not taken, a step count is out of range, a record did not
// arrive, or a duration does not fit 16 bits; `sequences` may then be
// partly filled.
bool convertReadImage(const ReadStaging &staging,
                      const std::array<StepRecord, kTransferRecords> &records,
                      std::array<SequenceRecord, kSequences> &sequences);

// The same conversion for a header that was taken, going as far as it can:
// every step before the one returned is in `sequences`. Nothing when all of
// them converted.
std::optional<ReadConversionStop>
convertReadImageUpTo(const ReadStaging &staging,
                     const std::array<StepRecord, kTransferRecords> &records,
                     std::array<SequenceRecord, kSequences> &sequences);

} // namespace seq
