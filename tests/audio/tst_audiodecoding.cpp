// Decoding sound files for the audio track: every format the track takes
// comes out as mono samples at the decode rate with its clicks where they
// were, a file that is no sound is refused with a reason naming it, so is a
// sound a show cannot use (a header's rate out of bounds, longer than an
// hour) while a header's claimed length is not trusted, and the threaded
// decode reports progress and its outcome in the caller's thread.

#include "audio/AudioDecoding.h"
#include "support/ClickTrack.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace seq;
using namespace seq::audio;

namespace {

// The folder comes from a macro that the compiler joins to the literal, so the fixtures are found
// wherever the test is started from.
QString dataFile(const char *name)
{
    return QStringLiteral(SERVO_TEST_SOURCE_DIR "/audio/data/") + QLatin1String(name);
}

// FLAC's largest length: 36 bits of samples.
constexpr qint64 kLargestFlacLength = (qint64(1) << 36) - 1;

} // namespace

// Qt Test runs each function once for every row of its _data partner. Most tests write a synthetic
// track into dir_, decode it and compare the result with the track's own fields. The compressed
// formats are read from fixtures instead. The last three go through AudioDecoding's signals rather
// than decodeAudioFile, so they need a running event loop.
class TestAudioDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickTrackKeepsItsOnsets_data();
    void clickTrackKeepsItsOnsets();
    void compressedFormatsDecode_data();
    void compressedFormatsDecode();
    void filesThatAreNoSoundAreRefused_data();
    void filesThatAreNoSoundAreRefused();
    void aClaimedLengthIsNotTrusted_data();
    void aClaimedLengthIsNotTrusted();
    void soundsAShowCannotUseAreRefused_data();
    void soundsAShowCannotUseAreRefused();
    void threadedDecodeReportsProgressAndResult();
    void threadedDecodeRefusesWithTheReason();
    void cancelledDecodeSaysNothing();

private:
    // One folder serves all tests and rows and goes with the object. Rows that form the same name,
    // such as the two claims at 44.1 kHz, write to the same path, so a file is good only for the
    // row that wrote it.
    QTemporaryDir dir_;
};

void TestAudioDecoding::clickTrackKeepsItsOnsets_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("44.1 kHz mono") << 44100 << 1;
    QTest::newRow("44.1 kHz stereo") << 44100 << 2;
    QTest::newRow("48 kHz stereo, resampled") << 48000 << 2;
    QTest::newRow("8 kHz mono, resampled") << 8000 << 1;
}

// Writes a WAV with known clicks, decodes it, and finds the clicks again in the samples. One lies
// at the very start and one 100 ms before the end, so a sound cut or shifted at either edge shows
// up.
void TestAudioDecoding::clickTrackKeepsItsOnsets()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    test::ClickTrack track;
    track.sampleRate = rate;
    track.channels = channels;
    track.lengthMs = 1500;
    track.onsetsMs = {0, 250, 1020, 1400};
    // Rate and channel count are in the name, as in click-48000-2.wav, so each row has a file of
    // its own.
    const QString path = dir_.filePath(QStringLiteral("click-%1-%2.wav").arg(rate).arg(channels));
    QVERIFY(track.write(path));

    QString reason;
    const std::optional<DecodedAudio> audio = decodeAudioFile(path, reason);
    QVERIFY2(audio, qPrintable(reason));
    QCOMPARE(audio->sampleRate, kDecodeRate);
    QVERIFY(qAbs(audio->durationMs() - track.lengthMs) <= 2);
    // Mixed down, not averaged with silence: a click is as loud as written.
    const std::vector<float> samples = audio->samples(0, audio->frames());
    // The vector must not be empty here, since the end iterator cannot be dereferenced; the
    // duration check above has seen to that. Halving a click within these bounds gives 0.425 at
    // most, and doubling it gives 1.4 or more, so both a mix with silence and a plain sum of two
    // channels fail.
    const auto loudest = *std::max_element(samples.begin(), samples.end());
    QVERIFY2(loudest > 0.7f && loudest < 0.85f, qPrintable(QString::number(loudest)));
    const QList<qint64> onsets =
        test::onsetsOf(samples.data(), qsizetype(samples.size()), audio->sampleRate);
    // Equal counts come first because the loop indexes both lists by the same i.
    QCOMPARE(onsets.size(), track.onsetsMs.size());
    for (qsizetype i = 0; i < onsets.size(); ++i)
        QVERIFY2(qAbs(onsets[i] - track.onsetsMs[i]) <= 1,
                 qPrintable(QStringLiteral("%1 for %2").arg(onsets[i]).arg(track.onsetsMs[i])));
}

