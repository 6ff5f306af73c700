// The show file beside a buffer file: its name, the audio's path kept
// relative to the buffer file (and re-made for a new place), what a damaged
// one gives, a save that fails keeping the old file whole, and an empty
// pairing leaving no file behind; what is no regular file is not read.

#include "files/ShowFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace seq::files;

namespace {

// A save file whose writes fail as on a full disk after `room` bytes.
class FullDiskSaveFile : public QSaveFile {
public:
    // `room` is the number of bytes accepted before writes begin to fail; opening and committing
    // stay those of QSaveFile.
    FullDiskSaveFile(const QString &path, qint64 room)
        : QSaveFile(path)
        , room_(room)
    {
    }

protected:
    // The write that crosses the limit is cut to the room left and returns the short count; the
    // next one fails. With room for 10, a write of 25 bytes returns 10 and the one after it
    // returns -1.
    qint64 writeData(const char *data, qint64 len) override
    {
        // The error text is set before -1 is returned, because failedSaveKeepsTheOldFile() expects
        // saveShowFile() to hand on exactly this message.
        if (room_ <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = QSaveFile::writeData(data, std::min(len, room_));
        // A failed write returns -1; without the lower bound of 0, subtracting it would give back
        // a byte of room.
        room_ -= std::max<qint64>(n, 0);
        return n;
    }

private:
    qint64 room_;
};

// A file that cannot be opened gives the same empty array as an empty one, so a comparison with
// known bytes also shows that the file is there.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests run in the order of their declarations and share one folder, so a file left by one is
// seen by the next.
class TestShowFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so none of them goes on without a
    // folder.
    void init() { QVERIFY(dir_.isValid()); }
    void namedAfterTheBufferFile_data();
    void namedAfterTheBufferFile();
    void audioPathIsRelativeToTheBufferFile_data();
    void audioPathIsRelativeToTheBufferFile();
    void savedAndLoadedBack();
    void farTimesAreHeld();
    void beatGridIsAddedOnlyWhereThereIsOne();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void whatIsNoFileIsRefusedUnread_data();
    void whatIsNoFileIsRefusedUnread();
    void failedSaveKeepsTheOldFile();
    void emptyPairingRemovesTheFile();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Lives as long as the test object, and its folder is deleted with it.
    // failedSaveKeepsTheOldFile() expects walk.show to be the only regular file directly inside,
    // so a test declared before it must not leave another one there.
    QTemporaryDir dir_;
};

void TestShowFile::namedAfterTheBufferFile_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("show");
    QTest::newRow("plain") << "/home/me/walk.dat"
                           << "/home/me/walk.show";
    // Only what follows the last dot is replaced; the earlier ".v2" belongs to the name.
    QTest::newRow("spaces, dots") << "/m/Sequences 1.v2.dat"
                                  << "/m/Sequences 1.v2.show";
    // With no extension to replace, .show is added.
    QTest::newRow("no extension") << "/m/walk"
                                  << "/m/walk.show";
    QTest::newRow("relative") << "shows/walk.dat"
                              << "shows/walk.show";
}

void TestShowFile::namedAfterTheBufferFile()
{
    QFETCH(QString, buffer);
    QFETCH(QString, show);
    QCOMPARE(showFilePath(buffer), show);
}

void TestShowFile::audioPathIsRelativeToTheBufferFile_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("kept");
    QTest::newRow("same folder") << "/shows/walk.dat"
                                 << "/shows/song.wav"
                                 << "song.wav";
    QTest::newRow("below") << "/shows/walk.dat"
                           << "/shows/sounds/song.wav"
                           << "sounds/song.wav";
    QTest::newRow("beside") << "/shows/walk.dat"
                            << "/music/song.wav"
                            << "../music/song.wav";
    // From /shows/2024 the sound lies one folder up, which gives "../song.wav".
    QTest::newRow("moved deeper") << "/shows/2024/walk.dat"
                                  << "/shows/song.wav"
                                  << "../song.wav";
}

void TestShowFile::audioPathIsRelativeToTheBufferFile()
{
    QFETCH(QString, buffer);
    QFETCH(QString, audio);
    QFETCH(QString, kept);
    // The beat grid members are left at their defaults. None of these paths has to exist, as both
    // directions work on the text of the paths alone.
    const ShowPairing pairing{audio, 250, {0, 480}};
    const QByteArray bytes = showFileBytes(pairing, buffer);
    // Looks at the written text itself. Reading it back would also succeed with an absolute path
    // and so would not show that a relative one was kept.
    QVERIFY2(bytes.contains(QByteArray("\"audio\": \"") + kept.toUtf8() + '"'), bytes.constData());
    QString reason;
    const std::optional<ShowPairing> back = parseShowFile(bytes, buffer, reason);
    QVERIFY2(back, qPrintable(reason));
    QCOMPARE(*back, pairing);
}

