#pragma once

// Where the file dialogs start: the folder used last and the file saved or
// loaded last, one for buffer files and one for configuration files; and the
// buffer files used lately ("Open Recent"). Kept in memory, and in the
// QSettings given (across runs of the program). A remembered folder that no
// longer exists is offered as its nearest parent that does.

#include <QString>
#include <QStringList>

class QSettings;

namespace seq {

class FileLocations {
public:
    enum class Kind { Buffer, Configuration };
    // Buffer files kept in the recent list.
    static constexpr int kRecentFiles = 8;

    // Without settings nothing outlives the object.
    explicit FileLocations(QSettings *settings = nullptr);

    // The file of that kind saved or loaded last (a full path), or empty.
    QString lastFile(Kind kind) const;
    // The folder of the file saved or loaded last, of either kind, or empty.
    QString lastFolder() const;

    // `path` was saved or loaded. A buffer file goes to the front of the
    // recent list.
    void remember(Kind kind, const QString &path);
    // Whether a file of that kind was saved or loaded since this object was
    // made (the last file then belongs to work of this run).
    bool rememberedSinceStart(Kind kind) const
    {
        return kind == Kind::Buffer ? bufferSinceStart_ : configurationSinceStart_;
    }

    // The buffer files saved or loaded lately, newest first, at most
    // kRecentFiles, each once (full paths).
    QStringList recentFiles() const;
    // Takes `path` off the recent list.
    void forgetRecent(const QString &path);

    // What a save dialog offers: the last file of that kind; else
    // `defaultName` in the last folder; else `defaultName` alone.
    QString offeredForSave(Kind kind, const QString &defaultName) const;
    // What an open dialog offers: the last file of that kind; else the last
    // folder; else nothing.
    QString offeredForOpen(Kind kind) const;

private:
    void keepRecent(const QStringList &recent);

    QSettings *settings_;
    QString buffer_;
    QString configuration_;
    QString folder_;
    bool bufferSinceStart_ = false;
    bool configurationSinceStart_ = false;
    QStringList recent_;
};

} // namespace seq
