// Load Configuration: the configuration block of a file replaces the
// configuration; the store is never touched.

#include "support/FilesRig.h"
#include "support/RowList.h"

#include <QtTest>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

namespace {
// The same text is expected for every malformed file, so the message alone cannot tell one fault
// from another; the tests also look at lastFailure().
const QString kConfigNotLoaded = QStringLiteral("Format Error! Configuration Not Loaded!");
} // namespace

// Each test points the rig's dialog at a file, runs loadConfig() and compares the rig with a
// Snapshot taken just before. A load may change the configuration only, so the store and the list
// rows are compared as well.
class TestLoadConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each test and each data row, so no file is left over from the one before.
        scratch_ = std::make_unique<Scratch>();
        QVERIFY(scratch_->isValid());
    }

    void configRoundTrip();
    void bufferFileGivenToLoadConfig();
    void cancelledConfigLoadKeepsEverything();
    void malformedConfigFiles_data();
    void malformedConfigFiles();

private:
    QString path(const QString &name) const { return scratch_->path(name); }
    QString fileWith(const QByteArray &bytes) { return scratch_->fileWith(bytes); }

    std::unique_ptr<Scratch> scratch_;
};

void TestLoadConfig::configRoundTrip()
{
    Rig saver;
    saver.fillWork();
    saver.dialog.nextPath = path(QStringLiteral("mine.cfg"));
    saver.commands.saveConfig();
    QCOMPARE(readAll(saver.dialog.nextPath).count("\r\n"), kConfigLines);

    Rig rig;
    rig.fillWork();
    // Both rigs start from the same fillWork(), so without this change the configurations would
    // already be equal and the comparison below would pass with nothing loaded.
    DefaultConfig(rig.d.config);
    rig.d.config.ChannelCount = 12;
    const Snapshot before(rig);
    // Clears what the setup logged; the exact comparison below then covers the load alone, with
    // the message ahead of the refresh.
    rig.log.clear();
    rig.dialog.nextPath = saver.dialog.nextPath;
    rig.commands.loadConfig();
    QCOMPARE(rig.log, (QStringList{"message Load: Configuration Loaded!", "ConfigRefresh"}));
    QCOMPARE(ConfigData::from(rig.d.config), ConfigData::from(saver.d.config));
    QVERIFY(sameStore(rig.d.store.Sequences, before.d->store.Sequences));
    QCOMPARE(rig.d.store.StepCount, before.d->store.StepCount);
    QCOMPARE(rig.d.edit.EditBuffer, before.d->edit.EditBuffer);
    QCOMPARE(rig.list.rows(), before.rows);
}

void TestLoadConfig::bufferFileGivenToLoadConfig()
{
    Rig saver;
    saver.fillWork();
    saver.dialog.nextPath = path(QStringLiteral("work.dat"));
    saver.commands.saveBuffer();

    Rig rig;
    // Values of its own in the store, so that sequences taken over from the buffer file would
    // show.
    rig.d.store.StepCount[9] = 2;
    rig.d.store.Sequences[9].position(3, 1) = 77;
    test::appendRow(rig.list, QStringLiteral("kept"));
    const Snapshot before(rig);
    rig.dialog.nextPath = saver.dialog.nextPath;
    rig.commands.loadConfig();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", "Configuration Loaded!"}}));
    QCOMPARE(ConfigData::from(rig.d.config), ConfigData::from(saver.d.config));
    QVERIFY(sameStore(rig.d.store.Sequences, before.d->store.Sequences));
    QCOMPARE(rig.d.store.StepCount, before.d->store.StepCount);
    QCOMPARE(rig.d.store.CurrentSequence, before.d->store.CurrentSequence);
    QCOMPARE(rig.list.rows(), before.rows);
}

void TestLoadConfig::cancelledConfigLoadKeepsEverything()
{
    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    // No nextPath was set, which makes the dialog count as cancelled.
    rig.commands.loadConfig();
    QVERIFY(rig.log.isEmpty());
    QVERIFY(before.differenceFrom(rig).isEmpty());
}

void TestLoadConfig::malformedConfigFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fault>("fault");
    Rig rig;
    const Lines good = linesOf(writeConfigFile(ConfigData::from(rig.d.config)).value());
    auto edited = [&](auto edit) {
        // Each row edits its own copy, so it has exactly one defect.
        Lines lines = good;
        edit(lines);
        return joined(lines);
    };
    QTest::newRow("wrong first line")
        << edited([](Lines &l) { l[0] = "Index"; }) << Fault::BadConfigHeader;
    QTest::newRow("ends after the 15th name")
        << edited([](Lines &l) { l.removeLast(); }) << Fault::UnexpectedEnd;
    QTest::newRow("cut in the limits")
        << edited([](Lines &l) { l = l.first(20); }) << Fault::UnexpectedEnd;
    QTest::newRow("limit not a number")
        << edited([](Lines &l) { l[6] = "12 7"; }) << Fault::NotANumber;
    QTest::newRow("limit 40000") << edited([](Lines &l) { l[8] = "40000"; })
                                 << Fault::NumberOutOfRange;
    // The blanks around 13 are accepted, while the blank inside "12 7" above is not; this row
    // therefore fails on the range and not as a number.
    QTest::newRow("ChannelCount 13")
        << edited([](Lines &l) { l[37] = " 13 "; }) << Fault::ChannelCountOutOfRange;
    QTest::newRow("ChannelCount -2")
        << edited([](Lines &l) { l[37] = "-2 "; }) << Fault::ChannelCountOutOfRange;
    QTest::newRow("empty file") << QByteArray() << Fault::UnexpectedEnd;
    // The length is given because the bytes hold zeros: 8 + 4 + 4 = 16. Measured as a C string,
    // the array would end after the first 8.
    QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << Fault::BadConfigHeader;
}

void TestLoadConfig::malformedConfigFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fault, fault);
    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    rig.dialog.nextPath = fileWith(bytes);
    rig.commands.loadConfig();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", kConfigNotLoaded}}));
    QCOMPARE(rig.log.size(), 1); // no refresh
    QCOMPARE(rig.commands.lastFailure().fault, fault);
    // Some rows fail only near the end of the file, so nothing may be applied before the whole
    // block has been read.
    const QString difference = before.differenceFrom(rig);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_APPLESS_MAIN(TestLoadConfig)
#include "tst_loadconfig.moc"
