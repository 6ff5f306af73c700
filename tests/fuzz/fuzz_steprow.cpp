// Step-row parser on arbitrary text, through the list into the store: no row
// may push a value outside what the edit buffer and the store hold.

#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "support/RowList.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq;
    const QString row = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedRow parsed = parseRow(row);
    for (const std::int32_t position : parsed.positions)
        if (position < 0 || position > 255)
            std::abort();

    static auto declaration = std::make_unique<Declaration>();
    test::RowList list(d.store, d.edit, {row, row + breakMarker()});
    list.storeShownSequence();
    list.clearBreakPoints();
    if (list.rowText(1) != withoutBreakMarker(row))
        std::abort();
    return 0;
}
