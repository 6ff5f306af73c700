// The recovery copy without a window: when it is written, that it is whole,
// when it goes, and which copies count as left by an instance that is gone.

#include "history/RecoveryCopy.h"
#include "history/RecoveryKeeper.h"
#include "support/Privileges.h"
#include "support/SmallTmpfs.h"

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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What this process would write in a lock of its own.
QByteArray ownLock(const QString &host)
{
    const QString program =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return QByteArray::number(QCoreApplication::applicationPid()) + "\n" + program.toUtf8() + "\n" +
           host.toUtf8() + "\n";
}

qsizetype openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

// A whole recovery copy whose channel 0 is called `label`.
QByteArray copyOf(const QString &label)
{
    seq::Configuration config;
    config.ChannelLabel[0] = label;
    return recovery::writeCopy(*files::BufferData::from(config, seq::SequenceStore()), QString())
        .value();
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
        writtenAtMs_ = -1;
        clock_ = &clock;
        keeper.workChanged();
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            keeper.workChanged(); // does not push the write back
        }
        QVERIFY(!QFile::exists(keeper.copyPath()));
        QTRY_COMPARE(writes_, 1);
        clock_ = nullptr;
        // When the keeper took the work to write it, not when this test saw
        // it: one delay after the first change, as its coarse timer keeps it
        // (Qt lets such a timer fire up to 5 % early, to the millisecond: it
        // wrote at 189 ms once).
        QVERIFY2(writtenAtMs_ >= 200 - 200 / 20 - 1, qPrintable(QString::number(writtenAtMs_)));
        // Not restarted by the later changes.
        QVERIFY2(writtenAtMs_ < 200 + 100 * 3, qPrintable(QString::number(writtenAtMs_)));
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

    // A copy counts as left behind unless its lock shows an instance running
    // on this machine. The locks below name this very process, alive.
    void copiesOfNoOwnerRunningHereAreOffered_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("another host") << ownLock("elsewhere") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("damaged") << QByteArray("not a lock\n") << false;
        QTest::newRow("unreadable") << ownLock(QSysInfo::machineHostName()) << true;
    }

    void copiesOfNoOwnerRunningHereAreOffered()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, unreadable);
        if (unreadable && !test::dropFilePermissionOverrides())
            QSKIP("permission bits cannot be made to bind for this process");
        QVERIFY(QDir().mkpath(folder_));
        QVERIFY(writeFile(folder_ + "/left.dat", "work"));
        QVERIFY(writeFile(folder_ + "/left.lock", lock));
        if (unreadable)
            QVERIFY(QFile::setPermissions(folder_ + "/left.lock", QFileDevice::Permissions()));

        std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].path, folder_ + "/left.dat");
        QVERIFY(found[0].claim());
        QVERIFY(found[0].lock->isLocked());
        QVERIFY(RecoveryKeeper::orphans(folder_).empty()); // claimed by a running instance
        found[0].remove();
        QCOMPARE(filesIn(folder_), QStringList{});
    }

    // The one lock that shows its owner running here: this process's own.
    void copyOfAnOwnerRunningHereIsNotOffered()
    {
        QVERIFY(QDir().mkpath(folder_));
        QVERIFY(writeFile(folder_ + "/mine.dat", "work"));
        QVERIFY(writeFile(folder_ + "/mine.lock", ownLock(QSysInfo::machineHostName())));
        QVERIFY(RecoveryKeeper::orphans(folder_).empty());
        QCOMPARE(filesIn(folder_), (QStringList{"mine.dat", "mine.lock"}));
    }

    // A kill while a write is committed leaves QSaveFile's temporary
    // (<copy>.XXXXXX) beside the copy: a newer whole one becomes the copy,
    // any other goes.
    void temporariesLeftByAKill_data()
    {
        QTest::addColumn<bool>("withCopy");
        QTest::addColumn<int>("age"); // of the temporary, seconds, against the copy's 60
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("offered"); // the label of what is offered, "" for nothing
        QTest::newRow("newer, whole") << true << 10 << true << "Temporary";
        QTest::newRow("newer, cut short") << true << 10 << false << "Copy";
        QTest::newRow("older, whole") << true << 120 << true << "Copy";
        QTest::newRow("alone, whole") << false << 10 << true << "Temporary";
        QTest::newRow("alone, cut short") << false << 10 << false << "";
    }

    void temporariesLeftByAKill()
    {
        QFETCH(bool, withCopy);
        QFETCH(int, age);
        QFETCH(bool, whole);
        QFETCH(QString, offered);
        QVERIFY(QDir().mkpath(folder_));
        const QDateTime now = QDateTime::currentDateTime();
        const auto put = [&](const QString &name, const QByteArray &bytes, int secondsAgo) {
            QFile file(folder_ + "/" + name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                   file.flush() &&
                   file.setFileTime(now.addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        };
        if (withCopy)
            QVERIFY(put("gone.dat", copyOf("Copy"), 60));
        const QByteArray temporary = copyOf("Temporary");
        QVERIFY(put("gone.dat.Ab12Cd", whole ? temporary : temporary.left(100), age));
        QVERIFY(writeFile(folder_ + "/gone.lock", "999999999\nservo-sequencer\n" +
                                                      QSysInfo::machineHostName().toUtf8() + "\n"));

        const std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
        if (offered.isEmpty()) {
            QVERIFY(found.empty());
            QCOMPARE(filesIn(folder_), QStringList{});
            return;
        }
        QCOMPARE(found.size(), std::size_t(1));
        const recovery::ReadCopy read = recovery::readCopy(readAll(found[0].path));
        QVERIFY(read.copy);
        QCOMPARE(read.copy->data->config.channelLabel[0], offered);
        QCOMPARE(filesIn(folder_), (QStringList{"gone.dat", "gone.lock"}));
    }

    // Finding orphans holds no file open for each: thousands of them must
    // not use up the program's file handles.
    void thousandsOfOrphansHoldNoFileOpen()
    {
        QVERIFY(QDir().mkpath(folder_));
        const QByteArray lock =
            "999999999\nservo-sequencer\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        for (int i = 0; i < 2000; ++i) {
            const QString base = folder_ + QStringLiteral("/orphan%1").arg(i);
            QVERIFY(writeFile(base + ".dat", "work"));
            QVERIFY(writeFile(base + ".lock", lock));
        }
        const qsizetype before = openFiles();
        std::vector<RecoveryKeeper::Orphan> found = RecoveryKeeper::orphans(folder_);
        QCOMPARE(found.size(), std::size_t(2000));
        QVERIFY2(openFiles() <= before + 2, qPrintable(QString::number(openFiles() - before)));
        // Taken one at a time, as the window offers them.
        for (RecoveryKeeper::Orphan &orphan : found) {
            QVERIFY(orphan.claim());
            orphan.remove();
        }
        QVERIFY2(openFiles() <= before + 2, qPrintable(QString::number(openFiles() - before)));
        QCOMPARE(filesIn(folder_), QStringList{});
    }

    // A copy that cannot be written is said once, tried again one delay
    // later, and said again only after a write that succeeded.
    void writeFailureIsSaidOnceAndTriedAgain()
    {
        const QString blocked = dir_->filePath("blocked");
        QVERIFY(writeFile(blocked, "in the way"));
        RecoveryKeeper keeper(blocked + "/recovery", counted());
        QVERIFY(!keeper.isActive());
        QSignalSpy failed(&keeper, &RecoveryKeeper::writeFailed);
        keeper.setDelay(20);
        keeper.workChanged();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed[0][0].toString().contains(blocked));
        QTest::qWait(150);
        QCOMPARE(failed.size(), 1);
        QVERIFY(keeper.isPending());

        QVERIFY(QFile::remove(blocked));
        QTRY_VERIFY(keeper.isActive());
        QTRY_COMPARE(readAll(keeper.copyPath()), QByteArray("first"));
        QVERIFY(!keeper.isPending());
        content_.reset(); // and now the work cannot be written
        QVERIFY(!keeper.writeNow());
        QCOMPARE(failed.size(), 2);
    }

    // A folder that became read-only: said once, the old copy whole, and
    // written again once the folder can be written.
    void readOnlyFolderIsSaidOnce()
    {
        if (!test::dropFilePermissionOverrides())
            QSKIP("permission bits cannot be made to bind for this process");
        RecoveryKeeper keeper(folder_, counted());
        QSignalSpy failed(&keeper, &RecoveryKeeper::writeFailed);
        QVERIFY(keeper.writeNow());
        const QFileDevice::Permissions writable = QFile::permissions(folder_);
        QVERIFY(QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        content_ = "second";
        QVERIFY(!keeper.writeNow());
        QVERIFY(!keeper.writeNow());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("first"));
        QVERIFY(QFile::setPermissions(folder_, writable));
        QVERIFY(keeper.writeNow());
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("second"));
    }

    // A full disk: the old copy stays whole, the failure is said once.
    void fullDiskIsSaidOnce()
    {
        test::SmallTmpfs disk(64 * 1024);
        SERVO_RUN_WHERE_MOUNTED(disk);
        RecoveryKeeper keeper(disk.path("recovery"), counted());
        QSignalSpy failed(&keeper, &RecoveryKeeper::writeFailed);
        QVERIFY(keeper.writeNow());
        QVERIFY(disk.fill());
        content_ = QByteArray(32 * 1024, 'x');
        QVERIFY(!keeper.writeNow());
        QVERIFY(!keeper.writeNow());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(readAll(keeper.copyPath()), QByteArray("first"));
    }

private:
    RecoveryKeeper::Content counted()
    {
        return [this]() -> std::optional<QByteArray> {
            if (!content_)
                return std::nullopt;
            ++writes_;
            if (clock_)
                writtenAtMs_ = clock_->elapsed();
            return content_;
        };
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    int writes_ = 0;
    // While set, the time on it of the last write.
    const QElapsedTimer *clock_ = nullptr;
    qint64 writtenAtMs_ = -1;
    std::optional<QByteArray> content_;
};

QTEST_MAIN(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"
