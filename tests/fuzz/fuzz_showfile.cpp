// Show files on arbitrary bytes: whatever the reader accepts writes and
// reads back identical, beside the same buffer file.

#include "files/ShowFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace seq::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString buffer = QStringLiteral("/shows/2024/walk.dat");
    QString reason;
    const std::optional<ShowPairing> first = parseShowFile(bytes, buffer, reason);
    if (!first)
        return 0;
    const std::optional<ShowPairing> second =
        parseShowFile(showFileBytes(*first, buffer), buffer, reason);
    if (!second || *second != *first)
        std::abort();
    return 0;
}
