// The clipboard readers on arbitrary bytes: the own form and the pasted text.
// Whatever either accepts holds only what the store can hold and comes back
// unchanged through the form it was read from.

#include "edits/StepClipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<QList<ClipboardStep>> steps = stepsFromBytes(bytes)) {
        if (steps->isEmpty() || stepsToBytes(*steps) != bytes)
            std::abort();
    }

    // The count a paste is refused on is the count a paste would read (a
    // header row, which is no step, may stand before the line refused).
    const QString text = QString::fromUtf8(bytes);
    const PastedSteps taken = pastedSteps(bytes, text);
    const qsizetype count = pastedStepCount(bytes, text);
    if (taken.ok() ? count != taken.steps.size() : taken.failedLine > count + 1)
        std::abort();
    if (pastedStepCount(bytes, text, 3) != std::min<qsizetype>(count, 4))
        std::abort();

    const PastedSteps pasted = stepsFromText(text);
    if (pasted.ok()) {
        for (const ClipboardStep &step : pasted.steps)
            if (step.durationMs < 0 || step.durationMs > 32767)
                std::abort();
        const PastedSteps again = stepsFromText(stepsToText(pasted.steps));
        if (!again.ok() || again.steps != pasted.steps)
            std::abort();
    } else if (!pasted.steps.isEmpty() || pasted.failedLine < 1 || pasted.reason.isEmpty()) {
        std::abort();
    }
    return 0;
}
