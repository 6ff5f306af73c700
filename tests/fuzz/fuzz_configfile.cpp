// Configuration-file reader on arbitrary bytes, with the same write-back
// check as the buffer file's; and the rule for labels and names on the
// input's first bytes taken as a text: the writer writes a text exactly when
// the rule allows it, and a text it wrote reads back unchanged.

#include "files/FileFormat.h"
#include "files/StoredText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace seq::files;

void textRoundTrip(QByteArrayView bytes)
{
    const QString text = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 70)));
    ConfigData config;
    config.channelLabel[7] = text;
    config.sequenceName[3] = text;
    const std::optional<QByteArray> written = writeConfigFile(config);
    if (written.has_value() != isStorableText(text))
        std::abort();
    if (!written)
        return;
    const ReadResult<ConfigData> read = readConfigFile(*written);
    if (!read.ok() || !(*read.data == config))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    textRoundTrip(bytes);
    const ReadResult<ConfigData> first = readConfigFile(bytes);
    if (!first.ok())
        return 0;
    const std::optional<QByteArray> written = writeConfigFile(*first.data);
    if (!written)
        std::abort(); // the reader let in a text the writer cannot write
    const ReadResult<ConfigData> second = readConfigFile(*written);
    if (!second.ok() || !(*second.data == *first.data))
        std::abort();
    return 0;
}
