#include "flash/ReadConversion.h"

#include "link/Commands.h"

#include <algorithm>

namespace seq {

bool convertReadImage(const ReadStaging &staging,
                      const std::array<StepRecord, kTransferRecords> &records,
                      std::array<SequenceRecord, kSequences> &sequences)
{
    if (!staging.headerValid)
        return false;
    const int arrived =
        std::min(staging.receivedBytes, kTransferRecords * kBytesPerStep) / kBytesPerStep;
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        const int steps = staging.stepCount[i];
        if (steps < 0 || steps > kSteps)
            return false;
        for (int k = 0; k < steps; ++k, ++j) {
            if (j >= arrived)
                return false;
            const StepRecord &record = records[j];
            const int ms = recordDurationMs(record);
            if (ms > kMaxStepMs)
                return false;
            for (int c = 0; c < kChannels; ++c)
                sequences[i].position(c, k) = record[c];
            sequences[i].StepTime[k] = std::int16_t(ms);
        }
    }
    return true;
}

} // namespace seq