void TestAudioDecoding::compressedFormatsDecode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("delayMs");     // the codec's delay, at most: every onset moves by it
    QTest::addColumn<int>("toleranceMs"); // what it smears around that
    QTest::addColumn<int>("paddingMs");   // what it adds at the end, at most
    // Lossless, so no delay is allowed: the duration must be 998 to 1002 ms and the clicks within
    // 1 ms.
    QTest::newRow("FLAC") << dataFile("click.flac") << 0 << 1 << 2;
    QTest::newRow("Ogg Vorbis") << dataFile("click.ogg") << 0 << 5 << 30;
    // The encoder's delay stays in (about 1600 samples), and the last frame is whole.
    QTest::newRow("MP3") << dataFile("click.mp3") << 80 << 2 << 120;
}

// The first click gives the delay common to the whole file, and each click is then judged against
// that delay. A codec may thus move the sound as a whole, but may not stretch it or scatter its
// clicks.
void TestAudioDecoding::compressedFormatsDecode()
{
    QFETCH(QString, file);
    QFETCH(int, delayMs);
    QFETCH(int, toleranceMs);
    QFETCH(int, paddingMs);
    QString reason;
    const std::optional<DecodedAudio> audio = decodeAudioFile(file, reason);
    QVERIFY2(audio, qPrintable(reason));
    QCOMPARE(audio->sampleRate, kDecodeRate);
    QVERIFY2(audio->durationMs() >= 998 && audio->durationMs() <= 1000 + paddingMs,
             qPrintable(QString::number(audio->durationMs())));
    const std::vector<float> samples = audio->samples(0, audio->frames());
    const QList<qint64> onsets =
        test::onsetsOf(samples.data(), qsizetype(samples.size()), audio->sampleRate);
    // Where the clicks of all three fixtures lie, in a sound of one second.
    const QList<qint64> expected{100, 400, 700};
    QCOMPARE(onsets.size(), expected.size());
    // Were the MP3's clicks found at 136, 436 and 737, the delay would be 36, within -2 to 80, and
    // the last click 1 ms off, within its tolerance of 2.
    const qint64 delay = onsets[0] - expected[0];
    QVERIFY2(delay >= -toleranceMs && delay <= delayMs, qPrintable(QString::number(delay)));
    for (qsizetype i = 0; i < onsets.size(); ++i)
        QVERIFY2(qAbs(onsets[i] - delay - expected[i]) <= toleranceMs,
                 qPrintable(QStringLiteral("%1 for %2").arg(onsets[i]).arg(expected[i])));
}

void TestAudioDecoding::filesThatAreNoSoundAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    // A text ending in a space is only the start of a reason, and the test then asks for more
    // words after it. One ending in a full stop must appear as it stands.
    QTest::addColumn<QString>("why");
    QTest::newRow("text named .mp3") << dataFile("words.mp3") << "words.mp3"
                                     << "cannot be decoded: ";
    QTest::newRow("WAV header alone") << dataFile("broken.wav") << "broken.wav"
                                      << "cannot be decoded: ";
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/song.wav") << "song.wav"
                                  << "cannot be read: there is no such file.";
    QTest::newRow("a folder") << QStringLiteral(SERVO_TEST_SOURCE_DIR "/audio/data") << "data"
                              << "is a folder, not a file.";
}

void TestAudioDecoding::filesThatAreNoSoundAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    QFETCH(QString, why);
    QString reason;
    QVERIFY(!decodeAudioFile(path, reason));
    // The reason has to open with the bare file name: for /nonexistent/song.wav it starts with
    // "song.wav ", without the folder.
    QVERIFY2(reason.startsWith(named + u' '), qPrintable(reason));
    QVERIFY2(reason.contains(why), qPrintable(reason));
    // A decoder's refusal goes on to say what it found.
    if (why.endsWith(u' '))
        QVERIFY2(!reason.section(why, 1).trimmed().isEmpty(), qPrintable(reason));
}

// A FLAC header may claim 2^36 - 1 samples (18 days at 44.1 kHz): the sound
// is what the file holds, and holding it costs what it holds.
void TestAudioDecoding::aClaimedLengthIsNotTrusted_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("claimed");
    QTest::newRow("44.1 kHz, the largest length") << 44100 << kLargestFlacLength;
    QTest::newRow("48 kHz, the largest length") << 48000 << kLargestFlacLength;
    // The cast makes the product 64 bits wide: 44100 * 86400 is 3,810,240,000, more than a 32-bit
    // int holds.
    QTest::newRow("44.1 kHz, a day") << 44100 << qint64(44100) * 86400;
}

