#pragma once

// The records of a read as sixteen sequences: what the board announced in the
// header of the read (the staging) and the records that arrived, in image
// order, sequence after sequence.

#include "data/Declaration.h"

#include <array>

namespace seq {

// Fills `sequences` from the staged header and `records`. False when the
// header was not taken, a step count is out of range, a record did not
// arrive, or a duration does not fit 16 bits; `sequences` may then be
// partly filled.
bool convertReadImage(const ReadStaging &staging,
                      const std::array<StepRecord, kTransferRecords> &records,
                      std::array<SequenceRecord, kSequences> &sequences);

} // namespace seq
