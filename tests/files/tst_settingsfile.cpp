// The program's settings file is read only when it is a regular file: a FIFO
// in its place would block the start for ever. Whatever stands there, the
// settings work, and the user is told when they are the defaults.

#include "files/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace seq;

namespace {

enum class Stands { Nothing, RegularFile, Fifo, Folder, LinkToFifo };

} // namespace

Q_DECLARE_METATYPE(Stands)

class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyARegularFileIsRead_data()
    {
        QTest::addColumn<Stands>("stands");
        QTest::addColumn<bool>("defaults");
        QTest::newRow("nothing yet") << Stands::Nothing << false;
        QTest::newRow("regular file") << Stands::RegularFile << false;
        QTest::newRow("FIFO") << Stands::Fifo << true;
        QTest::newRow("folder") << Stands::Folder << true;
        QTest::newRow("link to a FIFO") << Stands::LinkToFifo << true;
    }

    void onlyARegularFileIsRead()
    {
        QFETCH(Stands, stands);
        QFETCH(bool, defaults);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("servo-sequencer.conf"));
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        switch (stands) {
        case Stands::Nothing:
            break;
        case Stands::RegularFile: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[files]\nlastFolder=/somewhere\n");
            break;
        }
        case Stands::Fifo:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Stands::Folder:
            QVERIFY(QDir().mkdir(path));
            break;
        case Stands::LinkToFifo:
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
            break;
        }

        {
            SettingsFile file(path); // returns at once, whatever stands there
            QCOMPARE(file.usesDefaults(), defaults);
            if (defaults) {
                QVERIFY2(file.problem().contains(path), qPrintable(file.problem()));
                QVERIFY(file.problem().contains(QStringLiteral("not a regular file")));
                QVERIFY(file.problem().contains(QStringLiteral("default settings")));
            } else {
                QVERIFY(file.problem().isEmpty());
            }
            QCOMPARE(file.settings().value(QStringLiteral("files/lastFolder")).toString(),
                     stands == Stands::RegularFile ? QStringLiteral("/somewhere") : QString());
            // Changes hold while the program runs, wherever they are kept.
            file.settings().setValue(QStringLiteral("timeline/speed"), 0.5);
            file.settings().sync();
            QCOMPARE(file.settings().value(QStringLiteral("timeline/speed")).toDouble(), 0.5);
            QVERIFY(file.settings().fileName() == path || defaults);
        }

        // What stood there is left as it was.
        const QFileInfo after(path);
        switch (stands) {
        case Stands::Nothing:
        case Stands::RegularFile:
            QVERIFY(after.isFile());
            QCOMPARE(QSettings(path, QSettings::IniFormat)
                         .value(QStringLiteral("timeline/speed"))
                         .toDouble(),
                     0.5);
            break;
        case Stands::Fifo:
        case Stands::LinkToFifo:
            QVERIFY(after.exists() && !after.isFile() && !after.isDir());
            break;
        case Stands::Folder:
            QVERIFY(after.isDir());
            break;
        }
    }

    // Every part that asks for the program's settings gets the same ones.
    void everyPartSharesTheGivenSettings()
    {
        QTemporaryDir dir;
        QSettings &fallback = programSettings();
        {
            SettingsFile file(dir.filePath(QStringLiteral("servo-sequencer.conf")));
            setProgramSettings(&file.settings());
            QCOMPARE(&programSettings(), &file.settings());
            programSettings().setValue(QStringLiteral("timeline/speed"), 0.25);
            QCOMPARE(file.settings().value(QStringLiteral("timeline/speed")).toDouble(), 0.25);
        }
        // Gone with their file: the default again, never a dangling one.
        QCOMPARE(&programSettings(), &fallback);
        setProgramSettings(nullptr);
        QCOMPARE(&programSettings(), &fallback);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
