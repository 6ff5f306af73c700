/*
 * Keeps the last file of each kind, the last folder and a recent list, and turns them into
 * starting points for the dialogs. The constructor loads the last paths once and remember writes
 * later changes through to the settings, while the recent list is read from there at each use.
 * Stored paths stay as they are when a folder disappears; the fallback to a surviving parent is
 * worked out when a path is offered.
 */
#include "files/FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace seq {

namespace {

const QString kBufferKey = QStringLiteral("files/lastBufferFile");
const QString kConfigurationKey = QStringLiteral("files/lastConfigurationFile");
const QString kFolderKey = QStringLiteral("files/lastFolder");
const QString kRecentKey = QStringLiteral("files/recentBufferFiles");

// `folder`, or its nearest parent that exists (a remembered folder may have
// gone since); empty when none does.
QString existingFolder(QString folder)
{
    // Climbs one level per turn: with only /a left, /a/b/c becomes /a/b, then /a. A root is its
    // own parent, so the test below ends the loop there.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

// `file` where its folder still exists; else its name in the nearest
// parent that does.
QString inExistingFolder(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = existingFolder(info.absolutePath());
    if (folder.isEmpty() || folder == info.absolutePath())
        return file;
    return QDir(folder).filePath(info.fileName());
}

} // namespace

FileLocations::FileLocations(QSettings *settings)
    : settings_(settings)
{
    // The settings are not owned and must outlive this object.
    if (!settings_)
        return;
    buffer_ = settings_->value(kBufferKey).toString();
    configuration_ = settings_->value(kConfigurationKey).toString();
    folder_ = settings_->value(kFolderKey).toString();
}

QStringList FileLocations::recentFiles() const
{
    // Read again each time: other windows of the program keep the list too.
    QStringList recent = settings_ ? settings_->value(kRecentKey).toStringList() : recent_;
    // Empty entries and repeats go before the cut to size, so they take none of the eight places.
    recent.removeAll(QString());
    recent.removeDuplicates();
    while (recent.size() > kRecentFiles)
        recent.removeLast();
    return recent;
}

void FileLocations::keepRecent(const QStringList &recent)
{
    recent_ = recent;
    if (settings_)
        settings_->setValue(kRecentKey, recent_);
}

QString FileLocations::lastFile(Kind kind) const
{
    return kind == Kind::Buffer ? buffer_ : configuration_;
}

QString FileLocations::lastFolder() const
{
    return existingFolder(folder_);
}

void FileLocations::remember(Kind kind, const QString &path)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    (kind == Kind::Buffer ? buffer_ : configuration_) = file;
    (kind == Kind::Buffer ? bufferSinceStart_ : configurationSinceStart_) = true;
    folder_ = info.absolutePath();
    if (kind == Kind::Buffer) {
        QStringList recent = recentFiles();
        // Taking the file out first moves a known one to the front instead of listing it twice.
        // With eight others held, the ninth, the oldest, is cut off.
        recent.removeAll(file);
        recent.prepend(file);
        keepRecent(recent.mid(0, kRecentFiles));
    }
    if (!settings_)
        return;
    settings_->setValue(kind == Kind::Buffer ? kBufferKey : kConfigurationKey, file);
    settings_->setValue(kFolderKey, folder_);
}

void FileLocations::forgetRecent(const QString &path)
{
    // The match is on the exact text, so `path` must be spelled as remember stored it.
    QStringList recent = recentFiles();
    if (recent.removeAll(path) > 0)
        keepRecent(recent);
}

QString FileLocations::offeredForSave(Kind kind, const QString &defaultName) const
{
    if (!lastFile(kind).isEmpty())
        return inExistingFolder(lastFile(kind));
    const QString folder = lastFolder();
    return folder.isEmpty() ? defaultName : QDir(folder).filePath(defaultName);
}

QString FileLocations::offeredForOpen(Kind kind) const
{
    // The dialog starts in a folder given with a slash at its end.
    if (!lastFile(kind).isEmpty()) {
        // A changed path means the folder is gone, so only the folder is offered: /a/b/x with /a/b
        // missing gives /a/x, then "/a/".
        const QString file = inExistingFolder(lastFile(kind));
        return file == lastFile(kind) ? file : QFileInfo(file).absolutePath() + QLatin1Char('/');
    }
    const QString folder = lastFolder();
    return folder.isEmpty() ? QString() : QDir(folder).path() + QLatin1Char('/');
}

} // namespace seq
