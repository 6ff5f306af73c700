/*
 * Takes a snapshot of a file's presence, size, write time and content hash, so that two snapshots
 * can be compared to see whether it changed.
 */
#include "files/FileStamp.h"

#include "files/FileAccess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

namespace seq::files {

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    // QFileInfo keeps milliseconds; the content tells apart two writes within one.
    QString reason;
    // An unreadable or cut file keeps an empty hash.
    if (const std::optional<FileBytes> file = readFileBytes(path, reason); file && !file->cut)
        stamp.hash = QCryptographicHash::hash(file->bytes, QCryptographicHash::Sha256);
    return stamp;
}

} // namespace seq::files
