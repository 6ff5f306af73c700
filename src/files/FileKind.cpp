#include "files/FileKind.h"

#include "files/FieldReader.h"
#include "files/FileFormat.h"

namespace seq::files {

namespace {

// Fields of the configuration block: its first line, three per channel, the
// number of channels and the sixteen names.
constexpr int kConfigFields = 1 + 3 * kChannels + 1 + kSequences;

} // namespace

FileKind fileKindOf(QByteArrayView bytes)
{
    if (!readConfigFile(bytes).ok())
        return FileKind::Buffer;
    FieldReader reader(bytes);
    for (int f = 0; f < kConfigFields; ++f)
        reader.next();
    while (const std::optional<QByteArrayView> field = reader.next()) {
        if (!field->trimmed().isEmpty())
            return FileKind::Buffer;
    }
    return FileKind::Configuration;
}

} // namespace seq::files
