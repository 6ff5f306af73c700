/*
 * Moves the work and the configuration between memory and disk, with a dialog, questions and
 * messages along the way. A buffer save first brings the store up to date, then settles the path
 * and every question before anything is written. A load passes through the shared templates load
 * and readChecked, which hand back a staged copy that the calling command then applies. The
 * dialog's settings are shared state: a command fills them in and reads the chosen path back from
 * the same object. Known stamps, current files and remembered locations are updated only after a
 * read or write has succeeded.
 */
#include "files/FileCommands.h"

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "files/FilesView.h"
#include "files/FileTexts.h"
#include "files/ShowFile.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace seq {

namespace {

// Counters of the offered file names advance before each save dialog and
// stay at the largest 16-bit value once they reach it.
void advance(std::int16_t &counter)
{
    // Tested before the increment because 32767 + 1 would not fit and the counter would turn
    // negative: 32766 becomes 32767, and 32767 stays.
    if (counter < std::numeric_limits<std::int16_t>::max())
        ++counter;
}

} // namespace

// Messenger and dialog are kept as pointers because useSeams exchanges them later; the other
// collaborators stay the same for the object's life. None is owned, so all must outlive this
// object.
FileCommands::FileCommands(SequenceStore &store, Configuration &config, FileCounters &counters,
                           StepListModel &list, FilesView &view, Messenger &messenger,
                           FileDialog &dialog, WorkChanges &changes, FileLocations *locations)
    : store_(store)
    , config_(config)
    , counters_(counters)
    , list_(list)
    , view_(view)
    , messenger_(&messenger)
    , dialog_(&dialog)
    , changes_(changes)
    , locations_(locations)
{
}

QString FileCommands::bufferFilter()
{
    return QCoreApplication::translate(
        "FileCommands", "Data Files (*.dat)|*.dat|Text Files(*.txt)|*.txt|All Files (*.*)|*.*");
}

QString FileCommands::saveConfigFilter()
{
    return QCoreApplication::translate("FileCommands", "Configuration Files (*.cfg)|*.cfg");
}

QString FileCommands::loadConfigFilter()
{
    return QCoreApplication::translate("FileCommands", "Data Files (*.cfg) |*.cfg");
}

FileOutcome FileCommands::saveBuffer()
{
    // A cancelled dialog uses up its number too: with the counter at 4 this save works with 5 and
    // the next one with 6, whatever the user answers here.
    advance(counters_.SaveBufferCounter);
    // The file holds the sequence being edited as the list shows it now.
    list_.clearBreakPoints();
    // Must come before writeBuffer, which builds the file from the store and not from the list. It
    // also runs before the dialog, so the store holds the shown steps even when the user cancels.
    view_.showOffsetReport(list_.storeShownSequence());

    // A reference into the dialog, not a copy: after showSave, s.fileName holds the user's answer.
    FileDialogSettings &s = dialog_->settings();
    s.cancelError = true;
    s.filter = bufferFilter();
    s.filterIndex = 1;
    s.defaultExt = QStringLiteral("dat");
    const QString usualName = filetext::sequencesFileName(counters_.SaveBufferCounter);
    // The work's own file comes first. Without one, a file remembered since the start may belong
    // to other work, so only its folder is used: folder /a and usual name b.dat give /a/b.dat.
    s.fileName = changes_.workFile();
    if (s.fileName.isEmpty())
        s.fileName = locations_ && locations_->rememberedSinceStart(FileLocations::Kind::Buffer)
                         ? QDir(locations_->lastFolder()).filePath(usualName)
                         : offeredForSave(FileLocations::Kind::Buffer, usualName);
    const SaveChoice choice = chooseSaveFile(current_ ? current_->buffer : QString());
    if (choice == SaveChoice::Cancelled)
        return {FileOutcome::Kind::Cancelled, FileOutcome::Subject::Data};
    // Passing on the agreement keeps mayOverwrite from asking a second time about a file the user
    // has just agreed to replace.
    return writeBuffer(s.fileName, choice == SaveChoice::ReplaceAgreed);
}

bool FileCommands::saveBufferTo(const QString &path)
{
    // No dialog has asked anything here, so writeBuffer is told that no replacement was agreed,
    // and mayOverwrite may still put its question.
    list_.clearBreakPoints();
    view_.showOffsetReport(list_.storeShownSequence());
    return writeBuffer(path, false).succeeded();
}

