#pragma once

// What a file on disk is at one moment: its size, the time it was last
// written and a hash of its content. A save compares the stamp of the file
// it loaded or wrote last with the file's stamp now, to see whether someone
// else wrote it in between.

#include <QByteArray>
#include <QString>

namespace seq::files {

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0; // since the epoch
    QByteArray hash;       // SHA-256 of the content (empty for a file too large to hash)

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at `path` now (exists false when there is none).
FileStamp stampOf(const QString &path);

} // namespace seq::files
