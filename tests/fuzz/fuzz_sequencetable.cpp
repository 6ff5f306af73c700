// The CSV reader of a sequence table on arbitrary bytes. What it accepts
// holds only what a buffer file holds and comes back unchanged through the
// CSV writer; what it refuses it refuses whole, with a line and a reason.

#include "files/SequenceTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq;
    using namespace seq::files;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const TableRead read = sequenceFromCsv(bytes);
    if (!read.ok()) {
        if (!read.steps.isEmpty() || read.line < 1 || read.reason.isEmpty())
            std::abort();
        return 0;
    }
    if (read.steps.size() > kSteps)
        std::abort();
    for (const TableStep &step : read.steps)
        if (step.durationMs < -32768 || step.durationMs > 32767)
            std::abort();
    std::array<QString, kChannels> labels;
    for (int c = 0; c < kChannels; ++c)
        labels[c] = QStringLiteral("Ch%1").arg(c);
    const TableRead again = sequenceFromCsv(sequenceToCsv(read.steps, labels));
    if (!again.ok() || again.steps != read.steps)
        std::abort();
    return 0;
}
