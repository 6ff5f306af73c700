#pragma once

// The four file commands of the main window: Save Buffer, Load Buffer, Save
// Configuration and Load Configuration.
//
// Loads read the whole file into a staged copy first; the program's state is
// replaced only when the file was read completely and passed every check, so
// a cancelled or failed load changes nothing. A file that cannot be read at
// all is reported with the reason; "Format Error!" is for content that does
// not parse. Saves go through QSaveFile, so the previous file stays whole
// unless the new one was written completely. A buffer file and what goes
// with it (BufferCompanion) are saved as one (files/PairSave.h): when either
// cannot be written, neither changes and the work stays unsaved; a buffer
// load first finishes or clears a save of the pair that was cut short.
//
// Save Buffer offers the file the work belongs to (WorkChanges::workFile).
// For work of no file, and for the other dialogs, with FileLocations the
// dialogs offer the file saved or loaded last (or the usual name in the
// folder used last); without, the usual name alone. Work of no file that an
// undo brought back past a load is not offered the file of other work: it
// gets the usual name. A buffer file saved or loaded is announced to the
// work changes (workFromFile, workInFile).
//
// A save dialog's answer that names an existing file other than the current
// one (CurrentFiles) asks before the file is replaced; "No" shows the dialog
// again. A dialog that answers with a given path (FileDialog::isGiven, the
// command line's argument) is not asked again: its path replaces the file.
// A buffer file this object loaded or saved that someone else has written
// since (its stamp, files/FileStamp.h, differs) is replaced only when the
// user answers "Overwrite". Failures are told with the warning icon
// (Messenger::warn).
//
// Each command returns how it ended (FileOutcome) and tells it through the
// messenger in the words of filetext::message.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "files/FileAccess.h"
#include "files/FileFormat.h"
#include "files/FileLocations.h"
#include "files/FileOutcome.h"
#include "files/FileStamp.h"
#include "files/PairSave.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

namespace seq {

class FileDialog;
class FilesView;

// The file that goes with a buffer file in one save.
struct CompanionSave {
    files::PairPart part; // where it goes and what it holds (nothing: it is to go)
    // Why it cannot be saved (a sentence for the user): the save fails.
    QString refusal;
    // Why the file there now is not one the program can read (empty: none
    // is there, or it reads): it is replaced or removed only when the user
    // answers "Yes".
    QString unread;
    // Starts the message of a failure, followed by ": " and the reason.
    QString failure;
};

// What goes along with a buffer file (the audio track's show file): says
// what to save with each buffer file, and hears each one loaded.
class BufferCompanion {
public:
    virtual ~BufferCompanion() = default;
    // What to save along with the buffer file about to be saved at `path`.
    virtual CompanionSave toSaveWith(const QString &path) = 0;
    // The buffer file at `path` was loaded (and the work replaced by it).
    virtual void bufferLoaded(const QString &path) = 0;
};
class Messenger;
class StepListModel;

// The files the work is in now: the buffer file it was saved to or loaded
// from last, and the configuration file saved or loaded last (empty: none).
// The commands keep them up to date; saving over one of them asks nothing.
struct CurrentFiles {
    QString buffer;
    QString configuration;
};

class FileCommands {
public:
    FileCommands(SequenceStore &store, Configuration &config, FileCounters &counters,
                 StepListModel &list, FilesView &view, Messenger &messenger, FileDialog &dialog,
                 WorkChanges &changes = noWorkChanges(), FileLocations *locations = nullptr);
    FileCommands(const FileCommands &) = delete;
    FileCommands &operator=(const FileCommands &) = delete;

    FileOutcome saveBuffer();
    // Writes the work to the buffer file at `path` as "Save Buffer" does,
    // without the dialog. Returns whether it was written.
    bool saveBufferTo(const QString &path);
    FileOutcome loadBuffer();
    FileOutcome saveConfig();
    FileOutcome loadConfig();
    // Replaces the work with `data` as "Load Buffer" does, as the undo step
    // "Restore", and leaves it unsaved: it comes from a recovery copy, not
    // from the user's file. The work belongs to `workFile` (empty: to none),
    // the file it was kept from.
    void restoreBuffer(const files::BufferData &data, const QString &workFile);

    // Why the last load was refused (Fault::None after a load that succeeded).
    const files::ReadFailure &lastFailure() const { return lastFailure_; }

