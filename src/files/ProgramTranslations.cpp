/*
 * Installs two translators, the program's and Qt's, independently, so either can be missing. Each
 * base name goes with its folders to installFirst, which stops at the first folder that yields a
 * working translator.
 */
#include "files/ProgramTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace seq {

namespace {

const QString kProgramFile = QStringLiteral("servo-sequencer");
const QString kTranslationsFolder = QStringLiteral("servo-sequencer/translations");

// Loads the first of `folders` that has `name`_<locale>.qm into a translator
// owned by `app` and installs it.
bool installFirst(QCoreApplication &app, const QLocale &locale, const QString &name,
                  const QStringList &folders)
{
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        // load() also tries shorter locale names within one folder, so for de_AT a "_de" file in
        // an earlier folder wins over a "_de_AT" file in a later one.
        if (translator->load(locale, name, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        // Otherwise the failed translator would stay a child of `app` until that ends.
        delete translator;
    }
    return false;
}

} // namespace

QStringList translationFolders()
{
    QStringList folders;
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(kTranslationsFolder);
    // An installation under another prefix: <prefix>/bin/servo-sequencer.
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                           QStringLiteral("/../share/") + kTranslationsFolder);
    // For /usr/bin this is /usr/share/servo-sequencer/translations, often listed already; the
    // comparison is textual, so the ".." must be cleaned out first.
    if (!folders.contains(beside))
        folders << beside;
    return folders;
}

InstalledTranslations installTranslations(QCoreApplication &app, const QLocale &locale)
{
    InstalledTranslations installed;
    installed.program = installFirst(app, locale, kProgramFile, translationFolders());
    // Qt asks the translator installed last first, so this one comes before the program's.
    installed.qt = installFirst(app, locale, QStringLiteral("qtbase"),
                                {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return installed;
}

} // namespace seq
