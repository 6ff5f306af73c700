// Save Buffer and Save Configuration: what is written, the dialog settings, the
// offered names and the failures to save.

#include "support/FileSizeLimit.h"
#include "support/FilesRig.h"
#include "support/Privileges.h"
#include "support/SmallTmpfs.h"

#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

namespace {

// A save file that takes at most `chunk` bytes a write, and whose writes
// fail as on a full disk once `room` bytes were written.
class FailingSaveFile : public QSaveFile {
public:
    // The path goes to QSaveFile, so opening, the temporary file and the commit are the real ones;
    // only the amount a write accepts is changed here.
    FailingSaveFile(const QString &path, qint64 room, qint64 chunk)
        : QSaveFile(path)
        , room_(room)
        , chunk_(chunk)
    {
    }

protected:
    // QIODevice::write() hands its data to this override and returns what it returns, so a result
    // below len reaches the caller as a short write, and the caller has to come back with the
    // rest. With room 700 and chunk 64, ten calls take 640 bytes, the eleventh takes the last 60,
    // and the twelfth fails.
    qint64 writeData(const char *data, qint64 len) override
    {
        // A file that fits the room exactly is accepted whole: the failure comes with the next
        // call after the room is used up. With room 0 that is the very first call.
        if (written_ >= room_) {
            // The text is set by hand because the base class is not called on this path and so
            // would give no reason of its own to report.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        // The check above keeps room_ - written_ above zero, so a call that offers data never asks
        // the base class for a negative or empty write unless chunk_ is zero.
        const qint64 n = QSaveFile::writeData(data, std::min({len, room_ - written_, chunk_}));
        // An error from the base class is -1; counted as it is, it would give back a byte of room.
        written_ += std::max<qint64>(n, 0);
        return n;
    }

private:
    qint64 room_;
    qint64 chunk_;
    // Bytes accepted so far over all calls on this one file; it never passes room_.
    qint64 written_ = 0;
};

// A column "buffer": Save Buffer, then Save Configuration.
void bothSaves()
{
    QTest::addColumn<bool>("buffer");
    QTest::newRow("Save Buffer") << true;
    QTest::newRow("Save Configuration") << false;
}

// Both numbers are captured by value, since the maker is called long after this function has
// returned. Each call makes a new file whose count starts at zero, so a second save would have the
// full room again.
FileCommands::SaveFileMaker failingSaveFiles(qint64 room, qint64 chunk)
{
    return
        [=](const QString &path) { return std::make_unique<FailingSaveFile>(path, room, chunk); };
}

} // namespace

// No rig is shared between tests: it is made in the test itself or in saveFailsKeepingOldFile(),
// so counters, dialog settings and messages start afresh. QtTest runs the slots in the order they
// are declared, which is what makes the place of the last one matter.
class TestSaveCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and again before each of its data rows, so files
    // left by one row are not seen by the next. If the check fails, the test itself is not run.
    void init()
    {
        scratch_ = std::make_unique<Scratch>();
        QVERIFY(scratch_->isValid());
    }

    void savesDefaultBufferFile();
    void savesDefaultConfigFile();
    void saveStoresTheEditedListFirst();
    void dialogSettings();
    void offeredNamesCount();
    void countersStopAtLargest();
    void saveReplacesExistingFile();
    void saveIntoMissingFolderReported();
    void saveOverFolderReported();
    void saveOnFullFileSystemKeepsOldFile_data();
    void saveOnFullFileSystemKeepsOldFile();
    void saveBeyondFileSizeLimitKeepsOldFile_data();
    void saveBeyondFileSizeLimitKeepsOldFile();
    void failedWritesKeepOldFile_data();
    void failedWritesKeepOldFile();
    void shortWritesStillSaveWhole();
    void unwritableTextsNotSaved_data();
    void unwritableTextsNotSaved();
    // Drops the file permission overrides of the process: keep last.
    void saveOverReadOnlyFileKeepsIt_data();
    void saveOverReadOnlyFileKeepsIt();

private:
    // Saves the work of Rig::fillWork over `target`, which holds `old`, where
    // the write cannot complete: the save reports why, and `target` keeps
    // `old` whole.
    static void saveFailsKeepingOldFile(bool buffer, const QString &target, const QByteArray &old,
                                        FileCommands::SaveFileMaker maker = {});

    QString path(const QString &name) const { return scratch_->path(name); }
    QString fileWith(const QByteArray &bytes) { return scratch_->fileWith(bytes); }

    std::unique_ptr<Scratch> scratch_;
};

