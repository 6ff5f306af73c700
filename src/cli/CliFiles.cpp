/*
 * Reads, probes and saves whole files for the commands and turns refusals into console messages.
 * Bytes come in through readContent(), which keeps a mark of whether the file was cut at the size
 * limit; readBuffer() parses them and passes a refusal to tellReadFailure(), which needs that
 * mark. A failed read or save reaches the caller as an empty result or false with the reason
 * already told, so the caller need not tell it again. Two further checks compare files by identity
 * instead of by path text.
 */
#include "cli/CliFiles.h"

#include "data/SequenceData.h"
#include "files/FileAccess.h"

#include <QFile>
#include <QSaveFile>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace seq::cli {

std::optional<FileContent> readContent(const QString &path, Console &console)
{
    QString reason;
    std::optional<files::FileBytes> file = files::readFileBytes(path, reason);
    if (!file) {
        console.failure(reason);
        return std::nullopt;
    }
    return FileContent{std::move(file->bytes), file->cut};
}

void tellReadFailure(const QString &path, const FileContent &content,
                     const files::ReadFailure &failure, Console &console)
{
    // A cut file may break the format just where it was cut, so the size is told in place of a
    // reader's complaint that would point at the wrong cause.
    const QString detail =
        content.cut ? QStringLiteral("file larger than %1 bytes").arg(files::kMaxFileBytes)
                    : failure.describe();
    console.failure(QStringLiteral("%1: format error: %2").arg(path, detail));
}

void tellTooLargeForTheBoard(const QString &path, long long flashBytes, Console &console)
{
    console.message(programTitle(), outOfMemoryMessage(), true);
    console.message(programTitle(),
                    QStringLiteral("%1: the sequences take %2 bytes, %3 more than the board's %4")
                        .arg(path)
                        .arg(flashBytes)
                        .arg(flashBytes - kFlashCapacity)
                        .arg(kFlashCapacity),
                    true);
}

std::unique_ptr<files::BufferData> readBuffer(const QString &path, Console &console)
{
    const std::optional<FileContent> content = readContent(path, console);
    if (!content)
        return nullptr;
    files::ReadResult<files::BufferData> result = files::readBufferFile(content->bytes);
    if (!result.ok()) {
        tellReadFailure(path, *content, result.failure, console);
        return nullptr;
    }
    // The data is a member of a local, which a return does not move by itself.
    return std::move(result.data);
}

bool saveWhole(const QString &path, const QByteArray &bytes, const QString &what, Console &console)
{
    QSaveFile file(path);
    const QString reason = files::saveFileBytes(file, bytes);
    if (reason.isEmpty())
        return true;
    console.failure(QStringLiteral("%1 not saved: %2: %3").arg(what, path, reason));
    return false;
}

bool canSave(const QString &path, const QString &what, Console &console)
{
    // A save file opens as the real save opens it, then goes without a trace.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.cancelWriting();
        return true;
    }
    console.failure(
        QStringLiteral("%1 cannot be saved: %2: %3").arg(what, path, file.errorString()));
    return false;
}

namespace {

// Device and inode number together identify a file, so links and different spellings of one path
// come out equal. A descriptor of 0 or more is asked directly and the path ignored; -1 selects the
// path.
std::optional<std::pair<dev_t, ino_t>> identity(int fd, const QString &path)
{
    struct stat info {};
    const int result =
        fd >= 0 ? ::fstat(fd, &info) : ::stat(QFile::encodeName(path).constData(), &info);
    if (result != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

} // namespace

bool sameFile(const QString &a, const QString &b)
{
    const auto first = identity(-1, a);
    // Without the first test two missing files would compare equal, as two empty optionals do.
    return first && first == identity(-1, b);
}

bool standardOutputIs(const QString &path)
{
    const auto file = identity(-1, path);
    return file && file == identity(STDOUT_FILENO, QString());
}

} // namespace seq::cli
