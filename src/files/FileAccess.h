#pragma once

// Reading and writing the program's files on disk.
//
// A load reads a regular file only: anything else (a folder, a FIFO, a
// device) is refused before a byte is read, and nothing waits on it. A save
// goes through QSaveFile: the old file stays whole until every byte of the
// new one was written, and any failure on the way leaves it as it was.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QSaveFile;

namespace seq::files {

// Files are read into memory up to this size; a valid file needs far less
// (what follows the last sequence is never read).
inline constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;

struct FileBytes {
    QByteArray bytes;
    bool cut =
        false; // the file is larger than kMaxFileBytes; only its whole lines up to it are here
};

// Reads the file at `path` for one of the readers. When it cannot be opened
// or read, or is not a regular file, returns nothing and says why in
// `reason`, a sentence for the user.
std::optional<FileBytes> readFileBytes(const QString &path, QString &reason);

// Writes `bytes` through `file` (not yet open) and commits it. Returns an
// empty string on success, otherwise the reason, with the file's old content
// left whole.
QString saveFileBytes(QSaveFile &file, QByteArrayView bytes);

} // namespace seq::files