void TestShowFile::savedAndLoadedBack()
{
    QDir(dir_.path()).mkpath(QStringLiteral("sounds"));
    const QString buffer = path(QStringLiteral("walk.dat"));
    // The offset is negative, so its sign has to survive. The sound file is never created: saving
    // and loading need only its path.
    const ShowPairing pairing{path(QStringLiteral("sounds/song.ogg")), -1500, {10, 20, 30000}};
    // The save file is passed in unopened, which lets failedSaveKeepsTheOldFile() pass one that
    // fails. An empty string from saveShowFile() means success.
    QSaveFile file(showFilePath(buffer));
    QCOMPARE(saveShowFile(file, pairing, buffer), QString());
    QVERIFY(QFile::exists(path(QStringLiteral("walk.show"))));
    QString reason;
    std::optional<ShowPairing> back = loadShowFile(buffer, reason);
    QVERIFY2(back, qPrintable(reason));
    QCOMPARE(*back, pairing);

    // The pair moved elsewhere together: the sound is found in its new place.
    const QString moved = path(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(moved + QStringLiteral("/sounds")));
    // Only the show file is really moved. The buffer file's path serves to find it and to resolve
    // the sound's path, and no walk.dat exists in either folder.
    QVERIFY(QFile::rename(path(QStringLiteral("walk.show")), moved + QStringLiteral("/walk.show")));
    back = loadShowFile(moved + QStringLiteral("/walk.dat"), reason);
    QVERIFY(back);
    QCOMPARE(back->audioPath, moved + QStringLiteral("/sounds/song.ogg"));

    // None beside a buffer file: nothing, and no reason.
    QVERIFY(!loadShowFile(path(QStringLiteral("other.dat")), reason));
    // An empty reason tells a buffer file without a show file from one whose show file was
    // refused; both give no pairing.
    QCOMPARE(reason, QString());
}

void TestShowFile::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("audio=song.wav\n");
    QTest::newRow("cut short") << QByteArray("{\"audio\": \"song.wav\", \"offs");
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("an array") << QByteArray("[1, 2]");
    // A show file with no bytes is refused with a reason, unlike one that does not exist.
    QTest::newRow("empty") << QByteArray();
}

void TestShowFile::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    const QString buffer = path(QStringLiteral("walk.dat"));
    QFile file(showFilePath(buffer));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes, which loadShowFile() then reads through a file object
    // of its own.
    file.close();
    QString reason;
    QVERIFY(!loadShowFile(buffer, reason));
    QCOMPARE(reason, QDir::toNativeSeparators(showFilePath(buffer)) +
                         QStringLiteral(" is not a show file."));
}

// Nothing is read from what is not a regular file, and nothing waits on it.
void TestShowFile::whatIsNoFileIsRefusedUnread_data()
{
    QTest::addColumn<QString>("target"); // what walk.show links to; empty: a FIFO itself
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << QString() << "is not a regular file.";
    // This device never comes to an end, so reading it whole would not return.
    QTest::newRow("a link to /dev/zero") << "/dev/zero"
                                         << "is not a regular file.";
    // The target is a relative name, resolved from the link's own folder, and so leads back to the
    // link.
    QTest::newRow("a link to itself") << "walk.show"
                                      << "cannot be read: ";
    // A link whose target is gone still counts as something standing there: it gives a reason,
    // where a missing show file gives none.
    QTest::newRow("a link to nothing") << "gone.show"
                                       << "cannot be read: ";
}

void TestShowFile::whatIsNoFileIsRefusedUnread()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString buffer = path(QStringLiteral("walk.dat"));
    const QString show = showFilePath(buffer);
    // The damaged-file test leaves its walk.show behind, and neither mkfifo nor link would replace
    // it.
    QFile::remove(show);
    // The check macros return from the function on failure, so the clean-up hangs on the scope.
    // Removing a link takes away the link and not its target.
    const auto removed = qScopeGuard([&show] { QFile::remove(show); });
    if (target.isEmpty())
        QCOMPARE(::mkfifo(QFile::encodeName(show).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(target, show));
    QString why;
    QVERIFY(!loadShowFile(buffer, why));
    // Only the start is compared, which leaves open what follows "cannot be read: ".
    QVERIFY2(why.startsWith(QDir::toNativeSeparators(show) + QLatin1Char(' ') + reason),
             qPrintable(why));
}

void TestShowFile::farTimesAreHeld()
{
    // The two kinds of time are treated differently. An offset out of range is held at the limit,
    // so -1e300 becomes -86400000. Markers out of range are dropped: -3, 1e19 and 86400001 go,
    // while 86400000 itself stays. 7.9 is cut to 7, and "12" is dropped because it is a string.
    const QByteArray bytes("{\"offsetMs\": -1e300, \"markers\": [5, -3, 1e19, 86400001, 7.9, "
                           "\"12\", 86400000]}");
    QString reason;
    const std::optional<ShowPairing> pairing =
        parseShowFile(bytes, path(QStringLiteral("walk.dat")), reason);
    QVERIFY2(pairing, qPrintable(reason));
    QCOMPARE(pairing->offsetMs, -86400000);
    // The inner parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(pairing->markers, (QList<qint64>{5, 7, 86400000}));
}

