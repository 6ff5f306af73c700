#pragma once

// The recovery copy of unsaved work. While the work differs from what was
// saved, the program keeps a copy of it in the buffer-file format in a folder
// of its own (by default AppDataLocation/recovery), so that a crash loses at
// most the last few seconds.
//
// Each running instance has its own copy, <id>.dat, guarded by <id>.lock, a
// QLockFile held for the instance's life: two editors never write each
// other's copy. A copy counts as left behind (an orphan) unless its lock shows
// an instance running on this machine: a lock of another host name, an empty
// or unreadable lock, or none at all leaves the copy to be offered. A change
// asks for a write (workChanged); the write comes one delay (10 s) after the
// first change not yet written, never more often, and goes through QSaveFile,
// so a copy is always whole. A write that fails is said once (writeFailed)
// and tried again one delay later, until one succeeds. Saving or discarding
// the work removes the copy (discard), and so does the normal end of the
// program (the destructor).
//
// A copy is removed only when its work was restored or discarded. One that
// cannot be restored is moved into the folder "kept" beside the copies,
// where it is never offered again and stays until the user removes it.

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace seq {

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 10000;

    // The work as a buffer file, or nothing when it cannot be written now.
    using Content = std::function<std::optional<QByteArray>()>;

    // Creates `folder` when missing and takes this instance's lock in it.
    RecoveryKeeper(const QString &folder, Content content, QObject *parent = nullptr);
    // The program ends normally: the copy and the lock go.
    ~RecoveryKeeper() override;

    // AppDataLocation/recovery.
    static QString defaultFolder();
    // Where copies that could not be restored are kept: <folder>/kept.
    static QString keptFolder(const QString &folder);

    // Whether this instance holds its lock (otherwise it keeps no copy).
    bool isActive() const { return lock_ && lock_->isLocked(); }
    // Where this instance keeps its copy.
    QString copyPath() const { return copyPath_; }
    // Whether a write is waiting for its time.
    bool isPending() const { return timer_.isActive(); }

    void setDelay(int ms) { timer_.setInterval(ms); }

    // The work changed and is unsaved: a write comes within the delay.
    void workChanged();
    // Writes the copy at once. Returns false (with the reason in
    // lastError()) when it could not be written; it is tried again one
    // delay later.
    bool writeNow();
    // The work was saved or discarded: the copy goes, a waiting write too.
    void discard();
    // The program is about to end with nobody to ask (the desktop session
    // ends without interaction): writes the copy and keeps it past the end,
    // for the next start to offer. A later change or discard undoes this.
    void keepPastEnd();

    const QString &lastError() const { return lastError_; }

    // A copy left by an instance that is no longer running. Nothing of it is
    // open until the caller claims it, so that thousands cost no file
    // handle each.
    struct Orphan {
        QString path;
        QDateTime modified;
        std::unique_ptr<QLockFile> lock; // set once claimed
        // Takes the copy's lock for the caller; false when another instance
        // took it in the meantime (the copy is then that one's to offer).
        bool claim();
        // Removes the copy and its lock.
        void remove();
        // Moves the copy into keptFolder() and lets its lock go. Returns
        // where the copy is now: in the kept folder, or where it was when it
        // could not be moved.
        QString keepAside();
    };
    // The orphaned copies in `folder`, newest first. On the way, stale locks
    // without a copy are removed, and a temporary copy left by a kill during
    // a write becomes the copy when it is whole and newer; otherwise it goes.
    static std::vector<Orphan> orphans(const QString &folder);

Q_SIGNALS:
    // A copy could not be written, for `reason`. Said once, until a write
    // succeeds again.
    void writeFailed(const QString &reason);

private:
    bool takeLock();
    bool fail(const QString &reason);

    QString folder_;
    Content content_;
    QString copyPath_;
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    QString lastError_;
    bool keepPastEnd_ = false;
    bool failing_ = false;
};

} // namespace seq