// A rig that nobody has edited must give the fixture byte for byte, so a change to the defaults or
// to the file format shows up here.
void TestSaveCommands::savesDefaultBufferFile()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("Sequences 1.dat"));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QCOMPARE(readAll(rig.dialog.nextPath), fixture("default.dat"));
}

void TestSaveCommands::savesDefaultConfigFile()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("Configuration 1.cfg"));
    rig.commands.saveConfig();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Configuration Saved!"}}));
    QCOMPARE(readAll(rig.dialog.nextPath), fixture("default.cfg"));
}

// Storing the edited list is part of the command and not of a successful save: it has to happen
// even when the dialog is cancelled.
void TestSaveCommands::saveStoresTheEditedListFirst()
{
    Rig rig;
    rig.fillWork();
    rig.list.removeRow(0); // ahead of the store: 3 rows, a break on row 0
    // Taken after the row is removed but before any command runs, so it still holds the store as
    // it was with the removed row.
    const Snapshot before(rig);

    // No nextPath has been set, which the rig's dialog treats as the user cancelling.
    rig.commands.saveBuffer(); // cancelled
    QVERIFY(rig.messenger.messages.isEmpty());
    QCOMPARE(rig.d.store.StepCount[2], std::int16_t(3));
    for (const QString &row : rig.list.rows())
        QVERIFY(!row.contains(breakMarker()));
    QCOMPARE(rig.d.edit.EditBuffer[0][kBreakRow], 0);
    // With row 0 gone the rows move up by one, so what was position 1 in the old store is now
    // position 0.
    QCOMPARE(rig.d.store.Sequences[2].position(5, 0), before.d->store.Sequences[2].position(5, 1));
    // The counts add up to 10, so the caption has to show 14 * 10 = 140 bytes.
    QCOMPARE(rig.view.byteCaption, bytesText(14 * (3 + 1 + 3 + 2 + 1)));

    rig.dialog.nextPath = path(QStringLiteral("work.dat"));
    rig.commands.saveBuffer();
    const QByteArray saved = readAll(rig.dialog.nextPath);
    // The counts are looked for as text, with the spaces and line ends the file puts around each
    // number.
    QVERIFY(saved.contains("Index\r\n 3 \r\n 1 \r\n 3 \r\n 0 \r\n"));
}

