/*
 * Cuts the flat run of records into sequences by the announced step counts, writing into the
 * caller's arrays as it goes. It stops at the first step it cannot take and leaves what it wrote
 * before. Steps past a sequence's count are not touched.
 */
#include "flash/ReadConversion.h"

#include "link/Commands.h"

#include <algorithm>

namespace seq {

bool convertReadImage(const ReadStaging &staging,
                      const std::array<StepRecord, kTransferRecords> &records,
                      std::array<SequenceRecord, kSequences> &sequences)
{
    return staging.headerValid && !convertReadImageUpTo(staging, records, sequences);
}

std::optional<ReadConversionStop>
convertReadImageUpTo(const ReadStaging &staging,
                     const std::array<StepRecord, kTransferRecords> &records,
                     std::array<SequenceRecord, kSequences> &sequences)
{
    using Why = ReadConversionStop::Why;
    // A record that arrived only in part is dropped by the division.
    const int arrived =
        std::min(staging.receivedBytes, kTransferRecords * kBytesPerStep) / kBytesPerStep;
    // j runs on across sequences: with counts 3 and 2, step 0 of sequence 1 is record 3.
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        const int steps = staging.stepCount[i];
        if (steps < 0 || steps > kSteps)
            return ReadConversionStop{i, 0, Why::StepCount};
        for (int k = 0; k < steps; ++k, ++j) {
            if (j >= arrived)
                return ReadConversionStop{i, k, Why::Missing};
            const StepRecord &record = records[j];
            const int ms = recordDurationMs(record);
            // Checked before the step is written, so a refused step leaves nothing behind.
            if (ms > kMaxStepMs)
                return ReadConversionStop{i, k, Why::Duration};
            for (int c = 0; c < kChannels; ++c)
                sequences[i].position(c, k) = record[c];
            sequences[i].StepTime[k] = std::int16_t(ms);
        }
    }
    return std::nullopt;
}

} // namespace seq
