#include "history/RecoveryKeeper.h"

#include "files/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace seq {

namespace {

const QString kCopySuffix = QStringLiteral(".dat");
const QString kLockSuffix = QStringLiteral(".lock");

std::unique_ptr<QLockFile> lockFor(const QString &base)
{
    auto lock = std::make_unique<QLockFile>(base + kLockSuffix);
    // Stale only when its owner is no longer running, however old it is.
    lock->setStaleLockTime(0);
    return lock;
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

    if (!QDir().mkpath(folder_)) {
        lastError_ = QStringLiteral("cannot create %1").arg(folder_);
        return;
    }
    const QString base = QDir(folder_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    copyPath_ = base + kCopySuffix;
    lock_ = lockFor(base);
    if (!lock_->tryLock(0))
        lastError_ = QStringLiteral("cannot lock %1").arg(base + kLockSuffix);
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

void RecoveryKeeper::workChanged()
{
    keepPastEnd_ = false;
    if (isActive() && !timer_.isActive())
        timer_.start();
}

bool RecoveryKeeper::writeNow()
{
    timer_.stop();
    if (!isActive())
        return false;
    const std::optional<QByteArray> bytes = content_();
    if (!bytes) {
        lastError_ = QStringLiteral("the work cannot be written as a buffer file");
        return false;
    }
    QSaveFile file(copyPath_);
    lastError_ = files::saveFileBytes(file, *bytes);
    return lastError_.isEmpty();
}

void RecoveryKeeper::keepPastEnd()
{
    keepPastEnd_ = writeNow();
}

void RecoveryKeeper::discard()
{
    keepPastEnd_ = false;
    timer_.stop();
    if (isActive())
        QFile::remove(copyPath_);
}

void RecoveryKeeper::Orphan::remove()
{
    QFile::remove(path);
    if (lock)
        lock->unlock();
    lock.reset();
}

std::vector<RecoveryKeeper::Orphan> RecoveryKeeper::orphans(const QString &folder)
{
    std::vector<Orphan> found;
    const QDir dir(folder);
    const QFileInfoList locks =
        dir.entryInfoList({QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden);
    const QFileInfoList copies =
        dir.entryInfoList({QStringLiteral("*") + kCopySuffix}, QDir::Files | QDir::Hidden);
    // Stale locks whose instance left no copy.
    for (const QFileInfo &info : locks) {
        const QString base = dir.filePath(info.completeBaseName());
        if (QFileInfo::exists(base + kCopySuffix))
            continue;
        std::unique_ptr<QLockFile> lock = lockFor(base);
        if (lock->tryLock(0))
            lock->unlock();
    }
    for (const QFileInfo &info : copies) {
        const QString base = dir.filePath(info.completeBaseName());
        std::unique_ptr<QLockFile> lock = lockFor(base);
        if (!lock->tryLock(0))
            continue; // its instance runs
        found.push_back({info.absoluteFilePath(), info.lastModified(), std::move(lock)});
    }
    std::sort(found.begin(), found.end(),
              [](const Orphan &a, const Orphan &b) { return a.modified > b.modified; });
    return found;
}

} // namespace seq
