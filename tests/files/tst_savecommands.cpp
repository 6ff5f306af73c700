// Save Buffer and Save Configuration: what is written, the dialog settings, the
// offered names and the failures to save.

#include "support/FilesRig.h"
#include "support/Privileges.h"

#include <QtTest>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

class TestSaveCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
    // Drops the file permission overrides of the process: keep last.
    void saveOverReadOnlyFileKeepsIt_data();
    void saveOverReadOnlyFileKeepsIt();

private:
    QString path(const QString &name) const { return scratch_->path(name); }
    QString fileWith(const QByteArray &bytes) { return scratch_->fileWith(bytes); }

    std::unique_ptr<Scratch> scratch_;
};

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

void TestSaveCommands::saveStoresTheEditedListFirst()
{
    Rig rig;
    rig.fillWork();
    rig.list.removeRow(0); // ahead of the store: 3 rows, a break on row 0
    ListToBuffer(rig.d.edit, rig.list);
    const Snapshot before(rig);

    rig.commands.saveBuffer(); // cancelled
    QVERIFY(rig.messenger.messages.isEmpty());
    QCOMPARE(rig.d.store.StepCount[2], std::int16_t(3));
    for (const QString &row : rig.list.rows())
        QVERIFY(!row.contains(breakMarker()));
    QCOMPARE(rig.d.edit.EditBuffer[0][kBreakRow], 0);
    QCOMPARE(rig.d.store.Sequences[2].position(5, 0), before.d->store.Sequences[2].position(5, 1));
    QCOMPARE(rig.view.byteCaption, bytesText(14 * (3 + 1 + 3 + 2 + 1)));

    rig.dialog.nextPath = path(QStringLiteral("work.dat"));
    rig.commands.saveBuffer();
    const QByteArray saved = readAll(rig.dialog.nextPath);
    QVERIFY(saved.contains("Index\r\n 3 \r\n 1 \r\n 3 \r\n 0 \r\n"));
}

void TestSaveCommands::dialogSettings()
{
    Rig rig;
    const QString dataFilter =
        QStringLiteral("Data Files (*.dat)|*.dat|Text Files(*.txt)|*.txt|All Files (*.*)|*.*");

    rig.commands.saveBuffer();
    FileDialogSettings s = rig.dialog.shown.last();
    QVERIFY(rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    QCOMPARE(s.filter, dataFilter);
    QCOMPARE(s.filterIndex, 1);
    QCOMPARE(s.defaultExt, QStringLiteral("dat"));
    QCOMPARE(s.fileName, QStringLiteral("Sequences 1"));
    QCOMPARE(s.flags, 0);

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

    rig.dialog.settings().fileName = QStringLiteral("/somewhere/else.cfg");
    rig.commands.loadConfig();
    s = rig.dialog.shown.last();
    QVERIFY(!rig.dialog.shownAsSave.last());
    QVERIFY(s.cancelError);
    QCOMPARE(s.filter, QStringLiteral("Data Files (*.cfg) |*.cfg"));
    QCOMPARE(s.filterIndex, 2);
    QCOMPARE(s.defaultExt, QStringLiteral("cfg"));
    QCOMPARE(s.fileName, QString());
    QCOMPARE(s.flags, 4);
    QVERIFY(rig.messenger.messages.isEmpty());
}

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
    QCOMPARE(rig.d.counters.SaveBufferCounter, std::int16_t(4));
    QCOMPARE(rig.d.counters.SaveConfigCounter, std::int16_t(2));
}

void TestSaveCommands::countersStopAtLargest()
{
    Rig rig;
    rig.d.counters.SaveBufferCounter = 32766;
    rig.d.counters.SaveConfigCounter = 32766;
    for (int i = 0; i < 3; ++i) {
        rig.commands.saveBuffer();
        rig.commands.saveConfig();
    }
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
    QVERIFY(writeAll(rig.dialog.nextPath, QByteArray(100000, 'x')));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QCOMPARE(readAll(rig.dialog.nextPath), fixture("default.dat"));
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
    QVERIFY(rig.messenger.messages[0].text.size() > 26);
}

void TestSaveCommands::saveOverFolderReported()
{
    Rig rig;
    rig.dialog.nextPath = path(QStringLiteral("folder.dat"));
    QVERIFY(QDir(scratch_->path(QString())).mkdir(QStringLiteral("folder.dat")));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages.size(), 1);
    QVERIFY(rig.messenger.messages[0].text.startsWith(QStringLiteral("Data Not Saved!\n")));
    QVERIFY(QFileInfo(rig.dialog.nextPath).isDir());
}

void TestSaveCommands::saveOverReadOnlyFileKeepsIt_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::newRow("Save Buffer") << true;
    QTest::newRow("Save Configuration") << false;
}

void TestSaveCommands::saveOverReadOnlyFileKeepsIt()
{
    QFETCH(bool, buffer);
    if (!test::dropFilePermissionOverrides())
        QSKIP("permission bits cannot be made to bind for this process");
    Rig rig;
    rig.fillWork();
    const QByteArray old("what was there before\r\n");
    rig.dialog.nextPath = path(QStringLiteral("locked"));
    QVERIFY(writeAll(rig.dialog.nextPath, old));
    QVERIFY(QFile::setPermissions(rig.dialog.nextPath, QFile::ReadOwner | QFile::ReadGroup));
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
    QCOMPARE(readAll(rig.dialog.nextPath), old);
    QCOMPARE(scratch_->files(), (QStringList{"locked"}));
}

QTEST_APPLESS_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
