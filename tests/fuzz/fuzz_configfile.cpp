// Configuration files on arbitrary bytes, with the same checks as the buffer
// file's: whatever the reader accepts writes and reads back identical, and a
// configuration built from the bytes (FileFuzzing.h) is written and reads
// back identical.

#include "FileFuzzing.h"

using namespace seq::files;
using namespace seq::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const ReadResult<ConfigData> first = readConfigFile(bytes);
    if (first.ok()) {
        const std::optional<QByteArray> written = writeConfigFile(*first.data);
        require(written.has_value()); // the reader let in nothing the writer cannot write
        const ReadResult<ConfigData> second = readConfigFile(*written);
        require(second.ok() && *second.data == *first.data);
    }

    ByteSource source(bytes);
    const ConfigData built = configFrom(source);
    const std::optional<QByteArray> written = writeConfigFile(built);
    require(written.has_value());
    const ReadResult<ConfigData> read = readConfigFile(*written);
    require(read.ok() && *read.data == built);
    return 0;
}
