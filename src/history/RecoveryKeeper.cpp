#include "history/RecoveryKeeper.h"

#include "files/FileAccess.h"
#include "history/RecoveryCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace seq {

namespace {

const QString kCopySuffix = QStringLiteral(".dat");
const QString kLockSuffix = QStringLiteral(".lock");
// QSaveFile writes <copy>.XXXXXX beside the copy and renames it over the copy.
const QString kTemporaryPattern = QStringLiteral("*.dat.??????");

std::unique_ptr<QLockFile> lockFor(const QString &base)
{
    auto lock = std::make_unique<QLockFile>(base + kLockSuffix);
    // Stale only when its owner is no longer running, however old it is.
    lock->setStaleLockTime(0);
    return lock;
}

// Whether the lock at `base`.lock shows an instance that runs on this
// machine now: written here, by a process that is alive and is the program
// that wrote it. A lock of another host, an empty, damaged or unreadable one
// shows none.
bool ownerRunsHere(const QString &base)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(base + kLockSuffix).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (host != QSysInfo::machineHostName())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that took the number of one gone is not its owner; where its
    // program cannot be seen, the owner counts as running.
    QString program =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    program.remove(QStringLiteral(" (deleted)")); // rebuilt while it runs
    return program.isEmpty() || application.isEmpty() || program == application;
}

// The newest of `temporaries` (names in the folder of `copy`) replaces the
// copy when it is newer and whole; every other temporary goes.
void settleTemporaries(const QString &copy, const QStringList &temporaries)
{
    const QFileInfo info(copy);
    const QDir dir = info.dir();
    QFileInfoList found;
    for (const QString &name : temporaries)
        found << QFileInfo(dir.filePath(name));
    std::sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    for (const QFileInfo &temporary : found) {
        const bool newer = !info.exists() || temporary.lastModified() > info.lastModified();
        QString reason;
        const std::optional<files::FileBytes> bytes =
            newer ? files::readFileBytes(temporary.absoluteFilePath(), reason) : std::nullopt;
        if (bytes && !bytes->cut && recovery::readCopy(bytes->bytes).copy) {
            QFile::remove(copy);
            if (QFile::rename(temporary.absoluteFilePath(), copy))
                continue;
        }
        QFile::remove(temporary.absoluteFilePath());
    }
}

} // namespace

RecoveryKeeper::RecoveryKeeper(const QString &folder, Content content, QObject *parent)
    : QObject(parent)
    , folder_(folder)
    , content_(std::move(content))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });
    takeLock();
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (!keepPastEnd_)
        discard();
    // The lock file goes with the unlock.
}

QString RecoveryKeeper::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("recovery"));
}

QString RecoveryKeeper::keptFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("kept"));
}

bool RecoveryKeeper::takeLock()
{
    if (isActive())
        return true;
    if (!QDir().mkpath(folder_)) {
        lastError_ = QCoreApplication::translate("RecoveryKeeper", "the folder %1 cannot be made")
                         .arg(folder_);
        return false;
    }
    if (copyPath_.isEmpty()) {
        const QString base =
            QDir(folder_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        copyPath_ = base + kCopySuffix;
        lock_ = lockFor(base);
    }
    if (lock_->tryLock(0))
        return true;
    lastError_ =
        lock_->error() == QLockFile::PermissionError
            ? QCoreApplication::translate("RecoveryKeeper", "the folder %1 cannot be written")
                  .arg(folder_)
            : QCoreApplication::translate("RecoveryKeeper", "the file %1 cannot be made")
                  .arg(lock_->fileName());
    return false;
}

void RecoveryKeeper::workChanged()
{
    keepPastEnd_ = false;
    if (!timer_.isActive())
        timer_.start();
}

bool RecoveryKeeper::fail(const QString &reason)
{
    lastError_ = reason;
    if (!failing_) {
        failing_ = true;
        Q_EMIT writeFailed(reason);
    }
    timer_.start(); // and again, until a write succeeds
    return false;
}

bool RecoveryKeeper::writeNow()
{
    timer_.stop();
    if (!takeLock())
        return fail(lastError_);
    const std::optional<QByteArray> bytes = content_();
    if (!bytes)
        return fail(QCoreApplication::translate("RecoveryKeeper",
                                                "the work cannot be written as a buffer file"));
    QSaveFile file(copyPath_);
    const QString reason = files::saveFileBytes(file, *bytes);
    if (!reason.isEmpty())
        return fail(reason);
    lastError_.clear();
    failing_ = false;
    return true;
}

void RecoveryKeeper::keepPastEnd()
{
    keepPastEnd_ = writeNow();
    timer_.stop();
}

void RecoveryKeeper::discard()
{
    keepPastEnd_ = false;
    timer_.stop();
    if (isActive())
        QFile::remove(copyPath_);
}

bool RecoveryKeeper::Orphan::claim()
{
    if (lock && lock->isLocked())
        return true;
    const QFileInfo info(path);
    const QString base = info.dir().filePath(info.completeBaseName());
    lock = lockFor(base);
    bool taken = lock->tryLock(0);
    // QLockFile waits for ever on a lock it cannot judge (another host's, an
    // empty or unreadable one); one that shows no owner running here goes.
    if (!taken && lock->error() == QLockFile::LockFailedError && !ownerRunsHere(base))
        taken = QFile::remove(lock->fileName()) && lock->tryLock(0);
    if (!taken)
        lock.reset();
    return taken && QFile::exists(path);
}

void RecoveryKeeper::Orphan::remove()
{
    QFile::remove(path);
    if (lock)
        lock->unlock();
    lock.reset();
}

QString RecoveryKeeper::Orphan::keepAside()
{
    const QFileInfo info(path);
    const QDir kept(keptFolder(info.absolutePath()));
    QString target = kept.filePath(info.fileName());
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = kept.filePath(QStringLiteral("%1-%2.dat").arg(info.completeBaseName()).arg(n));
    const bool moved = QDir().mkpath(kept.path()) && QFile::rename(path, target);
    if (lock)
        lock->unlock();
    lock.reset();
    return moved ? target : path;
}

std::vector<RecoveryKeeper::Orphan> RecoveryKeeper::orphans(const QString &folder)
{
    const QDir dir(folder);
    // Every instance that left a trace: a lock, a copy or a temporary copy.
    QSet<QString> bases;
    QHash<QString, QStringList> temporaries;
    for (const QString &pattern :
         {QStringLiteral("*") + kLockSuffix, QStringLiteral("*") + kCopySuffix}) {
        for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
            bases.insert(name.left(name.indexOf(QLatin1Char('.'))));
    }
    for (const QString &name : dir.entryList({kTemporaryPattern}, QDir::Files | QDir::Hidden)) {
        const QString base = name.left(name.indexOf(QLatin1Char('.')));
        bases.insert(base);
        temporaries[base] << name;
    }
    std::vector<Orphan> found;
    for (const QString &name : bases) {
        const QString base = dir.filePath(name);
        const bool locked = QFileInfo::exists(base + kLockSuffix);
        if (locked && ownerRunsHere(base))
            continue; // its instance runs
        if (temporaries.contains(name))
            settleTemporaries(base + kCopySuffix, temporaries.value(name));
        const QFileInfo copy(base + kCopySuffix);
        if (copy.exists())
            found.push_back({copy.absoluteFilePath(), copy.lastModified(), nullptr});
        else if (locked)
            QFile::remove(base + kLockSuffix); // nothing left to guard
    }
    std::sort(found.begin(), found.end(),
              [](const Orphan &a, const Orphan &b) { return a.modified > b.modified; });
    return found;
}

} // namespace seq
