// The recovery copy's own lines: the sound of the audio track and the work's
// file come back as they were written, the buffer file's reader still reads
// the copy, a copy of work without a sound is what it always was, copies
// written before the sound was kept still restore, and a copy cut short or
// damaged in its own lines is refused.

#include "files/FileFormat.h"
#include "history/RecoveryCopy.h"

#include <QtTest>

using namespace seq;
using files::ShowPairing;

namespace {

// Work of a few steps whose channel 0 is called `label`.
std::unique_ptr<files::BufferData> work(const QString &label)
{
    Declaration d;
    d.config.ChannelLabel[0] = label;
    d.store.StepCount[2] = 3;
    for (int k = 0; k < 3; ++k)
        d.store.Sequences[2].position(4, k) = std::uint8_t(60 + k);
    return files::BufferData::from(d.config, d.store);
}

const QByteArray kFileLine = "Recovery copy of\t";

} // namespace

Q_DECLARE_METATYPE(seq::files::ShowPairing)

class TestRecoveryCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundAndFileComeBack_data()
    {
        QTest::addColumn<ShowPairing>("sound");
        QTest::addColumn<QString>("workFile");
        QTest::newRow("none") << ShowPairing() << QString();
        QTest::newRow("sound of a file")
            << ShowPairing{"/music/song.wav", 340, {100, 700}} << "/work/walk.dat";
        QTest::newRow("names that need care")
            << ShowPairing{"/m\u00fcsic/a\tb,c%41\r\n d.flac", -120, {}}
            << "/w/\u00e9t\u00e9, 50%.dat";
        QTest::newRow("markers alone") << ShowPairing{QString(), 0, {0, 20, 86400000}} << "";
        QTest::newRow("offset alone") << ShowPairing{QString(), -86400000, {}} << "";
        QTest::newRow("a beat grid") << ShowPairing{"/s.wav", 0, {40}, 117.5, -460} << "/a.dat";
        QTest::newRow("a beat grid alone") << ShowPairing{QString(), 0, {}, 90, 0} << "";
        QList<qint64> many;
        for (qint64 ms = 0; ms < 100000; ++ms)
            many << ms * 7;
        QTest::newRow("many markers") << ShowPairing{"/s.ogg", 1, many} << "/a.dat";
    }

    void soundAndFileComeBack()
    {
        QFETCH(ShowPairing, sound);
        QFETCH(QString, workFile);
        const std::unique_ptr<files::BufferData> data = work("Arm");
        const QByteArray copy = recovery::writeCopy(*data, workFile, sound).value();

        const recovery::ReadCopy read = recovery::readCopy(copy);
        QVERIFY2(read.copy, qPrintable(read.reason));
        QCOMPARE(read.copy->workFile, workFile);
        QCOMPARE(read.copy->sound, sound);
        QCOMPARE(read.copy->data->config, data->config);
        QCOMPARE(read.copy->data->stepCount, data->stepCount);
        QCOMPARE(read.copy->data->sequences[2].position(4, 2), std::uint8_t(62));

        // The buffer file's reader reads the copy as the buffer file it starts with.
        const QByteArray buffer = files::writeBufferFile(*data).value();
        QVERIFY(copy.startsWith(buffer));
        const files::ReadResult<files::BufferData> asBuffer = files::readBufferFile(copy);
        QVERIFY(asBuffer.ok());
        QCOMPARE(asBuffer.data->config, data->config);
        QCOMPARE(asBuffer.data->stepCount, data->stepCount);
        // The file's line stays the last, and the copy is one line more for a sound.
        const QByteArray own = copy.sliced(buffer.size());
        QCOMPARE(own.count("\r\n"), sound.isEmpty() ? 1 : 2);
        QVERIFY(own.sliced(own.indexOf("\r\n") + 2).isEmpty() ||
                own.sliced(own.indexOf("\r\n") + 2).startsWith(kFileLine));
    }

    // Without a sound the copy is what it was before sounds were kept, and
    // such a copy, or a bare buffer file, restores without one.
    void copiesWithoutASoundRestore()
    {
        const std::unique_ptr<files::BufferData> data = work("Old");
        const QByteArray buffer = files::writeBufferFile(*data).value();
        const QByteArray before = buffer + kFileLine + "%2Fwork%2Fold%20one.dat\r\n";
        QCOMPARE(recovery::writeCopy(*data, "/work/old one.dat").value(), before);
        QCOMPARE(recovery::writeCopy(*data, "/work/old one.dat", ShowPairing()).value(), before);

        for (const QByteArray &copy : {before, buffer}) {
            const recovery::ReadCopy read = recovery::readCopy(copy);
            QVERIFY2(read.copy, qPrintable(read.reason));
            QCOMPARE(read.copy->sound, ShowPairing());
            QCOMPARE(read.copy->workFile, copy == before ? "/work/old one.dat" : "");
            QCOMPARE(read.copy->data->config, data->config);
        }
    }

    // Cut anywhere in its own lines, or with a sound's line that is not one,
    // a copy is refused rather than restored without its sound or file.
    void cutOrDamagedOwnLinesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QString>("why");
        const std::unique_ptr<files::BufferData> data = work("Cut");
        const QByteArray buffer = files::writeBufferFile(*data).value();
        const QByteArray whole =
            recovery::writeCopy(*data, "/w/a.dat", ShowPairing{"/s.wav", 5, {1, 2}}).value();
        const qsizetype fileLine = whole.lastIndexOf(kFileLine);
        QTest::newRow("in the sound's line")
            << whole.first(buffer.size() + 20) << "it ends too early";
        QTest::newRow("in the file's line") << whole.first(fileLine + 20) << "it ends too early";
        QTest::newRow("before the last line end") << whole.chopped(1) << "it ends too early";
        QByteArray damaged = whole;
        damaged.replace("\t5\t", "\tfive\t");
        QTest::newRow("offset not a number") << damaged << "it is damaged";
        damaged = whole;
        damaged.replace("\t1,2\r\n", "\t1,,2\r\n");
        QTest::newRow("empty marker") << damaged << "it is damaged";
        damaged = whole;
        damaged.replace("\t1,2\r\n", "\r\n");
        QTest::newRow("a field short") << damaged << "it is damaged";
    }

    void cutOrDamagedOwnLinesAreRefused()
    {
        QFETCH(QByteArray, copy);
        QFETCH(QString, why);
        const recovery::ReadCopy read = recovery::readCopy(copy);
        QVERIFY(!read.copy);
        QVERIFY2(read.reason.startsWith(why), qPrintable(read.reason));
    }
};

QTEST_GUILESS_MAIN(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