FileOutcome FileCommands::writeBuffer(const QString &path, bool replaceAgreed)
{
    const FileOutcome cancelled{FileOutcome::Kind::Cancelled, FileOutcome::Subject::Data};
    const auto notSaved = [this](const QString &reason) {
        return tell({FileOutcome::Kind::NotSaved, FileOutcome::Subject::Data, reason});
    };
    QString problem;
    // The bytes are made before any question is asked, so data the writer refuses is reported
    // without troubling the user about overwriting.
    const std::optional<QByteArray> bytes =
        files::writeBufferFile(*files::BufferData::from(config_, store_), &problem);
    if (!bytes)
        return notSaved(problem);
    if (!replaceAgreed && !mayOverwrite(path))
        return cancelled;

    // The companion is settled before the first write, so a refusal or a "No" leaves both files
    // untouched.
    std::optional<CompanionSave> companion;
    if (companion_) {
        companion = companion_->toSaveWith(path);
        if (!companion->refusal.isEmpty())
            return notSaved(companion->refusal);
        // Having no bytes means the companion file is to be removed; the flag passed to the
        // question tells that case from a replacement. Any answer but "Yes" cancels the whole
        // save.
        if (!companion->unread.isEmpty() &&
            messenger_->ask(
                filetext::saveTitle(),
                filetext::replaceUnreadQuestion(companion->unread, !companion->part.bytes),
                {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
            return cancelled;
    }
    const files::PairSaveResult saved =
        files::savePair({path, bytes, saveFileMaker_},
                        companion ? std::optional(companion->part) : std::nullopt, saveSteps_);
    // A save stopped between its steps ends like a killed one: no message, and none of the records
    // below are updated.
    if (saved.stopped)
        return {FileOutcome::Kind::NotSaved, FileOutcome::Subject::Data};
    // A companion failure is prefixed with its own text: failure "A" and reason "B" are told as
    // "A: B". A buffer file failure gives the bare reason.
    if (!saved.ok())
        return notSaved(saved.failed == files::PairSaveResult::Part::Companion
                            ? QStringLiteral("%1: %2").arg(companion->failure, saved.reason)
                            : saved.reason);
    if (locations_)
        locations_->remember(FileLocations::Kind::Buffer, path);
    rememberCurrent(FileLocations::Kind::Buffer, path);
    // The stamp is taken after the write. With the older stamp still in the table, the next save
    // would take this one for someone else's change.
    knowBufferFile(path);
    changes_.workInFile(path);
    return tell({FileOutcome::Kind::Saved, FileOutcome::Subject::Data});
}

bool FileCommands::mayOverwrite(const QString &path)
{
    // Keyed by absolute path, so a relative and an absolute spelling of one path find the same
    // stamp.
    const auto known = known_.constFind(QFileInfo(path).absoluteFilePath());
    if (known == known_.constEnd())
        return true;
    const files::FileStamp now = files::stampOf(path);
    // A file that has since been deleted holds nothing to lose, so it is written without a
    // question.
    if (!now.exists || now == *known)
        return true;
    return messenger_->ask(
               filetext::saveTitle(), filetext::changedSinceQuestion(QFileInfo(path).fileName()),
               {Answer::Overwrite, Answer::Cancel}, Answer::Cancel) == Answer::Overwrite;
}

void FileCommands::knowBufferFile(const QString &path)
{
    known_.insert(QFileInfo(path).absoluteFilePath(), files::stampOf(path));
}

FileCommands::SaveChoice FileCommands::chooseSaveFile(const QString &current)
{
    for (;;) {
        if (!dialog_->showSave())
            return SaveChoice::Cancelled;
        // A given path is the user's own word; asked again it would give the same.
        if (dialog_->isGiven())
            return SaveChoice::Chosen;
        const QFileInfo chosen(dialog_->settings().fileName);
        // QFileInfo compares locations rather than text, so another spelling of the current file
        // still counts as current. With no current file, each existing one leads to the question.
        if (!chosen.exists() || (!current.isEmpty() && chosen == QFileInfo(current)))
            return SaveChoice::Chosen;
        const Answer answer =
            messenger_->ask(filetext::saveTitle(), filetext::replaceQuestion(chosen.fileName()),
                            {Answer::Yes, Answer::No}, Answer::No);
        if (answer == Answer::Yes)
            return SaveChoice::ReplaceAgreed;
    }
}

void FileCommands::rememberCurrent(FileLocations::Kind kind, const QString &path)
{
    if (current_)
        (kind == FileLocations::Kind::Buffer ? current_->buffer : current_->configuration) = path;
}

template <typename Data>
std::unique_ptr<Data> FileCommands::load(const QString &filter, std::optional<int> filterIndex,
                                         FileLocations::Kind kind, FileOutcome &outcome,
                                         files::ReadResult<Data> (*read)(QByteArrayView bytes))
{
    // Set first, so that leaving the dialog without a choice can simply return.
    outcome.kind = FileOutcome::Kind::Cancelled;
    FileDialogSettings &s = dialog_->settings();
    s.cancelError = true;
    s.filter = filter;
    // A configuration load gives no index, and the settings then keep the one they already hold.
    if (filterIndex)
        s.filterIndex = *filterIndex;
    s.fileName = locations_ ? locations_->offeredForOpen(kind) : QString();
    s.flags = 4;
    if (!dialog_->showOpen())
        return nullptr;
    // Has to run before the file is read, since it may still change what is on disk. Configuration
    // files are not saved in pairs and skip it.
    if (kind == FileLocations::Kind::Buffer)
        files::finishCutSave(s.fileName, files::showFilePath(s.fileName));

    // Everything below waits for a good read, so a file that was refused is never remembered or
    // made current.
    std::unique_ptr<Data> data = readChecked(s.fileName, outcome, read);
    if (!data)
        return nullptr;
    if (locations_)
        locations_->remember(kind, s.fileName);
    rememberCurrent(kind, s.fileName);
    return data;
}

template <typename Data>
std::unique_ptr<Data>
FileCommands::readChecked(const QString &path, FileOutcome &outcome,
                          files::ReadResult<Data> (*read)(QByteArrayView bytes))
{
    QString reason;
    const std::optional<files::FileBytes> file = files::readFileBytes(path, reason);
    if (!file) {
        lastFailure_ = {files::Fault::CannotOpen, 0, reason};
        outcome.kind = FileOutcome::Kind::NotLoaded;
        outcome.reason = reason;
        outcome.failure = lastFailure_;
        tell(outcome);
        return nullptr;
    }
    files::ReadResult<Data> result = read(file->bytes);
    // Size alone does not refuse a file: one of 20 MiB loads if the lines within the first 16 MiB
    // parse. Only when parsing fails is the cut given as the reason, in place of the reader's own
    // failure.
    if (!result.ok()) {
        lastFailure_ = result.failure;
        if (file->cut)
            lastFailure_ = {files::Fault::TooLarge, 0,
                            filetext::fileTooLarge(files::kMaxFileBytes)};
        outcome.kind = FileOutcome::Kind::FormatError;
        outcome.failure = lastFailure_;
        tell(outcome);
        return nullptr;
    }
    // Success is not told here, because the caller still has to apply the data. A cancelled dialog
    // never gets this far, so lastFailure_ then keeps its earlier value.
    lastFailure_ = {};
    outcome.kind = FileOutcome::Kind::Loaded;
    return std::move(result.data);
}

FileOutcome FileCommands::loadBuffer()
{
    FileOutcome outcome{FileOutcome::Kind::Cancelled, FileOutcome::Subject::Data};
    const std::unique_ptr<files::BufferData> data =
        load(bufferFilter(), 1, FileLocations::Kind::Buffer, outcome, &files::readBufferFile);
    if (!data)
        return outcome;

    // The file is good: the old work gives way to it.
    knowBufferFile(dialog_->settings().fileName);
    applyBuffer(*data, QCoreApplication::translate("FileCommands", "Load Buffer"),
                dialog_->settings().fileName);
    // restoreBuffer leaves this call out, which is why restored work counts as unsaved while
    // loaded work does not.
    changes_.workInFile(dialog_->settings().fileName);
    if (companion_)
        companion_->bufferLoaded(dialog_->settings().fileName);
    return tell(outcome);
}

void FileCommands::restoreBuffer(const files::BufferData &data, const QString &workFile)
{
    applyBuffer(data, QCoreApplication::translate("FileCommands", "Restore"), workFile);
}

void FileCommands::applyBuffer(const files::BufferData &data, const QString &what,
                               const QString &workFile)
{
    // Lives to the end of the function, so clearing, filling and redrawing all belong to one
    // change.
    const ChangeScope change(changes_, what);
    changes_.workFromFile(workFile);
    list_.clearAll();
    view_.showClearAll();
    data.applyTo(config_, store_);
    // Set before the list is reloaded and the caption is built, so that the window starts at
    // sequence 0 and not at the old work's number.
    store_.CurrentSequence = 0;
    view_.showOffsetReport(OffsetCalc(store_));
    list_.reloadShownSequence();
    view_.setSequenceCaption(sequenceLabelText(store_.CurrentSequence));
    view_.ConfigRefresh();
}

FileOutcome FileCommands::saveConfig()
{
    advance(counters_.SaveConfigCounter);

    FileDialogSettings &s = dialog_->settings();
    s.cancelError = true;
    s.filter = saveConfigFilter();
    s.defaultExt = QStringLiteral("cfg");
    s.fileName = offeredForSave(FileLocations::Kind::Configuration,
                                filetext::configurationFileName(counters_.SaveConfigCounter));
    // Both other answers are treated alike, since no stamps are kept for configuration files.
    if (chooseSaveFile(current_ ? current_->configuration : QString()) == SaveChoice::Cancelled)
        return {FileOutcome::Kind::Cancelled, FileOutcome::Subject::Configuration};

    QString problem;
    const FileOutcome written =
        write(s.fileName, files::writeConfigFile(files::ConfigData::from(config_), &problem),
              problem, FileOutcome::Subject::Configuration, FileLocations::Kind::Configuration);
    // write has already told a failure; telling it again would show the user two messages.
    return written.succeeded() ? tell(written) : written;
}

FileOutcome FileCommands::loadConfig()
{
    FileOutcome outcome{FileOutcome::Kind::Cancelled, FileOutcome::Subject::Configuration};
    const std::unique_ptr<files::ConfigData> data =
        load(loadConfigFilter(), std::nullopt, FileLocations::Kind::Configuration, outcome,
             &files::readConfigFile);
    if (!data)
        return outcome;

    {
        // The inner block ends the change before the message appears, so the configuration is
        // complete while the user reads it.
        const ChangeScope change(changes_,
                                 QCoreApplication::translate("FileCommands", "Load Configuration"));
        data->applyTo(config_);
    }
    // The user closes the message before the window shows the new labels.
    tell(outcome);
    view_.ConfigRefresh();
    return outcome;
}

void FileCommands::setSaveFileMaker(SaveFileMaker maker)
{
    saveFileMaker_ = std::move(maker);
}

QString FileCommands::offeredForSave(FileLocations::Kind kind, const QString &defaultName) const
{
    return locations_ ? locations_->offeredForSave(kind, defaultName) : defaultName;
}

FileOutcome FileCommands::tell(const FileOutcome &outcome)
{
    // An outcome that neither failed nor succeeded is returned without a message.
    if (outcome.failed())
        messenger_->warn(filetext::title(outcome), filetext::message(outcome));
    else if (outcome.succeeded())
        messenger_->inform(filetext::title(outcome), filetext::message(outcome));
    return outcome;
}

FileOutcome FileCommands::write(const QString &path, const std::optional<QByteArray> &bytes,
                                const QString &problem, FileOutcome::Subject subject,
                                FileLocations::Kind kind)
{
    // Starts as the writer's complaint and is overwritten by the save's result, so the last line
    // reports either failure.
    QString reason = problem;
    if (bytes) {
        const std::unique_ptr<QSaveFile> file =
            saveFileMaker_ ? saveFileMaker_(path) : std::make_unique<QSaveFile>(path);
        reason = files::saveFileBytes(*file, *bytes);
        // An empty reason means the file was committed. Success is returned untold, and saveConfig
        // tells it.
        if (reason.isEmpty()) {
            if (locations_)
                locations_->remember(kind, path);
            rememberCurrent(kind, path);
            return {FileOutcome::Kind::Saved, subject};
        }
    }
    return tell({FileOutcome::Kind::NotSaved, subject, reason});
}

} // namespace seq
