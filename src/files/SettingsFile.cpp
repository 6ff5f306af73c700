#include "files/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace seq {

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
    if (!info.exists()) {
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile()) {
        useStandIn(tr("The settings file %1 is not a regular file, so it was not read. The "
                      "program starts with its default settings, and changes to them last "
                      "until it ends.")
                       .arg(shown));
        return;
    }
    // Settings are small; anything far larger is not read at all (a sparse
    // file of gigabytes would take the start's time and memory).
    if (info.size() > kMaxBytes) {
        const QLocale locale;
        useStandIn(
            tr("The settings file %1 is %2, larger than settings ever are (at most %3), "
               "so it was not read. The program keeps the file as it is, starts with its "
               "default settings, and changes to them last until it ends.")
                .arg(shown,
                     locale.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat),
                     locale.formattedDataSize(kMaxBytes, 0, QLocale::DataSizeTraditionalFormat)));
        return;
    }
    // QSettings takes a file it cannot open for empty, and would write over it.
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly)) {
        useStandIn(tr("The settings file %1 cannot be read (%2). The program keeps the file as "
                      "it is, starts with its default settings, and changes to them last until "
                      "it ends.")
                       .arg(shown, readable.errorString()));
        return;
    }
    readable.close();
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Each section is parsed when first asked for: all of them now, so that
    // status() knows of any that is damaged.
    const QStringList keys = settings->allKeys();
    if (settings->status() == QSettings::NoError) {
        settings_ = std::move(settings);
        return;
    }
    // What QSettings could not read it would drop at its next write.
    useStandIn(tr("The settings file %1 is damaged: not all of it could be read. The program "
                  "keeps the file as it is, starts with the settings it could read, and changes "
                  "to them last until it ends.")
                   .arg(shown));
    for (const QString &key : keys)
        settings_->setValue(key, settings->value(key));
}

void SettingsFile::useStandIn(const QString &problem)
{
    problem_ = problem;
    standIn_ = std::make_unique<QTemporaryDir>();
    settings_ = std::make_unique<QSettings>(
        standIn_->filePath(QStringLiteral("servo-sequencer.conf")), QSettings::IniFormat);
}

QString SettingsFile::tr(const char *text)
{
    return QCoreApplication::translate("SettingsFile", text);
}

// Defined here, where QTemporaryDir is complete; the header only forward-declares it.
SettingsFile::~SettingsFile() = default;

} // namespace seq
