#pragma once

// Texts that saving and loading files show the user, the message of each
// outcome, and the names the save dialogs offer.

#include "files/FileOutcome.h"

#include <QCoreApplication>
#include <QString>

namespace seq::filetext {

// Titles of the message boxes.
inline QString saveTitle()
{
    return QCoreApplication::translate("FileTexts", "Save");
}
inline QString loadTitle()
{
    return QCoreApplication::translate("FileTexts", "Load");
}

inline QString dataSaved()
{
    return QCoreApplication::translate("FileTexts", "Data Saved!");
}
inline QString dataNotSaved()
{
    return QCoreApplication::translate("FileTexts", "Data Not Saved!");
}
inline QString dataLoaded()
{
    return QCoreApplication::translate("FileTexts", "Data Loaded!");
}
inline QString configurationSaved()
{
    return QCoreApplication::translate("FileTexts", "Configuration Saved!");
}
inline QString configurationNotSaved()
{
    return QCoreApplication::translate("FileTexts", "Configuration Not Saved!");
}
inline QString configurationLoaded()
{
    return QCoreApplication::translate("FileTexts", "Configuration Loaded!");
}

// What a load is of, in "<what> Not Loaded!".
inline QString data()
{
    return QCoreApplication::translate("FileTexts", "Data");
}
inline QString configuration()
{
    return QCoreApplication::translate("FileTexts", "Configuration");
}
inline QString notLoaded(const QString &what)
{
    return QCoreApplication::translate("FileTexts", "%1 Not Loaded!").arg(what);
}
// A file that opened but does not hold what it should.
inline QString formatError(const QString &notLoaded)
{
    return QCoreApplication::translate("FileTexts", "Format Error! %1").arg(notLoaded);
}
// The reason kept for a file cut at the largest size read.
inline QString fileTooLarge(qint64 maxBytes)
{
    return QCoreApplication::translate("FileTexts", "file larger than %1 bytes").arg(maxBytes);
}

// Asked before a save replaces an existing file other than the current one.
inline QString replaceQuestion(const QString &fileName)
{
    return QCoreApplication::translate("FileTexts", "%1 already exists. Replace it?").arg(fileName);
}

// Asked before a save replaces (or, `removes`, removes) the file that goes
// with a buffer file when it could not be read, `why` saying so.
inline QString replaceUnreadQuestion(const QString &why, bool removes)
{
    return why + QLatin1Char('\n') +
           (removes ? QCoreApplication::translate(
                          "FileTexts", "The work has no audio track, so saving removes that file. "
                                       "Remove it?")
                    : QCoreApplication::translate(
                          "FileTexts", "Saving replaces that file with the work's audio track. "
                                       "Replace it?"));
}

// Asked before a save replaces a buffer file that was written by someone
// else since this program loaded or saved it.
inline QString changedSinceQuestion(const QString &fileName)
{
    return QCoreApplication::translate(
               "FileTexts", "%1 has changed since it was loaded or saved here: another window or "
                            "program has written it. Overwrite it with this work, or cancel the "
                            "save?")
        .arg(fileName);
}

// Names the save dialogs offer, numbered by the save counters.
inline QString sequencesFileName(int counter)
{
    return QCoreApplication::translate("FileTexts", "Sequences %1").arg(counter);
}
inline QString configurationFileName(int counter)
{
    return QCoreApplication::translate("FileTexts", "Configuration %1").arg(counter);
}

// The title of the message that tells `outcome`: "Save" or "Load".
inline QString title(const FileOutcome &outcome)
{
    using Kind = FileOutcome::Kind;
    return outcome.kind == Kind::Saved || outcome.kind == Kind::NotSaved ? saveTitle()
                                                                         : loadTitle();
}

// The message that tells `outcome` (empty for a cancelled command).
inline QString message(const FileOutcome &outcome)
{
    using Kind = FileOutcome::Kind;
    const bool isData = outcome.subject == FileOutcome::Subject::Data;
    switch (outcome.kind) {
    case Kind::Saved:
        return isData ? dataSaved() : configurationSaved();
    case Kind::Loaded:
        return isData ? dataLoaded() : configurationLoaded();
    case Kind::NotSaved:
        return (isData ? dataNotSaved() : configurationNotSaved()) + QLatin1Char('\n') +
               outcome.reason;
    case Kind::NotLoaded:
        return notLoaded(isData ? data() : configuration()) + QLatin1Char('\n') + outcome.reason;
    case Kind::FormatError:
        return formatError(notLoaded(isData ? data() : configuration()));
    case Kind::Cancelled:
        break;
    }
    return QString();
}

} // namespace seq::filetext
