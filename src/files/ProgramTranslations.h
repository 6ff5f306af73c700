#pragma once

// The translations of the program's texts and of Qt's own (the standard
// dialogs' buttons), loaded for a locale when a program starts. Every text the
// user reads goes through tr() or QCoreApplication::translate(), so a
// translation file is all a new language needs.
//
// The program's file for the locale is servo-sequencer_<locale>.qm, looked
// for in the program's translations folder under the user's and the system's
// data folders (…/share/servo-sequencer/translations, the per-user one first)
// and in the installation beside the executable; Qt's is qtbase_<locale>.qm in
// Qt's own translations folder. A file that is missing is no error: the texts
// then stay as written.

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace seq {

// The folders searched for the program's translation files, first match wins.
QStringList translationFolders();

// Which translations were found and installed.
struct InstalledTranslations {
    bool program = false; // servo-sequencer_<locale>.qm
    bool qt = false;      // qtbase_<locale>.qm
};

// Installs into `app` the program's and Qt's translators for `locale` that
// exist; they live as long as `app`.
InstalledTranslations installTranslations(QCoreApplication &app,
                                          const QLocale &locale = QLocale::system());

} // namespace seq