// The four commands share one settings object, and each sets only some of its fields. The order of
// the calls is therefore part of the test: several expected values are left over from the command
// before. Every dialog here is cancelled, which is why no message may appear at the end.
void TestSaveCommands::dialogSettings()
{
    Rig rig;
    const QString dataFilter =
        QStringLiteral("Data Files (*.dat)|*.dat|Text Files(*.txt)|*.txt|All Files (*.*)|*.*");

    rig.commands.saveBuffer();
    // A copy, taken from the record of what was shown, so later changes to the live settings do
    // not touch it.
    FileDialogSettings s = rig.dialog.shown.last();
    QVERIFY(rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    QCOMPARE(s.filter, dataFilter);
    QCOMPARE(s.filterIndex, 1);
    QCOMPARE(s.defaultExt, QStringLiteral("dat"));
    QCOMPARE(s.fileName, QStringLiteral("Sequences 1"));
    QCOMPARE(s.flags, 0);

    // A value other than 1, so that the check below can tell a load that sets the index from one
    // that leaves it alone.
    rig.dialog.settings().filterIndex = 3; // the user picked "All Files" last time
    rig.commands.loadBuffer();
    s = rig.dialog.shown.last();
    QVERIFY(!rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    QCOMPARE(s.filter, dataFilter);
    QCOMPARE(s.filterIndex, 1);
    QCOMPARE(s.defaultExt, QStringLiteral("dat")); // kept from the save
    QCOMPARE(s.fileName, QString());
    QCOMPARE(s.flags, 4);

    // The two changes expect opposite results: the index 2 must survive Save Configuration, while
    // cancelError must be set back to true.
    rig.dialog.settings().filterIndex = 2;
    rig.dialog.settings().cancelError = false;
    rig.commands.saveConfig();
    s = rig.dialog.shown.last();
    QVERIFY(rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    QCOMPARE(s.filter, QStringLiteral("Configuration Files (*.cfg)|*.cfg"));
    QCOMPARE(s.filterIndex, 2); // not set by this command
    QCOMPARE(s.defaultExt, QStringLiteral("cfg"));
    QCOMPARE(s.fileName, QStringLiteral("Configuration 1"));
    QCOMPARE(s.flags, 4); // kept from the load

    // A leftover name that Load Configuration has to clear before it shows the dialog.
    rig.dialog.settings().fileName = QStringLiteral("/somewhere/else.cfg");
    rig.commands.loadConfig();
    s = rig.dialog.shown.last();
    QVERIFY(!rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    // This filter differs from the one for saving both in its words and in the space before the
    // bar; the comparison is exact.
    QCOMPARE(s.filter, QStringLiteral("Data Files (*.cfg) |*.cfg"));
    QCOMPARE(s.filterIndex, 2);
    QCOMPARE(s.defaultExt, QStringLiteral("cfg"));
    QCOMPARE(s.fileName, QString());
    QCOMPARE(s.flags, 4);
    QVERIFY(rig.messenger.messages.isEmpty());
}

// A number is used up each time a save dialog is offered, whether it is then cancelled or not.
// Loads offer an empty name and use up none, so the second Save Configuration is offered 2
// although two loads came between.
void TestSaveCommands::offeredNamesCount()
{
    Rig rig;
    rig.commands.saveBuffer(); // cancelled
    rig.commands.saveBuffer(); // cancelled
    rig.dialog.nextPath = path(QStringLiteral("a.dat"));
    rig.commands.saveBuffer();
    rig.dialog.nextPath.clear();
    rig.commands.saveBuffer();
    rig.commands.saveConfig();
    rig.commands.loadBuffer();
    rig.commands.loadConfig();
    rig.commands.saveConfig();
    QStringList offered;
    for (const FileDialogSettings &s : rig.dialog.shown)
        offered << s.fileName;
    QCOMPARE(offered, (QStringList{"Sequences 1", "Sequences 2", "Sequences 3", "Sequences 4",
                                   "Configuration 1", "", "", "Configuration 2"}));
    // Four buffer saves and two configuration saves were offered; the counters hold the number
    // last offered.
    QCOMPARE(rig.d.counters.SaveBufferCounter, std::int16_t(4));
    QCOMPARE(rig.d.counters.SaveConfigCounter, std::int16_t(2));
}

// The counters are 16-bit, and 32767 is the largest value they hold. The first round goes from
// 32766 to 32767, and the next two must offer 32767 again instead of wrapping to a negative
// number.
void TestSaveCommands::countersStopAtLargest()
{
    Rig rig;
    rig.d.counters.SaveBufferCounter = 32766;
    rig.d.counters.SaveConfigCounter = 32766;
    for (int i = 0; i < 3; ++i) {
        rig.commands.saveBuffer();
        rig.commands.saveConfig();
    }
    // The two commands take turns, so even places in the record are buffer saves and odd ones
    // configuration saves.
    QCOMPARE(rig.dialog.shown.at(0).fileName, QStringLiteral("Sequences 32767"));
    QCOMPARE(rig.dialog.shown.at(4).fileName, QStringLiteral("Sequences 32767"));
    QCOMPARE(rig.dialog.shown.at(5).fileName, QStringLiteral("Configuration 32767"));
    QCOMPARE(rig.d.counters.SaveBufferCounter, std::int16_t(32767));
    QCOMPARE(rig.d.counters.SaveConfigCounter, std::int16_t(32767));
}

void TestSaveCommands::saveReplacesExistingFile()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("old.dat"));
    // Filler that must vanish completely: any of it left behind the new content would break the
    // comparison with the fixture.
    QVERIFY(writeAll(rig.dialog.nextPath, QByteArray(100000, 'x')));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QCOMPARE(readAll(rig.dialog.nextPath), fixture("default.dat"));
    // QSaveFile writes to a temporary file beside the target and renames it on commit, so a second
    // name here would mean one was left over.
    QCOMPARE(scratch_->files(), (QStringList{"old.dat"}));
}

void TestSaveCommands::saveIntoMissingFolderReported()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("no such folder/a.cfg"));
    rig.commands.saveConfig();
    QCOMPARE(rig.messenger.messages.size(), 1);
    QCOMPARE(rig.messenger.messages[0].title, QStringLiteral("Save"));
    QVERIFY(
        rig.messenger.messages[0].text.startsWith(QStringLiteral("Configuration Not Saved!\n")));
    // The heading with its line break is 25 characters, so more than 26 means that a reason of at
    // least two characters follows.
    QVERIFY(rig.messenger.messages[0].text.size() > 26);
}

