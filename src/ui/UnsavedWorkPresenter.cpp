// Unsaved work: the file name and the modified mark in the title, the
// question before the program ends, where the file dialogs start, and the
// recovery copy (the work with its audio track).

#include "ui/UnsavedWorkPresenter.h"

#include "controllers/AudioTrackController.h"
#include "data/SequenceData.h"
#include "files/FileFormat.h"
#include "history/EditHistory.h"
#include "history/RecoveryCopy.h"
#include "history/RecoveryKeeper.h"
#include "ui/FileMenuPresenter.h"
#include "ui/Form1.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSessionManager>

namespace seq {

// Only the last part of the path is shown: "/work/walk.dat" gives "walk.dat[*] - " and then the
// program's title. Qt replaces "[*]" with the modified mark while the window is flagged as
// modified and hides it otherwise.
QString windowTitleText(const QString &filePath)
{
    const QString name =
        filePath.isEmpty() ? Form1::tr("Untitled") : QFileInfo(filePath).fileName();
    // Both values go into one arg() call, so a "%2" inside a file name is kept as text and not
    // taken for the second placeholder.
    return QStringLiteral("%1[*] - %2").arg(name, windowTitleText());
}

UnsavedWorkPresenter::UnsavedWorkPresenter(Form1 &window, Declaration &declaration,
                                           StepListModel &steps, EditHistory &history,
                                           FileMenuPresenter &files, AudioTrackController &audio,
                                           Messenger *&messenger)
    : form_(window)
    , decl_(declaration)
    , steps_(steps)
    , history_(history)
    , files_(files)
    , audio_(audio)
    , messenger_(messenger)
{
    showFileInTitle(QString());

    // The presenter is not a QObject itself, so its member context_ stands in as the receiver. The
    // connections end when it is destroyed, and no lambda runs with a dangling this.
    QObject *context = &context_;
    const QUndoStack &stack = history_.stack();
    // The history keeps the recovery copy in step with the stack itself.
    QObject::connect(&stack, &QUndoStack::cleanChanged, context,
                     [this](bool clean) { form_.setWindowModified(!clean); });
    QObject::connect(&history_, &EditHistory::filePathChanged, context,
                     [this](const QString &path) { showFileInTitle(path); });

    // The end of the desktop session asks as "Quit" does, when it may.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, context,
                     [this](QSessionManager &manager) {
                         if (!history_.isUnsaved())
                             return;
                         // Without leave to interact no question can be shown. The recovery
                         // keeper, if there is one, is told instead, and the session's end is not
                         // held up.
                         if (!manager.allowsInteraction()) {
                             if (RecoveryKeeper *recovery = history_.recovery())
                                 recovery->keepPastEnd();
                             return;
                         }
                         const bool end = mayEnd();
                         // The leave to interact is given back once the question is answered, so
                         // that other programs may ask theirs. Only then is a refusal passed on,
                         // which cancels the end of the session.
                         manager.release();
                         if (!end)
                             manager.cancel();
                     });
}

void UnsavedWorkPresenter::showFileInTitle(const QString &path)
{
    // The title goes first because setWindowModified() needs the "[*]" placeholder in it. The mark
    // is set again here since a new path may come without a cleanChanged signal.
    form_.setWindowTitle(windowTitleText(path));
    form_.setWindowModified(history_.isUnsaved());
}

