// The program's settings file is read only when it is a regular file: a FIFO
// in its place would block the start for ever. Whatever stands there, the
// settings work, and the user is told when they are the defaults. A file the
// program could not read (far too large, unreadable, damaged) is kept as it
// is, never written over, and the user is told so.

#include "files/SettingsFile.h"
#include "support/Privileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace seq;

namespace {

enum class Stands { Nothing, RegularFile, Fifo, Folder, LinkToFifo };

enum class Unread { OverTheCap, Sparse, Damaged, Unreadable };

// What is known of a file without reading it all: its size, when it was
// written, and its first bytes.
struct Seen {
    qint64 size = -1;
    QDateTime modified;
    QByteArray start;
    bool operator==(const Seen &) const = default;
};

Seen seen(const QString &path)
{
    const QFileInfo info(path);
    Seen result{info.size(), info.lastModified(), {}};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        result.start = file.read(64 * 1024);
    return result;
}

// A section of many keys, `bytes` long or a line more.
QByteArray manyKeys(qint64 bytes)
{
    QByteArray lines = "[many]\n";
    for (int n = 0; lines.size() < bytes; ++n)
        lines += "key" + QByteArray::number(n) + "=value\n";
    return lines;
}

QByteArray settingsLines(qint64 bytes)
{
    return "[files]\nlastFolder=/somewhere\n" + manyKeys(bytes);
}

} // namespace

Q_DECLARE_METATYPE(Stands)
Q_DECLARE_METATYPE(Unread)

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

    // A file the program could not read stays as it was, whatever the
    // program changes, and the user is told why it was not used. A file far
    // larger than settings is not read at all (a sparse one of 2 GB took
    // seconds and gigabytes).
    void fileNotReadIsKeptAndSaid_data()
    {
        QTest::addColumn<Unread>("unread");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("kept");
        QTest::newRow("over the cap")
            << Unread::OverTheCap << "larger than settings ever are" << QString();
        QTest::newRow("2 GB, sparse")
            << Unread::Sparse << "larger than settings ever are" << QString();
        QTest::newRow("damaged") << Unread::Damaged << "is damaged"
                                 << "/somewhere";
        // Last: the permission bits bind from here on.
        QTest::newRow("unreadable") << Unread::Unreadable << "cannot be read" << QString();
    }

    void fileNotReadIsKeptAndSaid()
    {
        QFETCH(Unread, unread);
        QFETCH(QString, why);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("servo-sequencer.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            switch (unread) {
            case Unread::OverTheCap:
                file.write(settingsLines(SettingsFile::kMaxBytes + 1));
                break;
            case Unread::Sparse:
                QVERIFY(file.resize(qint64(2) << 30));
                break;
            case Unread::Damaged:
                file.write("[files]\nlastFolder=/somewhere\nnot a setting\n\x01\xff\n");
                break;
            case Unread::Unreadable:
                file.write(settingsLines(100));
                break;
            }
        }
        if (unread == Unread::Unreadable) {
            if (!test::dropFilePermissionOverrides())
                QSKIP("permission bits cannot be made to bind for this process");
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        const Seen before = seen(path);

        {
            SettingsFile file(path);
            QVERIFY(file.usesDefaults());
            QVERIFY2(file.problem().contains(path), qPrintable(file.problem()));
            QVERIFY2(file.problem().contains(why), qPrintable(file.problem()));
            QVERIFY2(file.problem().contains(QStringLiteral("keeps the file as it is")),
                     qPrintable(file.problem()));
            QCOMPARE(file.settings().value(QStringLiteral("files/lastFolder")).toString(), kept);
            file.settings().setValue(QStringLiteral("timeline/speed"), 0.5);
            file.settings().sync();
            QCOMPARE(file.settings().value(QStringLiteral("timeline/speed")).toDouble(), 0.5);
            QVERIFY(file.settings().fileName() != path);
        }
        QCOMPARE(seen(path), before);
    }

    // A file as the program writes it, as large as settings may be, is read
    // and written as always.
    void fileAtTheCapIsUsed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("servo-sequencer.conf"));
        const QByteArray geometry("\x00\x01\xff,=\n\"", 8);
        {
            QSettings written(path, QSettings::IniFormat);
            written.setValue(QStringLiteral("files/lastFolder"), QStringLiteral("/somewhere"));
            written.setValue(QStringLiteral("window/geometry"), geometry);
            written.setValue(
                QStringLiteral("files/recent"),
                QStringList{QStringLiteral("/a b/c, d.dat"), QStringLiteral("/e.dat")});
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write(manyKeys(SettingsFile::kMaxBytes - file.size() - 32));
        }
        QVERIFY(QFileInfo(path).size() <= SettingsFile::kMaxBytes);
        SettingsFile file(path);
        QVERIFY2(!file.usesDefaults(), qPrintable(file.problem()));
        QCOMPARE(file.settings().fileName(), path);
        QCOMPARE(file.settings().value(QStringLiteral("window/geometry")).toByteArray(), geometry);
        QCOMPARE(file.settings().value(QStringLiteral("files/recent")).toStringList().size(), 2);
        file.settings().setValue(QStringLiteral("timeline/speed"), 0.5);
        file.settings().sync();
        QCOMPARE(QSettings(path, QSettings::IniFormat)
                     .value(QStringLiteral("timeline/speed"))
                     .toDouble(),
                 0.5);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
