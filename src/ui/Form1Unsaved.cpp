// Unsaved work: the file name and the modified mark in the title, the
// question before the program ends, where the file dialogs start, and the
// recovery copy (the work with its audio track).

#include "ui/Form1.h"

#include "data/SequenceData.h"
#include "files/FileFormat.h"
#include "history/RecoveryCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSessionManager>

namespace seq {

QString windowTitleText(const QString &filePath)
{
    const QString name =
        filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(filePath).fileName();
    return QStringLiteral("%1[*] - %2").arg(name, windowTitleText());
}

void Form1::setupUnsaved()
{
    fileLocations = std::make_unique<FileLocations>();
    showFileInTitle(QString());

    const QUndoStack &stack = history->stack();
    // The history keeps the recovery copy in step with the stack itself.
    connect(&stack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
    connect(history, &EditHistory::filePathChanged, this, &Form1::showFileInTitle);

    // The end of the desktop session asks as "Quit" does, when it may.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!history->isUnsaved())
            return;
        if (!manager.allowsInteraction()) {
            if (RecoveryKeeper *recovery = history->recovery())
                recovery->keepPastEnd();
            return;
        }
        const bool end = mayEnd();
        manager.release();
        if (!end)
            manager.cancel();
    });
}

void Form1::showFileInTitle(const QString &path)
{
    setWindowTitle(windowTitleText(path));
    setWindowModified(history->isUnsaved());
}

bool Form1::mayEnd()
{
    if (!history->isUnsaved() || endAgreedAt == history->stack().index())
        return true;
    const Answer answer =
        messenger_->ask(programTitle(),
                        QStringLiteral("The sequences have unsaved changes. Save them before "
                                       "quitting?"),
                        {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    switch (answer) {
    case Answer::Save:
        fileCommands().saveBuffer();
        return !history->isUnsaved(); // a cancelled or failed save keeps the program
    case Answer::Discard:
        endAgreedAt = history->stack().index();
        if (RecoveryKeeper *recovery = history->recovery())
            recovery->discard();
        return true;
    default:
        return false;
    }
}

void Form1::rememberFileLocations(QSettings *settings)
{
    fileLocations = std::make_unique<FileLocations>(settings);
}

void Form1::openFile(const QString &path)
{
    // Work restored at the start is not given up unasked: the question names
    // the file it would be given up for.
    loadGivenFile(path, path.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive),
                  tr("The sequences have unsaved changes. Save them before opening %1?")
                      .arg(QFileInfo(path).fileName()));
}

void Form1::keepRecoveryCopies(const QString &folder)
{
    RecoveryKeeper &recovery =
        history->keepRecoveryCopies(folder, [this]() -> std::optional<QByteArray> {
            // The shown sequence as the list holds it, as a save writes it,
            // and the audio track as the show file keeps it.
            const SequenceStore store = steps().storeWithShownSequence();
            return recovery::writeCopy(*files::BufferData::from(decl_.config, store),
                                       history->filePath(), audioTrackController->pairing());
        });
    connect(&recovery, &RecoveryKeeper::writeFailed, this, [this, folder](const QString &reason) {
        inform(programTitle(),
               tr("The copy of your unsaved work that would bring it back after a crash "
                  "cannot be written in %1: %2.\nThe program tries again every few seconds; "
                  "saving the work keeps it safe meanwhile.")
                   .arg(QDir::toNativeSeparators(folder), reason));
    });
    if (recovery.isActive())
        restoreRecoveryCopies(folder);
}

void Form1::restoreRecoveryCopies(const QString &folder)
{
    for (RecoveryKeeper::Orphan &orphan : RecoveryKeeper::orphans(folder)) {
        if (!orphan.claim())
            continue; // another instance offers it
        const QString when = QLocale().toString(orphan.modified, QLocale::ShortFormat);
        const Answer answer = messenger_->ask(
            programTitle(), QStringLiteral("Unsaved work from %1 was found. Restore it?").arg(when),
            {Answer::Restore, Answer::Discard}, Answer::Restore);
        if (answer != Answer::Restore) {
            orphan.remove();
            continue;
        }
        QString reason;
        const std::optional<files::FileBytes> bytes = files::readFileBytes(orphan.path, reason);
        recovery::ReadCopy read;
        if (bytes && bytes->cut)
            read.reason = tr("it is too large");
        else if (bytes)
            read = recovery::readCopy(bytes->bytes);
        else
            read.reason = reason;
        if (!read.copy) {
            const QString kept = orphan.keepAside();
            inform(programTitle(),
                   tr("The recovery copy of the unsaved work from %1 cannot be restored: %2.\n"
                      "The copy is kept in %3.")
                       .arg(when, read.reason, QDir::toNativeSeparators(kept)));
            continue;
        }
        fileCommands().restoreBuffer(*read.copy->data, read.copy->workFile);
        audioTrackController->usePairing(read.copy->sound);
        // Our own copy holds the work before the old one goes.
        history->recovery()->writeNow();
        orphan.remove();
        return; // any others wait for the next start
    }
}

} // namespace seq
