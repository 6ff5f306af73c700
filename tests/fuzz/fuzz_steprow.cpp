// Step rows from arbitrary text, through the list into the store: no row may
// push a value outside what the edit buffer and the store hold, and a step's
// row reads back as the same step.

#include "data/Position.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/Step.h"
#include "data/StepListModel.h"
#include "support/RowParse.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq;
    using namespace seq::test;
    const QString row = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedRow parsed = parseRow(row);
    for (const std::int32_t position : parsed.positions)
        if (position < 0 || position > 255)
            std::abort();

    static auto d = std::make_unique<Declaration>();
    StepListModel list(d->store, d->edit);
    const Step step = stepFromRow(row);
    Step marked = step;
    marked.breakMark = true;
    list.setSteps({step, marked});
    if (stepFromRow(list.rowText(0)) != step || stepFromRow(list.rowText(1)) != marked)
        std::abort();
    list.clearBreakPoints();
    if (list.rowText(1) != list.rowText(0))
        std::abort();
    list.storeShownSequence();
    const SequenceRecord &stored = d->store.Sequences[d->store.CurrentSequence];
    for (int c = 0; c < kChannels; ++c)
        if (stored.position(c, 0) != step.positions[c])
            std::abort();
    if (stored.StepTime[0] != clampToInt16(step.durationMs))
        std::abort();
    return 0;
}
