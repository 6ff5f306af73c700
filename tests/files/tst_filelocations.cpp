// Where the file dialogs start: a remembered folder that has gone since is
// offered as its nearest parent that still exists.

#include "files/FileLocations.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace seq;

// Remembers a file through one FileLocations, removes folders, then asks a second one on the same
// settings file what it offers, as a restarted program would. Each data row names the remembered
// file, the folder removed and the nearest parent expected. Only a Buffer file is remembered, so
// the Configuration answers show how the last folder serves a kind that has no file yet.
class TestFileLocations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goneFoldersFallBackToAParent_data()
    {
        QTest::addColumn<QString>("remembered"); // below the temporary folder
        QTest::addColumn<QString>("removed");    // the folder removed since, "" for none
        QTest::addColumn<QString>("offered");    // the folder offered now
        QTest::newRow("still there") << "a/b/arm.dat" << QString() << "a/b";
        QTest::newRow("its folder gone") << "a/b/arm.dat"
                                         << "a/b"
                                         << "a";
        QTest::newRow("two levels gone") << "a/b/arm.dat"
                                         << "a"
                                         << "";
    }

    void goneFoldersFallBackToAParent()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, removed);
        QFETCH(QString, offered);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(remembered);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        const QString ini = dir.filePath(QStringLiteral("settings.conf"));
        {
            // The scope ends this QSettings before the folder goes, and its destructor writes the
            // pending values to the file that is read afterwards.
            QSettings settings(ini, QSettings::IniFormat);
            FileLocations(&settings).remember(FileLocations::Kind::Buffer, file);
        }
        // An empty name must not get here: it would resolve to the temporary folder itself and
        // take settings.conf with it.
        if (!removed.isEmpty())
            QVERIFY(QDir(dir.filePath(removed)).removeRecursively());

        // The next run of the program.
        QSettings settings(ini, QSettings::IniFormat);
        const FileLocations locations(&settings);
        const QString folder = QDir::cleanPath(dir.filePath(offered));
        QCOMPARE(locations.lastFolder(), folder);
        // While the folder exists the whole remembered path comes back. After "a/b" is removed,
        // the name arm.dat moves to "a", and the suggested x.dat is not used.
        QCOMPARE(locations.offeredForSave(FileLocations::Kind::Buffer, QStringLiteral("x.dat")),
                 removed.isEmpty() ? file : folder + QStringLiteral("/arm.dat"));
        QCOMPARE(locations.offeredForOpen(FileLocations::Kind::Buffer),
                 removed.isEmpty() ? file : folder + QLatin1Char('/'));
        QCOMPARE(locations.offeredForSave(FileLocations::Kind::Configuration,
                                          QStringLiteral("servo.cfg")),
                 folder + QStringLiteral("/servo.cfg"));
        QCOMPARE(locations.offeredForOpen(FileLocations::Kind::Configuration),
                 folder + QLatin1Char('/'));
    }
};

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
