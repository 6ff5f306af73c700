// Configuration-file reader on arbitrary bytes, with the same write-back check.

#include "files/FileFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq::files;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadResult<ConfigData> first = readConfigFile(bytes);
    if (!first.ok())
        return 0;
    const ReadResult<ConfigData> second = readConfigFile(writeConfigFile(*first.data));
    if (!second.ok() || !(*second.data == *first.data))
        std::abort();
    return 0;
}