    // Makes the file a save writes through, for the chosen path (by default a
    // plain QSaveFile). Tests put in one whose writes fail.
    using SaveFileMaker = files::SaveFileMaker;
    void setSaveFileMaker(SaveFileMaker maker);
    // Asked between the steps of a buffer file's save (files::savePair);
    // tests stop a save there as a kill would.
    void setSaveSteps(std::function<bool(files::SaveStep)> goOn) { saveSteps_ = std::move(goOn); }
    // Where the current files are kept (nullptr: nowhere, every existing
    // file is asked about).
    void setCurrentFiles(CurrentFiles *current) { current_ = current; }

    // What goes along with the buffer file (none by default; not owned).
    void setCompanion(BufferCompanion *companion) { companion_ = companion; }
    // The seams the next commands tell and ask through, and where the
    // dialogs' folders are kept (nullptr: nowhere). A window that routes one
    // command through other seams sets them before each command.
    void useSeams(Messenger &messenger, FileDialog &dialog)
    {
        messenger_ = &messenger;
        dialog_ = &dialog;
    }
    void setLocations(FileLocations *locations) { locations_ = locations; }

    // Filters of the file dialog, as "Description|pattern|..." lists.
    static QString bufferFilter();
    static QString saveConfigFilter();
    static QString loadConfigFilter();

private:
    // Writes `bytes` (nothing when the writer refused the data, for the reason
    // in `problem`) to the chosen file; on failure tells why. Saved or NotSaved.
    FileOutcome write(const QString &path, const std::optional<QByteArray> &bytes,
                      const QString &problem, FileOutcome::Subject subject,
                      FileLocations::Kind kind);
    // Tells `outcome` through the messenger (a failure as a warning) and returns it.
    FileOutcome tell(const FileOutcome &outcome);
    // Shows the save dialog until it names a file that may be written: a new
    // one, the current one, a given one, or one the user agrees to replace.
    enum class SaveChoice { Cancelled, Chosen, ReplaceAgreed };
    SaveChoice chooseSaveFile(const QString &current);
    // Saves the buffer file and its companion; `replaceAgreed`: the user has
    // just agreed to replace what is at `path`.
    FileOutcome writeBuffer(const QString &path, bool replaceAgreed);
    // Whether the buffer file at `path` may be written: it is not one this
    // object knows (loaded or saved), it is as it was then, or the user
    // answers "Overwrite".
    bool mayOverwrite(const QString &path);
    // Takes note of the buffer file at `path` as it is now.
    void knowBufferFile(const QString &path);
    void rememberCurrent(FileLocations::Kind kind, const QString &path);
    QString offeredForSave(FileLocations::Kind kind, const QString &defaultName) const;
    // The part both loads share: the open dialog with `filter` (and
    // `filterIndex`, when given), the file read and checked by `read`. On
    // success returns what was read; otherwise nothing is returned and
    // `outcome` says why (the user has been told: "<what> Not Loaded!" and
    // the reason, or "Format Error! <what> Not Loaded!"), or that the dialog
    // was cancelled.
    template <typename Data>
    std::unique_ptr<Data> load(const QString &filter, std::optional<int> filterIndex,
                               FileLocations::Kind kind, FileOutcome &outcome,
                               files::ReadResult<Data> (*read)(QByteArrayView bytes));

    // Replaces the work with `data`, as one change named `what`; the new
    // work belongs to `workFile`.
    void applyBuffer(const files::BufferData &data, const QString &what, const QString &workFile);
    // Reads and checks the file at `path`; tells what went wrong as a load
    // does, in `outcome`.
    template <typename Data>
    std::unique_ptr<Data> readChecked(const QString &path, FileOutcome &outcome,
                                      files::ReadResult<Data> (*read)(QByteArrayView bytes));

    SequenceStore &store_;
    Configuration &config_;
    FileCounters &counters_;
    StepListModel &list_;
    FilesView &view_;
    Messenger *messenger_;
    FileDialog *dialog_;
    WorkChanges &changes_;
    FileLocations *locations_;
    files::ReadFailure lastFailure_;
    SaveFileMaker saveFileMaker_;
    std::function<bool(files::SaveStep)> saveSteps_;
    // The buffer files loaded or saved, by absolute path, as they were then.
    QHash<QString, files::FileStamp> known_;
    CurrentFiles *current_ = nullptr;
    BufferCompanion *companion_ = nullptr;
};

} // namespace seq
