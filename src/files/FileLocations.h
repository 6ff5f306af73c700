#pragma once

// Where the file dialogs start: the folder used last and the file saved or
// loaded last, one for buffer files and one for configuration files. Kept in
// memory, and in the QSettings given (across runs of the program). A
// remembered folder that no longer exists is offered as its nearest parent
// that does.

#include <QString>

class QSettings;

namespace seq {

class FileLocations {
public:
    enum class Kind { Buffer, Configuration };

    // Without settings nothing outlives the object.
    explicit FileLocations(QSettings *settings = nullptr);

    // The file of that kind saved or loaded last (a full path), or empty.
    QString lastFile(Kind kind) const;
    // The folder of the file saved or loaded last, of either kind, or empty.
    QString lastFolder() const;

    // `path` was saved or loaded.
    void remember(Kind kind, const QString &path);

    // What a save dialog offers: the last file of that kind; else
    // `defaultName` in the last folder; else `defaultName` alone.
    QString offeredForSave(Kind kind, const QString &defaultName) const;
    // What an open dialog offers: the last file of that kind; else the last
    // folder; else nothing.
    QString offeredForOpen(Kind kind) const;

private:
    QSettings *settings_;
    QString buffer_;
    QString configuration_;
    QString folder_;
};

} // namespace seq
