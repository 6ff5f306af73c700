/*
 * Reads and saves files for the commands and tells each refusal itself, so a caller that gets
 * nothing, null or false only has to end with a failure status. A buffer file passes through
 * readContent() and the reader, with tellReadFailure() for what the reader refuses. Output takes
 * one of two ways: saveWhole() replaces a file through QSaveFile, while OutputFile looks at the
 * path first and keeps a descriptor open for a pipe or a character device. The comparisons at the
 * end go by device and inode, not by path text.
 */
#include "cli/CliFiles.h"

#include "data/SequenceData.h"
#include "data/ShownText.h"
#include "files/FileAccess.h"
#include "flash/FlashTexts.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seq::cli {

std::optional<FileContent> readContent(const QString &path, Console &console)
{
    QString reason;
    std::optional<files::FileBytes> file = files::readFileBytes(path, reason);
    if (!file) {
        // The reason is printed as it comes, without the path put before it as other refusals here
        // do.
        console.failure(reason);
        return std::nullopt;
    }
    // A cut file is no failure at this point: the flag is passed on and the caller decides what it
    // means.
    return FileContent{std::move(file->bytes), file->cut};
}

void tellReadFailure(const QString &path, const FileContent &content,
                     const files::ReadFailure &failure, Console &console)
{
    // In a cut file the reader may stumble just where the bytes end, which would mislead the user,
    // so the size is told as the cause instead.
    const QString detail =
        content.cut ? QStringLiteral("file larger than %1 bytes").arg(files::kMaxFileBytes)
                    : failure.describe();
    console.failure(QStringLiteral("%1: format error: %2").arg(path, detail));
}

// Expects flashBytes above kFlashCapacity; the caller tests that. With 10 bytes too many the
// second message says "10 more than the board's".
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

void tellUnheldDurations(const QString &path, const std::vector<UnheldDuration> &unheld,
                         Console &console)
{
    // Lets callers pass their list untested, and keeps front() below from being called on an empty
    // one.
    if (unheld.empty())
        return;
    console.message(programTitle(), flashtext::durationUnheld(unheld.front()), true);
    // The verb is part of the counted words, so that one step "lasts" and several "last".
    console.message(programTitle(),
                    QStringLiteral("%1: %2 less than 0 ms, which the board cannot hold")
                        .arg(path, counted(qsizetype(unheld.size()), QStringLiteral("step lasts"),
                                           QStringLiteral("steps last"))),
                    true);
}

std::unique_ptr<files::BufferData> readBuffer(const QString &path, Console &console)
{
    const std::optional<FileContent> content = readContent(path, console);
    if (!content)
        return nullptr;
    // The content is kept beyond this call because tellReadFailure() needs its cut flag.
    files::ReadResult<files::BufferData> result = files::readBufferFile(content->bytes);
    if (!result.ok()) {
        tellReadFailure(path, *content, result.failure, console);
        return nullptr;
    }
    // The move must be written out: data is a member of result, which a return does not move by
    // itself, and a unique_ptr cannot be copied.
    return std::move(result.data);
}

bool saveWhole(const QString &path, const QByteArray &bytes, const QString &what, Console &console)
{
    // An empty reason means saved. If the save is not committed, QSaveFile drops its temporary
    // file and the old one stays.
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
    // Opening makes a temporary file in the target's folder, which tries the folder's permissions
    // as well. The answer holds for this moment only: a disk that fills up later still makes the
    // save fail.
    if (file.open(QIODevice::WriteOnly)) {
        file.cancelWriting();
        return true;
    }
    console.failure(
        QStringLiteral("%1 cannot be saved: %2: %3").arg(what, path, file.errorString()));
    return false;
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether a file of this mode is written to directly.
bool writtenDirectly(mode_t mode)
{
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

} // namespace

// direct_ is kept apart from fd_ because write() sets fd_ back to -1 when it is done, while the
// kind of output must not change.
OutputFile::OutputFile(const QString &path, const QString &what, int fd)
    : path_(path)
    , what_(what)
    , fd_(fd)
    , direct_(fd >= 0)
{
}

OutputFile::~OutputFile()
{
    // Still open here when nothing was written or a write failed part-way; after a completed write
    // fd_ is -1.
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<OutputFile> OutputFile::open(const QString &path, const QString &what,
                                             Console &console)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // A stat() that fails for whatever reason is treated as a file still to be made, and a path
    // that cannot be reached is then refused by the save. The constructor is private, so
    // make_unique cannot be used.
    if (::stat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::unique_ptr<OutputFile>(new OutputFile(path, what, -1));
    const auto refuse = [&](const QString &why) {
        console.failure(QStringLiteral("%1 cannot be saved: %2: %3").arg(what, path, why));
        return nullptr;
    };
    if (!writtenDirectly(info.st_mode))
        return refuse(S_ISDIR(info.st_mode)
                          ? QStringLiteral("a folder, not a file")
                          : QStringLiteral("neither a regular file, a pipe nor a character "
                                           "device"));
    int fd = -1;
    do {
        // There is no O_CREAT, so a path that vanished since stat() fails instead of becoming a
        // regular file. O_NOCTTY keeps a terminal from becoming the controlling one. Waiting for a
        // pipe's reader can be interrupted by a signal, hence the loop.
        fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(systemError(errno));
    // What was opened is what was looked at, not a file put there since.
    if (::fstat(fd, &info) != 0 || !writtenDirectly(info.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("it changed while it was opened"));
    }
    return std::unique_ptr<OutputFile>(new OutputFile(path, what, fd));
}

bool OutputFile::write(const QByteArray &bytes, Console &console)
{
    if (!direct_)
        return saveWhole(path_, bytes, what_, console);
    if (fd_ < 0)
        return false; // written once already
    qsizetype written = 0;
    while (written < bytes.size()) {
        // One call may take only a part: of 10000 bytes with 4096 taken, the next call starts at
        // offset 4096 with 5904 left.
        const ssize_t n = ::write(fd_, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands for it; ending here also keeps the
            // loop from turning forever.
            const int error = n < 0 ? errno : EIO;
            QString why = systemError(error);
            if (written > 0)
                why += QStringLiteral(" after %1 of %2 bytes").arg(written).arg(bytes.size());
            console.failure(QStringLiteral("%1 not saved: %2: %3").arg(what_, path_, why));
            return false;
        }
        written += qsizetype(n);
    }
    const int closed = ::close(fd_);
    // Saved before another call can change errno. fd_ is cleared even when close() failed, or the
    // destructor would close the number a second time, when it may already belong to another file.
    const int error = errno;
    fd_ = -1;
    if (closed != 0 && error != EINTR) {
        console.failure(
            QStringLiteral("%1 not saved: %2: %3").arg(what_, path_, systemError(error)));
        return false;
    }
    return true;
}

namespace {

// Looks at the descriptor if there is one, otherwise at the path. Inode numbers repeat across file
// systems, so the device belongs to the pair.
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
    // Without the test of first, two missing files would compare equal, as two empty optionals do.
    return first && first == identity(-1, b);
}

bool standardOutputIs(const QString &path)
{
    const auto file = identity(-1, path);
    // The path is ignored when a descriptor is given. A closed standard output has no identity and
    // so matches no file.
    return file && file == identity(STDOUT_FILENO, QString());
}

} // namespace seq::cli