bool UnsavedWorkPresenter::mayEnd()
{
    // After Discard at undo index 7, further calls return true without asking while the index
    // stays 7; an edit that moves it to 8 brings the question back. The initial -1 matches no
    // index, as those start at 0.
    if (!history_.isUnsaved() || endAgreedAt_ == history_.stack().index())
        return true;
    // messenger_ is a reference to a pointer, read at each call, so a messenger set after
    // construction is the one that asks.
    const Answer answer =
        messenger_->ask(programTitle(),
                        Form1::tr("The sequences have unsaved changes. Save them before "
                                  "quitting?"),
                        {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    switch (answer) {
    case Answer::Save:
        files_.fileCommands().saveBuffer();
        return !history_.isUnsaved(); // a cancelled or failed save keeps the program
    case Answer::Discard:
        endAgreedAt_ = history_.stack().index();
        // There is no keeper until keepRecoveryCopies() has run, hence the check.
        if (RecoveryKeeper *recovery = history_.recovery())
            recovery->discard();
        return true;
    default:
        return false;
    }
}

// The keeper is set up before older copies are offered, because restoring one writes a new copy
// through it.
void UnsavedWorkPresenter::keepRecoveryCopies(const QString &folder)
{
    QObject *context = &context_;
    // The lambda gathers the state anew whenever the keeper calls it, so this presenter and the
    // objects it refers to must still exist then.
    RecoveryKeeper &recovery =
        history_.keepRecoveryCopies(folder, [this]() -> std::optional<QByteArray> {
            // The shown sequence as the list holds it, as a save writes it,
            // and the audio track as the show file keeps it.
            const SequenceStore store = steps_.storeWithShownSequence();
            // The file path travels with the data, so that restored work can be tied to its file
            // again.
            return recovery::writeCopy(*files::BufferData::from(decl_.config, store),
                                       history_.filePath(), audio_.pairing());
        });
    QObject::connect(
        &recovery, &RecoveryKeeper::writeFailed, context, [this, folder](const QString &reason) {
            form_.inform(
                programTitle(),
                Form1::tr(
                    "The copy of your unsaved work that would bring it back after a crash "
                    "cannot be written in %1: %2.\nThe program tries again every few seconds; "
                    "saving the work keeps it safe meanwhile.")
                    .arg(QDir::toNativeSeparators(folder), reason));
        });
    // An inactive keeper offers nothing; older copies stay where they are.
    if (recovery.isActive())
        restoreRecoveryCopies(folder);
}

void UnsavedWorkPresenter::restoreRecoveryCopies(const QString &folder)
{
    for (RecoveryKeeper::Orphan &orphan : RecoveryKeeper::orphans(folder)) {
        if (!orphan.claim())
            continue; // another instance offers it
        const QString when = QLocale().toString(orphan.modified, QLocale::ShortFormat);
        const Answer answer = messenger_->ask(
            programTitle(), Form1::tr("Unsaved work from %1 was found. Restore it?").arg(when),
            {Answer::Restore, Answer::Discard}, Answer::Restore);
        // An answer other than Restore removes this copy and moves on to the next.
        if (answer != Answer::Restore) {
            orphan.remove();
            continue;
        }
        QString reason;
        const std::optional<files::FileBytes> bytes = files::readFileBytes(orphan.path, reason);
        // A file too large, unreadable or not understood leaves read.copy empty, with the cause in
        // read.reason, so one branch below handles all three.
        recovery::ReadCopy read;
        if (bytes && bytes->cut)
            read.reason = Form1::tr("it is too large");
        else if (bytes)
            read = recovery::readCopy(bytes->bytes);
        else
            read.reason = reason;
        if (!read.copy) {
            // A copy that cannot be restored is put aside, not removed, and the user learns where.
            // The loop then offers the next one.
            const QString kept = orphan.keepAside();
            form_.inform(
                programTitle(),
                Form1::tr("The recovery copy of the unsaved work from %1 cannot be restored: %2.\n"
                          "The copy is kept in %3.")
                    .arg(when, read.reason, QDir::toNativeSeparators(kept)));
            continue;
        }
        files_.fileCommands().restoreBuffer(*read.copy->data, read.copy->workFile);
        audio_.usePairing(read.copy->sound);
        // Our own copy holds the work before the old one goes.
        history_.recovery()->writeNow();
        orphan.remove();
        return; // any others wait for the next start
    }
}

} // namespace seq
