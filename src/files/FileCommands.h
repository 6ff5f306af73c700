#pragma once

// The four file commands of the main window: Save Buffer, Load Buffer, Save
// Configuration and Load Configuration.
//
// Loads read the whole file into a staged copy first; the program's state is
// replaced only when the file was read completely and passed every check, so
// a cancelled or failed load changes nothing. Saves go through QSaveFile, so
// the previous file stays whole until the new one is complete.

#include "data/Declaration.h"
#include "files/FileFormat.h"

#include <QString>

namespace seq {

class FileDialog;
class FilesView;
class Messenger;
class StepList;

class FileCommands {
public:
    FileCommands(SequenceStore &store, EditState &edit, Configuration &config,
                 FileCounters &counters, StepList &list, FilesView &view, Messenger &messenger,
                 FileDialog &dialog);

    void saveBuffer();
    void loadBuffer();
    void saveConfig();
    void loadConfig();

    // Why the last load was refused (Fault::None after a load that succeeded).
    const files::ReadFailure &lastFailure() const { return lastFailure_; }

    // Filters of the file dialog, as "Description|pattern|..." lists.
    static QString bufferFilter();
    static QString saveConfigFilter();
    static QString loadConfigFilter();

private:
    // Writes `bytes` to the chosen file; on failure reports `notSaved` and the reason.
    bool write(const QByteArray &bytes, const QString &notSaved);
    void refuse(const files::ReadFailure &failure, bool cut, const QString &message);

    SequenceStore &store_;
    EditState &edit_;
    Configuration &config_;
    FileCounters &counters_;
    StepList &list_;
    FilesView &view_;
    Messenger &messenger_;
    FileDialog &dialog_;
    files::ReadFailure lastFailure_;
};

} // namespace seq