void TestShowFile::beatGridIsAddedOnlyWhereThereIsOne()
{
    const QString buffer = path(QStringLiteral("walk.dat"));
    ShowPairing pairing{path(QStringLiteral("song.wav")), 120, {500, 1000}};
    // Without a beat grid: the bytes as they always were.
    const QByteArray plain = showFileBytes(pairing, buffer);
    // QJsonObject keeps its keys sorted, which puts "markers" before "offsetMs" whatever the order
    // of insertion.
    QCOMPARE(plain, QByteArray("{\n"
                               "    \"audio\": \"song.wav\",\n"
                               "    \"markers\": [\n"
                               "        500,\n"
                               "        1000\n"
                               "    ],\n"
                               "    \"offsetMs\": 120\n"
                               "}\n"));
    pairing.tempoBpm = 117.5;
    pairing.firstBeatMs = -40;
    const QByteArray gridded = showFileBytes(pairing, buffer);
    QVERIFY(gridded.contains("\"tempoBpm\": 117.5"));
    QVERIFY(gridded.contains("\"firstBeatMs\": -40"));
    QString reason;
    QCOMPARE(parseShowFile(gridded, buffer, reason), std::optional<ShowPairing>(pairing));
    // What a reader that knows no beat grid reads: the same as without one.
    QJsonObject object = QJsonDocument::fromJson(gridded).object();
    // Taking out the two keys has to give the plain bytes exactly, so a beat grid may add members
    // but not change any other.
    object.remove(QStringLiteral("tempoBpm"));
    object.remove(QStringLiteral("firstBeatMs"));
    QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Indented), plain);
    // A beat grid alone is something to keep; a tempo of none or nonsense is none.
    const ShowPairing gridAlone{QString(), 0, {}, 90, 0};
    QVERIFY(!gridAlone.isEmpty());
    // A tempo of -5 counts as no beat grid, and the first beat of 300 does not keep the pairing
    // from being empty.
    const std::optional<ShowPairing> odd =
        parseShowFile("{\"tempoBpm\": -5, \"firstBeatMs\": 300}", buffer, reason);
    QVERIFY(odd);
    QVERIFY(odd->isEmpty());
    // The first beat is held at the same lower limit as the offset in farTimesAreHeld().
    QCOMPARE(
        parseShowFile("{\"tempoBpm\": 1e9, \"firstBeatMs\": -1e300}", buffer, reason)->firstBeatMs,
        -86400000);
}

void TestShowFile::failedSaveKeepsTheOldFile()
{
    const QString buffer = path(QStringLiteral("walk.dat"));
    const ShowPairing old{path(QStringLiteral("old.wav")), 0, {100}};
    QSaveFile first(showFilePath(buffer));
    QCOMPARE(saveShowFile(first, old, buffer), QString());
    const QByteArray before = readAll(showFilePath(buffer));

    // The names and markers come to far more than the 10 bytes of room below, so the save has to
    // fail part of the way.
    const ShowPairing next{path(QStringLiteral("a much longer name of a new song.flac")),
                           900,
                           {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    FullDiskSaveFile full(showFilePath(buffer), 10);
    QCOMPARE(saveShowFile(full, next, buffer), QStringLiteral("No space left on device"));
    // QSaveFile writes to a temporary file and puts it in place only on commit, so the old bytes
    // stay until a save has succeeded.
    QCOMPARE(readAll(showFilePath(buffer)), before);
    // The temporary file would lie in this same folder. As `full` still exists here,
    // saveShowFile() itself has to have got rid of it; the folders left by earlier tests are not
    // listed.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("walk.show")});
}

void TestShowFile::emptyPairingRemovesTheFile()
{
    const QString buffer = path(QStringLiteral("walk.dat"));
    QSaveFile first(showFilePath(buffer));
    QCOMPARE(saveShowFile(first, {path(QStringLiteral("song.wav")), 0, {}}, buffer), QString());
    QVERIFY(QFile::exists(showFilePath(buffer)));
    QSaveFile second(showFilePath(buffer));
    // Saving a pairing with nothing in it succeeds by removing the file already there, so no stale
    // pairing is loaded next time.
    QCOMPARE(saveShowFile(second, {}, buffer), QString());
    QVERIFY(!QFile::exists(showFilePath(buffer)));
    // Markers alone are worth a file.
    QSaveFile third(showFilePath(buffer));
    QCOMPARE(saveShowFile(third, {QString(), 0, {500}}, buffer), QString());
    QString reason;
    QCOMPARE(loadShowFile(buffer, reason)->markers, QList<qint64>{500});
}

QTEST_GUILESS_MAIN(TestShowFile)
#include "tst_showfile.moc"