// Writes a short track whose header claims far more, then checks both the decoded length and the
// memory held against what was really written.
void TestAudioDecoding::aClaimedLengthIsNotTrusted()
{
    QFETCH(int, rate);
    QFETCH(qint64, claimed);
    test::ClickTrack track;
    track.sampleRate = rate;
    const QString path = dir_.filePath(QStringLiteral("claims-%1.flac").arg(rate));
    QVERIFY(track.writeFlac(path, claimed));
    // Shows that the claim is only in the header: the file itself stays small.
    QVERIFY(QFileInfo(path).size() < 100 * 1024);
    QString reason;
    const std::optional<DecodedAudio> audio = decodeAudioFile(path, reason);
    QVERIFY2(audio, qPrintable(reason));
    // The length written is ClickTrack's default, so it is read from the track and not repeated as
    // a number.
    QVERIFY2(qAbs(audio->durationMs() - track.lengthMs) <= 2,
             qPrintable(QString::number(audio->durationMs())));
    // The samples are kept as 16-bit values in whole blocks, and this sound fits in one. Room
    // reserved for the claimed length would show here as many more bytes.
    QCOMPARE(audio->bytes(), DecodedAudio::kBlockFrames * qint64(sizeof(qint16)));
}

void TestAudioDecoding::soundsAShowCannotUseAreRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<QString>("why");
    const QString tooSlow = QStringLiteral("its sample rate is 1 Hz, and a show takes sounds of "
                                           "8000 to 384000 Hz.");
    // 10 KB of samples that would decode as 85 minutes at the decode rate.
    QTest::newRow("WAV at 1 Hz") << "wav" << 1 << qint64(5120) * 1000 << tooSlow;
    // Its 5120 seconds are also beyond the hour, yet the reason expected is the rate: that refusal
    // takes precedence over the length.
    QTest::newRow("FLAC at 1 Hz") << "flac" << 1 << qint64(5120) * 1000 << tooSlow;
    QTest::newRow("FLAC at 1 Hz behind an ID3 tag")
        << "id3.flac" << 1 << qint64(100) * 1000 << tooSlow;
    // The length is not used: this row patches a fixture instead of writing a track.
    QTest::newRow("Ogg Vorbis at 1 Hz") << "ogg" << 1 << qint64(0) << tooSlow;
    QTest::newRow("WAV at 1 MHz") << "wav" << 1000000 << qint64(20)
                                  << "its sample rate is 1000000 Hz, and a show takes sounds of "
                                     "8000 to 384000 Hz.";
    // Silence, stored as one value a block: 0.7 MB.
    QTest::newRow("an hour and two seconds")
        << "flac" << 44100 << qint64(3602) * 1000
        << "it lasts more than 60 minutes, the longest sound a show takes.";
}

