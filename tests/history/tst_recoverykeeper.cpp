// The recovery copy without a window: when it is written, that it is whole,
// when it goes, and which copies count as left by an instance that is gone.

#include "history/RecoveryKeeper.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestRecoveryKeeper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        folder_ = dir_->filePath("nested/recovery");
        writes_ = 0;
        content_ = "first";
    }

    // Changes in a burst are written once, one delay after the first of them.
    void writesOnceADelayAfterTheFirstChange()
    {
        RecoveryKeeper keeper(folder_, counted());
        QVERIFY(keeper.isActive());
        keeper.setDelay(200);
        QElapsedTimer clock;
        clock.start();
        keeper.workChanged();
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            keeper.workChanged(); // does not push the write back
        }
        QVERIFY(!QFile::exists(keeper.copyPath()));
        QTRY_COMPARE(writes_, 1);
        QVERIFY(clock.elapsed() >= 200);
        QVERIFY(clock.elapsed() < 200 + 100 * 3); // not restarted by the later changes
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("first"));
        QTest::qWait(250);
        QCOMPARE(writes_, 1);

        content_ = "second";
        keeper.workChanged();
        QVERIFY(keeper.isPending());
        QTRY_COMPARE(writes_, 2);
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("second"));
    }

    // A write goes through QSaveFile: the folder never holds a partial copy
    // beside the lock, and the old copy stays when the work cannot be written.
    void writesWholeCopiesOnly()
    {
        RecoveryKeeper keeper(folder_, counted());
        QVERIFY(keeper.writeNow());
        QCOMPARE(filesIn(folder_).size(), 2);
        content_.reset(); // the work cannot be written now
        QVERIFY(!keeper.writeNow());
        QVERIFY(!keeper.lastError().isEmpty());
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("first"));
        QCOMPARE(filesIn(folder_).size(), 2);
    }

    void discardRemovesTheCopyAndAWaitingWrite()
    {
        RecoveryKeeper keeper(folder_, counted());
        keeper.setDelay(30);
        QVERIFY(keeper.writeNow());
        keeper.workChanged();
        keeper.discard();
        QVERIFY(!QFile::exists(keeper.copyPath()));
        QTest::qWait(80);
        QCOMPARE(writes_, 1);
        QVERIFY(!QFile::exists(keeper.copyPath()));
    }

    void theNormalEndLeavesNothing()
    {
        {
            RecoveryKeeper keeper(folder_, counted());
            QVERIFY(keeper.writeNow());
            QCOMPARE(filesIn(folder_).size(), 2);
        }
        QCOMPARE(filesIn(folder_), QStringList{});
    }

    // With nobody to ask at the end, the copy stays for the next start; a
    // change after that is handled as usual again.
    void keptPastTheEnd()
    {
        QString copy;
        {
            RecoveryKeeper keeper(folder_, counted());
            copy = keeper.copyPath();
            keeper.keepPastEnd();
        }
        QCOMPARE(readAll(copy), QByteArray("first"));
        const std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].path, copy);
    }

    // Two instances keep separate copies; neither counts as an orphan while
    // it runs, and one that is gone leaves its copy for the other to find.
    void instancesKeepToTheirOwnCopies()
    {
        RecoveryKeeper one(folder_, counted());
        auto two = std::make_unique<RecoveryKeeper>(folder_, counted());
        QVERIFY(one.copyPath() != two->copyPath());
        QVERIFY(one.writeNow());
        QVERIFY(two->writeNow());
        QVERIFY(RecoveryKeeper::orphans(folder_).empty());
        two->keepPastEnd();
        const QString left = two->copyPath();
        two.reset();
        {
            std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
            QCOMPARE(found.size(), std::size_t(1));
            QCOMPARE(found[0].path, left);
            // Locked for the finder once claimed, while it decides.
            QVERIFY(found[0].claim());
            QVERIFY(found[0].lock->isLocked());
            QVERIFY(RecoveryKeeper::orphans(folder_).empty());
            found[0].remove();
        }
        QCOMPARE(filesIn(folder_).size(), 2); // the running one's copy and lock
    }

    void orphansNewestFirstAndStaleLocksSwept()
    {
        QVERIFY(QDir().mkpath(folder_));
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &[name, age] : {std::pair{"old", 300}, {"new", 10}, {"middle", 60}}) {
            QFile file(folder_ + "/" + name + ".dat");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        }
        // A lock of an instance that is gone and left no copy.
        QFile lock(folder_ + "/gone.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\nservo-sequencer\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        const std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
        QStringList names;
        for (const RecoveryKeeper::Orphan &orphan : found)
            names << QFileInfo(orphan.path).completeBaseName();
        QCOMPARE(names, (QStringList{"new", "middle", "old"}));
        QVERIFY(!QFile::exists(folder_ + "/gone.lock"));
    }

private:
    RecoveryKeeper::Content counted()
    {
        return [this]() -> std::optional<QByteArray> {
            if (!content_)
                return std::nullopt;
            ++writes_;
            return content_;
        };
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    int writes_ = 0;
    std::optional<QByteArray> content_;
};

QTEST_MAIN(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"
