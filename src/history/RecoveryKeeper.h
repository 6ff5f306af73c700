#pragma once

// The recovery copy of unsaved work. While the work differs from what was
// saved, the program keeps a copy of it in the buffer-file format in a folder
// of its own (by default AppDataLocation/recovery), so that a crash loses at
// most the last few seconds.
//
// Each running instance has its own copy, <id>.dat, guarded by <id>.lock, a
// QLockFile held for the instance's life: two editors never write each
// other's copy, and a copy whose lock is stale was left by an instance that
// is no longer running. A change asks for a write (workChanged); the write
// comes one delay (10 s) after the first change not yet written, never more
// often, and goes through QSaveFile, so a copy is always whole. Saving or
// discarding the work removes the copy (discard), and so does the normal end
// of the program (the destructor).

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
    // lastError()) when it could not be written.
    bool writeNow();
    // The work was saved or discarded: the copy goes, a waiting write too.
    void discard();
    // The program is about to end with nobody to ask (the desktop session
    // ends without interaction): writes the copy and keeps it past the end,
    // for the next start to offer. A later change or discard undoes this.
    void keepPastEnd();

    const QString &lastError() const { return lastError_; }

    // A copy left by an instance that is no longer running, locked for the
    // caller until it is dropped.
    struct Orphan {
        QString path;
        QDateTime modified;
        std::unique_ptr<QLockFile> lock;
        // Removes the copy and its lock.
        void remove();
    };
    // The orphaned copies in `folder`, newest first. Stale locks without a
    // copy are removed on the way.
    static std::vector<Orphan> orphans(const QString &folder);

private:
    QString folder_;
    Content content_;
    QString copyPath_;
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    QString lastError_;
    bool keepPastEnd_ = false;
};

} // namespace seq