// Makes the unusable file in one of four ways, chosen by format, then puts all of them through the
// same check. The format is also the file's suffix, so the tagged FLAC is unusable.id3.flac.
void TestAudioDecoding::soundsAShowCannotUseAreRefused()
{
    QFETCH(QString, format);
    QFETCH(int, rate);
    QFETCH(qint64, lengthMs);
    QFETCH(QString, why);
    const QString path = dir_.filePath(QStringLiteral("unusable.") + format);
    test::ClickTrack track;
    track.sampleRate = rate;
    track.lengthMs = lengthMs;
    // Without clicks the track is silence, which keeps the hour-long FLAC small.
    track.onsetsMs.clear();
    if (format == u"wav") {
        QVERIFY(track.write(path));
    } else if (format == u"flac") {
        QVERIFY(track.writeFlac(path));
    } else if (format == u"id3.flac") {
        // An ID3v2.3 tag of 20 bytes, its size in 7-bit bytes.
        QVERIFY(track.writeFlac(path));
        // Closed at the end of this branch, so the bytes are written out before the size and the
        // decoding are checked.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray flac = file.readAll();
        // Reading left the position at the end. From the start, tag and sound overwrite the old
        // content completely, as together they are 30 bytes longer.
        file.seek(0);
        // The length of 10 must be given, or the array would end at the first zero byte. 0x14 is
        // the 20 bytes that follow the header.
        file.write(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + QByteArray(20, '\0') + flac);
    } else {
        // The rate in Vorbis's identification header, 12 bytes into the first packet.
        QFile source(dataFile("click.ogg"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // An Ogg page header has 27 bytes, the last of them counting the entries of the segment
        // table that follows. With one entry the packet starts at 28. The unsigned cast keeps
        // counts above 127 from turning negative.
        const qsizetype packet = 27 + quint8(bytes[26]);
        // Makes sure the offset is right before bytes are replaced there.
        QVERIFY(bytes.mid(packet, 7) == "\x01vorbis");
        // The rate is a 32-bit little-endian number, so these four bytes are 1 Hz. It follows the
        // 7 bytes of type and name, 4 of version and 1 of channels.
        bytes.replace(packet + 12, 4, QByteArray("\x01\x00\x00\x00", 4));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    QString reason;
    QVERIFY(!decodeAudioFile(path, reason));
    // The whole sentence is compared, so rewording a refusal means changing the rows too.
    QCOMPARE(reason, QFileInfo(path).fileName() + QStringLiteral(" cannot be used: ") + why);
}

void TestAudioDecoding::threadedDecodeReportsProgressAndResult()
{
    test::ClickTrack track;
    track.lengthMs = 20000;
    const QString path = dir_.filePath(QStringLiteral("long.wav"));
    QVERIFY(track.write(path));

    AudioDecoding decoding;
    // The spies are connected before the decode starts, so no early signal is missed.
    QSignalSpy progress(&decoding, &AudioDecoding::progressed);
    QSignalSpy decoded(&decoding, &AudioDecoding::decoded);
    QSignalSpy refused(&decoding, &AudioDecoding::refused);
    QThread *const caller = QThread::currentThread();
    QThread *heardIn = nullptr;
    connect(&decoding, &AudioDecoding::progressed, this,
            [&] { heardIn = QThread::currentThread(); });
    decoding.start(path);
    // The wait runs the event loop and counts only a signal that arrives during it. Nothing
    // between start and here may process events, or the result could come too soon and the wait
    // time out.
    QVERIFY(decoded.wait(30000));
    QCOMPARE(refused.size(), 0);
    QCOMPARE(decoded.at(0).at(0).toString(), path);
    const auto audio = decoded.at(0).at(1).value<std::shared_ptr<const DecodedAudio>>();
    // The pointer is also null when the argument does not hold exactly this type.
    QVERIFY(audio);
    QVERIFY(qAbs(audio->durationMs() - track.lengthMs) <= 2);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // The same percentage may come twice, but it may never fall.
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() >= progress.at(i - 1).at(0).toInt());
    QCOMPARE(heardIn, caller);
}

void TestAudioDecoding::threadedDecodeRefusesWithTheReason()
{
    AudioDecoding decoding;
    QSignalSpy decoded(&decoding, &AudioDecoding::decoded);
    QSignalSpy refused(&decoding, &AudioDecoding::refused);
    decoding.start(dataFile("words.mp3"));
    QVERIFY(refused.wait(30000));
    QCOMPARE(decoded.size(), 0);
    // The reason is the second argument of the signal.
    QVERIFY(
        refused.at(0).at(1).toString().startsWith(QStringLiteral("words.mp3 cannot be decoded")));
}

// Cancels a decode straight after its start, gives late signals time to arrive, and then uses the
// same object again.
void TestAudioDecoding::cancelledDecodeSaysNothing()
{
    test::ClickTrack track;
    track.lengthMs = 60000;
    const QString path = dir_.filePath(QStringLiteral("minute.wav"));
    QVERIFY(track.write(path));
    AudioDecoding decoding;
    QSignalSpy decoded(&decoding, &AudioDecoding::decoded);
    QSignalSpy refused(&decoding, &AudioDecoding::refused);
    decoding.start(path);
    decoding.cancel();
    // No events are processed in between, so cancel itself must leave the decode stopped by the
    // time it returns.
    QVERIFY(!decoding.isRunning());
    // Runs the event loop, so that a signal still queued from the cancelled decode would be
    // delivered and counted.
    QTest::qWait(100);
    QCOMPARE(decoded.size(), 0);
    QCOMPARE(refused.size(), 0);
    // A new decode after it goes through.
    decoding.start(dataFile("click.flac"));
    QVERIFY(decoded.wait(30000));
    // Exactly one result: the cancelled decode has not added its own.
    QCOMPARE(decoded.size(), 1);
}

// A QCoreApplication is enough: it has the event loop the signals need, and no display is
// required.
QTEST_GUILESS_MAIN(TestAudioDecoding)
#include "tst_audiodecoding.moc"
