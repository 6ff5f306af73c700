#include "files/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace seq::files {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString cannotRead(const QString &path, const QString &why)
{
    return QCoreApplication::translate("FileAccess", "%1 cannot be read: %2")
        .arg(shownPath(path), why);
}

// Opens the file for reading without waiting: a FIFO without a writer would
// otherwise block the open, and a read from it block until its writer ends.
// Refuses anything but a regular file.
bool openRegularFile(QFile &file, const QString &path, QString &reason)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = cannotRead(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        reason = cannotRead(path, QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode)
                     ? QCoreApplication::translate("FileAccess", "%1 is a folder, not a file.")
                           .arg(shownPath(path))
                     : QCoreApplication::translate("FileAccess", "%1 is not a regular file.")
                           .arg(shownPath(path));
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = cannotRead(path, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        reason = info.isDir()
                     ? QCoreApplication::translate("FileAccess", "%1 is a folder, not a file.")
                           .arg(shownPath(path))
                     : QCoreApplication::translate("FileAccess", "%1 is not a regular file.")
                           .arg(shownPath(path));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = cannotRead(path, file.errorString());
        return false;
    }
    return true;
#endif
}

} // namespace

std::optional<FileBytes> readFileBytes(const QString &path, QString &reason)
{
    QFile file;
    if (!openRegularFile(file, path, reason))
        return std::nullopt;
    FileBytes result;
    result.bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFile::NoError) {
        reason = cannotRead(path, file.errorString());
        return std::nullopt;
    }
    if (result.bytes.size() > kMaxFileBytes) {
        // Keep whole lines only, so that no value is read half.
        result.cut = true;
        result.bytes.truncate(result.bytes.lastIndexOf('\n', kMaxFileBytes - 1) + 1);
    }
    return result;
}

QString saveFileBytes(QSaveFile &file, QByteArrayView bytes)
{
    // Unbuffered, so that every write reaches the system at once and its
    // failure is seen here: a write that failed in QFileDevice's buffer can
    // go unnoticed by commit(), which then replaces the old file with what
    // little was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += qsizetype(n);
    }
    if (written == bytes.size() && file.flush() && file.error() == QFileDevice::NoError &&
        file.commit())
        return QString();
    QString reason = file.errorString();
    if (reason.isEmpty())
        reason = QCoreApplication::translate("FileAccess", "the file could not be written whole");
    file.cancelWriting(); // the destructor then removes what was written
    return reason;
}

} // namespace seq::files
