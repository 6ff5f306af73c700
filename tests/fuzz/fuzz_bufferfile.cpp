// Buffer-file reader on arbitrary bytes. A file that reads must write back
// to a file that reads to the same data.

#include "files/FileFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace seq::files;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadResult<BufferData> first = readBufferFile(bytes);
    if (!first.ok())
        return 0;
    const QByteArray written = writeBufferFile(*first.data);
    const ReadResult<BufferData> second = readBufferFile(written);
    if (!second.ok() || !(second.data->config == first.data->config) ||
        second.data->stepCount != first.data->stepCount)
        std::abort();
    for (int n = 0; n < seq::kSequences; ++n) {
        for (int k = 0; k < first.data->stepCount[n]; ++k) {
            if (first.data->sequences[n].StepTime[k] != second.data->sequences[n].StepTime[k])
                std::abort();
            for (int c = 0; c < seq::kChannels; ++c)
                if (first.data->sequences[n].position(c, k) !=
                    second.data->sequences[n].position(c, k))
                    std::abort();
        }
    }
    return 0;
}