void TestSaveCommands::saveOverFolderReported()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("folder.dat"));
    // The folder takes the very name the save is given, so the target exists but cannot be
    // replaced by a file.
    QVERIFY(QDir(scratch_->path(QString())).mkdir(QStringLiteral("folder.dat")));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages.size(), 1);
    QVERIFY(rig.messenger.messages[0].text.startsWith(QStringLiteral("Data Not Saved!\n")));
    QVERIFY(QFileInfo(rig.dialog.nextPath).isDir());
}

// A failing check returns from this helper only, not from the test that called it. The callers
// therefore make it their last step, so nothing runs on after a failure.
void TestSaveCommands::saveFailsKeepingOldFile(bool buffer, const QString &target,
                                               const QByteArray &old,
                                               FileCommands::SaveFileMaker maker)
{
    const QDir folder = QFileInfo(target).dir();
    // Listed before the save, hidden files included, to be compared with the same listing
    // afterwards.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    Rig rig;
    rig.fillWork();
    // Callers that bring about a real failure pass no maker, so an empty one is handed on here as
    // well.
    rig.commands.setSaveFileMaker(std::move(maker));
    rig.dialog.nextPath = target;
    if (buffer)
        rig.commands.saveBuffer();
    else
        rig.commands.saveConfig();

    QCOMPARE(rig.messenger.messages.size(), 1);
    const Message &m = rig.messenger.messages[0];
    QCOMPARE(m.title, QStringLiteral("Save"));
    const QString head =
        buffer ? QStringLiteral("Data Not Saved!") : QStringLiteral("Configuration Not Saved!");
    QVERIFY2(m.text.startsWith(head + QLatin1Char('\n')), qPrintable(m.text));
    QVERIFY(m.text.size() > head.size() + 1); // the reason follows
    QCOMPARE(readAll(target), old);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), files); // no temporary file left
}

// Both files fit Qt's write buffer; a full disk must not pass for a save.
void TestSaveCommands::saveOnFullFileSystemKeepsOldFile_data()
{
    bothSaves();
}

void TestSaveCommands::saveOnFullFileSystemKeepsOldFile()
{
    QFETCH(bool, buffer);
    SmallTmpfs disk(64 * 1024);
    SERVO_RUN_WHERE_MOUNTED(disk);
    const QString target = disk.path(QStringLiteral("work"));
    const QByteArray old = fixture(buffer ? "default.dat" : "default.cfg");
    // The old file has to be in place before the disk is filled, as there would be no room for it
    // later.
    QVERIFY(writeAll(target, old));
    QVERIFY(disk.fill());
    saveFailsKeepingOldFile(buffer, target, old);
}

// The system refuses a write past the process's file size limit, as it
// refuses one on a full disk.
void TestSaveCommands::saveBeyondFileSizeLimitKeepsOldFile_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<int>("limit");
    QTest::newRow("Save Buffer, nothing written") << true << 0;
    QTest::newRow("Save Buffer, cut short") << true << 300;
    QTest::newRow("Save Configuration, nothing written") << false << 0;
    QTest::newRow("Save Configuration, cut short") << false << 300;
}

void TestSaveCommands::saveBeyondFileSizeLimitKeepsOldFile()
{
    QFETCH(bool, buffer);
    QFETCH(int, limit);
    const QString target = path(QStringLiteral("work"));
    const QByteArray old(1000, 'o');
    // Must be written before the limit is set: its 1000 bytes would themselves run past a limit of
    // 300. Reading it back under the limit is no problem, since only writes are refused.
    QVERIFY(writeAll(target, old));

    const FileSizeLimit small(limit); // a refused write, not the end of the process
    QVERIFY2(small.isSet(), qPrintable(small.whyNot()));
    saveFailsKeepingOldFile(buffer, target, old);
}

void TestSaveCommands::failedWritesKeepOldFile_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<int>("room"); // below 0: that many bytes short of the whole file
    QTest::addColumn<int>("chunk");
    QTest::newRow("Save Buffer, first write fails") << true << 0 << 100000;
    // The chunk is larger than the room, so the first write may take 500 bytes at once and the one
    // after it fails.
    QTest::newRow("Save Buffer, fails after a part") << true << 500 << 100000;
    QTest::newRow("Save Buffer, fails after short writes") << true << 700 << 64;
    // The room is one byte less than the file, so all but the last byte is accepted and a save
    // that ignored the final short write would pass for complete.
    QTest::newRow("Save Buffer, fails at its last byte") << true << -1 << 100000;
    QTest::newRow("Save Configuration, first write fails") << false << 0 << 100000;
    QTest::newRow("Save Configuration, fails at its last byte") << false << -1 << 100000;
}

