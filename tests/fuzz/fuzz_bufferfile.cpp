// Buffer-file reader on arbitrary bytes. Whatever the reader accepts, the
// writer writes, and what it wrote reads back identical.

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
    const std::optional<QByteArray> written = writeBufferFile(*first.data);
    if (!written)
        std::abort(); // the reader let in a text the writer cannot write
    const ReadResult<BufferData> second = readBufferFile(*written);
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
