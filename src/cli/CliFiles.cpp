#include "cli/CliFiles.h"

#include "data/SequenceData.h"
#include "files/FileAccess.h"

#include <QSaveFile>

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

} // namespace seq::cli