// Through the seam: writes that fail at any point leave the old file whole
// and say why.
void TestSaveCommands::failedWritesKeepOldFile()
{
    QFETCH(bool, buffer);
    QFETCH(int, room);
    QFETCH(int, chunk);
    // The size is measured on a second rig filled by the same fillWork() that
    // saveFailsKeepingOldFile() uses, so it matches the file to be saved. For a file of 1200
    // bytes, -1 becomes a room of 1199.
    if (room < 0) {
        Rig rig;
        rig.fillWork();
        room += int(
            buffer ? writeBufferFile(*BufferData::from(rig.d.config, rig.d.store)).value().size()
                   : writeConfigFile(ConfigData::from(rig.d.config)).value().size());
    }
    const QString target = path(QStringLiteral("work"));
    const QByteArray old("the old file\r\n");
    QVERIFY(writeAll(target, old));
    saveFailsKeepingOldFile(buffer, target, old, failingSaveFiles(room, chunk));
}

void TestSaveCommands::shortWritesStillSaveWhole()
{
    Rig rig;
    rig.fillWork();
    // The room is never reached, so the only trouble is that every write is cut to 7 bytes; a save
    // that did not go on with the rest would lose nearly everything.
    rig.commands.setSaveFileMaker(failingSaveFiles(1 << 30, 7)); // room enough, 7 bytes a write
    rig.dialog.nextPath = path(QStringLiteral("work.dat"));
    QVERIFY(writeAll(rig.dialog.nextPath, "old"));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    // The expected bytes come from the program's own writer, so this checks that the pieces were
    // joined correctly and not the format itself.
    QCOMPARE(readAll(rig.dialog.nextPath),
             writeBufferFile(*BufferData::from(rig.d.config, rig.d.store)).value());
}

// A label or name that would not read back as it is (the dialog refuses to
// make one) is not saved; the old file stays.
void TestSaveCommands::unwritableTextsNotSaved_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<bool>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // The text is put in element 3 of the chosen list, which is the number the reason names.
    QTest::newRow("Save Buffer, leading quote in a label")
        << true << true << QStringLiteral("\"q\"")
        << QStringLiteral("The label of channel 3 begins with a double quote.");
    QTest::newRow("Save Configuration, quote and comma in a name")
        << false << false << QStringLiteral("x\",y")
        << QStringLiteral("The name of sequence 3 holds both a comma and a double quote.");
    QTest::newRow("Save Buffer, control character in a name")
        << true << false << QStringLiteral("a\x01")
        << QStringLiteral("The name of sequence 3 holds a character that cannot be saved.");
}

void TestSaveCommands::unwritableTextsNotSaved()
{
    QFETCH(bool, buffer);
    QFETCH(bool, label);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    Rig rig;
    rig.fillWork();
    (label ? rig.d.config.ChannelLabel : rig.d.config.SequenceName)[3] = text;
    rig.dialog.nextPath = path(QStringLiteral("work"));
    QVERIFY(writeAll(rig.dialog.nextPath, "old"));
    if (buffer)
        rig.commands.saveBuffer();
    else
        rig.commands.saveConfig();
    const QString head =
        buffer ? QStringLiteral("Data Not Saved!") : QStringLiteral("Configuration Not Saved!");
    // The whole message is compared, so the reason must name the right entry and nothing else may
    // be reported.
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", head + QLatin1Char('\n') + reason}}));
    QCOMPARE(readAll(rig.dialog.nextPath), QByteArray("old"));
    QCOMPARE(scratch_->files(), (QStringList{"work"}));
}

void TestSaveCommands::saveOverReadOnlyFileKeepsIt_data()
{
    bothSaves();
}

void TestSaveCommands::saveOverReadOnlyFileKeepsIt()
{
    QFETCH(bool, buffer);
    // A process that may override permission bits, as root may, could write the file in spite of
    // its mode, and the test would show nothing; hence the skip.
    if (!test::dropFilePermissionOverrides())
        QSKIP("permission bits cannot be made to bind for this process");
    const QByteArray old("what was there before\r\n");
    const QString target = path(QStringLiteral("locked"));
    QVERIFY(writeAll(target, old));
    // Done after the file is written, since it can no longer be opened for writing afterwards. The
    // folder stays writable, so a rename over the file would still succeed: the refusal has to
    // come from looking at the file's own permissions.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    saveFailsKeepingOldFile(buffer, target, old);
}

// This main creates no QCoreApplication, so nothing these tests reach may depend on one.
QTEST_APPLESS_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
