/*
 * Decides which QSettings object the program works with. SettingsFile opens the given path, or an
 * INI file in a temporary folder when something other than a regular file is there.
 * programSettings() returns the object last passed to setProgramSettings(), else a default made on
 * first need. Both are held in function-local guarded pointers, so a destroyed object reads as
 * null.
 */
#include "files/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace seq {

namespace {

QPointer<QSettings> &givenSettings()
{
    static QPointer<QSettings> settings;
    return settings;
}

// Made on first use, and gone with the application.
QPointer<QSettings> &defaultSettings()
{
    static QPointer<QSettings> settings;
    return settings;
}

} // namespace

QString SettingsFile::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("servo-sequencer/servo-sequencer.conf"));
}

SettingsFile::SettingsFile(const QString &path)
{
    // Not opened at all unless it is a regular file: opening a FIFO for
    // reading waits for a writer that never comes.
    const QFileInfo info(path);
    // A missing path passes too, so a first start can create the file there.
    if (!info.exists() || info.isFile()) {
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    problem_ = QCoreApplication::translate(
                   "SettingsFile", "The settings file %1 is not a regular file, so it was not "
                                   "read. The program starts with its default settings, and "
                                   "changes to them last until it ends.")
                   .arg(QDir::toNativeSeparators(path));
    // Declared before settings_ in the class, so it is destroyed after it: the settings can still
    // write their file while the folder exists.
    standIn_ = std::make_unique<QTemporaryDir>();
    settings_ = std::make_unique<QSettings>(
        standIn_->filePath(QStringLiteral("servo-sequencer.conf")), QSettings::IniFormat);
}

// Defined here, where QTemporaryDir is complete; the header only forward-declares it.
SettingsFile::~SettingsFile() = default;

QSettings &programSettings()
{
    if (QSettings *given = givenSettings())
        return *given;
    QPointer<QSettings> &made = defaultSettings();
    if (!made)
        made = new QSettings(QCoreApplication::instance());
    return *made;
}

void setProgramSettings(QSettings *settings)
{
    givenSettings() = settings;
}

} // namespace seq
