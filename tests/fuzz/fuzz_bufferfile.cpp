// Buffer files on arbitrary bytes. Whatever the reader accepts, the writer
// writes, and what it wrote reads back identical. A store built from the
// bytes (FileFuzzing.h) is written and reads back identical, unless it holds
// more steps in all than a buffer file does: the writer refuses that, and
// writes it with no limit for a recovery copy, which the reader with no limit
// takes back identical.

#include "FileFuzzing.h"

using namespace seq::files;
using namespace seq::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const ReadResult<BufferData> first = readBufferFile(bytes);
    if (first.ok()) {
        const std::optional<QByteArray> written = writeBufferFile(*first.data);
        require(written.has_value()); // the reader let in nothing the writer cannot write
        const ReadResult<BufferData> second = readBufferFile(*written);
        require(second.ok() && sameData(*second.data, *first.data));
    }

    ByteSource source(bytes);
    auto built = std::make_unique<BufferData>();
    bufferFrom(source, *built);
    int total = 0;
    for (std::int16_t count : built->stepCount)
        total += std::clamp<int>(count, 0, seq::kSteps);
    const std::optional<QByteArray> written = writeBufferFile(*built);
    require(written.has_value() == (total <= seq::kMaxTotalSteps));
    if (written) {
        const ReadResult<BufferData> read = readBufferFile(*written);
        require(read.ok() && sameData(*read.data, *built));
    }
    const std::optional<QByteArray> unlimited = writeBufferFile(*built, nullptr, StepLimit::None);
    require(unlimited.has_value());
    const ReadResult<BufferData> back = readBufferFile(*unlimited, StepLimit::None);
    require(back.ok() && sameData(*back.data, *built));
    return 0;
}
