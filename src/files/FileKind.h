#pragma once

// Which of the program's two files some bytes are: a configuration file is
// the configuration block and nothing after it (empty lines aside); any
// other content is taken for a buffer file, whose reader then says what is
// wrong with it. "Load Configuration" reads the configuration block of
// either kind.

#include <QByteArrayView>

namespace seq::files {

enum class FileKind { Buffer, Configuration };

FileKind fileKindOf(QByteArrayView bytes);

} // namespace seq::files
