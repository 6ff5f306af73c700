// motion-from-sound: the buffer file it writes holds the steps the timeline's
// "Motion from Sound..." makes of the same sound, on the channel asked for
// and in the sequence asked for, the rest of the file as it was; a command
// line it cannot use is refused naming what is wrong, and steps that would
// not fit are refused with the tolerance that would, nothing written.

#include "audio/AudioDecoding.h"
#include "cli/CliProcess.h"
#include "files/FileFormat.h"
#include "recording/SoundMotion.h"
#include "support/ClickTrack.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace seq;
using namespace seq::test;

namespace {

// Sequence n holds counts[n] steps of 500 ms.
QByteArray bufferFile(const QList<int> &counts)
{
    SequenceStore store;
    for (int n = 0; n < counts.size(); ++n) {
        store.StepCount[n] = std::int16_t(counts[n]);
        for (int k = 0; k < counts[n]; ++k) {
            // Channels lie 9 apart while k % 7 moves a position by at most 6, so their ranges
            // never overlap: channel 0 stays in 40..46 and channel 1 in 49..55. A mixed-up channel
            // or a shifted step therefore shows in a comparison.
            for (int c = 0; c < kChannels; ++c)
                store.Sequences[n].position(c, k) = std::uint8_t(40 + 9 * c + k % 7);
            store.Sequences[n].StepTime[k] = 500;
        }
    }
    // Both results are dereferenced unchecked, so counts must be ones that BufferData::from and
    // writeBufferFile accept.
    return *files::writeBufferFile(*files::BufferData::from(Configuration(), store), nullptr,
                                   files::StepLimit::None);
}

// Turns a sequence of a parsed file into the Steps that SoundMotion takes and returns, so file
// contents and library results compare directly. Slots past stepCount are not looked at.
Steps stepsOf(const files::BufferData &data, int sequence)
{
    Steps steps;
    for (int k = 0; k < data.stepCount[sequence]; ++k) {
        Step step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[std::size_t(c)] = data.sequences[sequence].position(c, k);
        step.durationMs = data.sequences[sequence].StepTime[k];
        steps << step;
    }
    return steps;
}

} // namespace

// initTestCase makes one sound and one input file that the tests share, so a test must leave both
// as they are and write its results under names of its own. The folder goes with the object.
class TestCliMotion : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString sound_;
    QString in_;

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP in initTestCase skips the whole class, so a build without the program reports a
        // skip and not a row of failures.
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
        ClickTrack click;
        click.lengthMs = 2500;
        click.onsetsMs = {300, 700, 1200, 1900};
        click.clickMs = 120;
        sound_ = dir_.filePath(QStringLiteral("voice.wav"));
        QVERIFY(click.write(sound_));
        in_ = dir_.filePath(QStringLiteral("show.dat"));
        // Sequence 1 is the one given motion; sequence 0 has a different length, so a result put
        // into the wrong one is noticed.
        QVERIFY(writeBytes(in_, bufferFile({4, 3})));
    }

    void theTimelinesStepsAreWritten()
    {
        const QString out = dir_.filePath(QStringLiteral("out.dat"));
        const CliRun run =
            runCli({"motion-from-sound", "--audio", sound_, "--channel", "3", "--closed", "0",
                    "--open", "30", "--sequence", "1", "--tolerance", "1.5", in_, "-o", out});
        QVERIFY2(run.exitCode == 0, run.shown().constData());
        const files::ReadResult<files::BufferData> written = files::readBufferFile(fileBytes(out));
        QVERIFY(written.ok());
        const files::ReadResult<files::BufferData> read = files::readBufferFile(fileBytes(in_));
        QVERIFY(read.ok());

        // The same steps as the library makes of the decoded sound.
        QString reason;
        const std::optional<audio::DecodedAudio> sound = audio::decodeAudioFile(sound_, reason);
        QVERIFY2(sound, qPrintable(reason));
        SoundMotionShape shape;
        shape.channel = 3;
        // A position unit is half a degree: --closed 0 is kCentre itself and --open 30 is 60 units
        // above it.
        shape.closed = kCentre;
        shape.open = kCentre + 60;
        shape.toleranceDegrees = 1.5;
        SoundMotionPart part;
        // The part only points at the decoded audio, so sound has to outlive its use in
        // SoundMotion.
        part.audio = &*sound;
        part.toMs = wholeUnitsEnd(0, sound->durationMs());
        // The motion is laid over the three steps already in sequence 1, read back from the input
        // file so that both sides start from the same data.
        const Steps expected = SoundMotion(part, shape).applied(stepsOf(*read.data, 1));
        // The input had three steps; without this check, a sound that yielded no motion could
        // leave both sides equal and prove nothing.
        QVERIFY(expected.size() > 8);
        QCOMPARE(stepsOf(*written.data, 1), expected);
        QCOMPARE(stepsOf(*written.data, 0), stepsOf(*read.data, 0));
        QVERIFY(run.err.contains(QStringLiteral("written to %1").arg(out)));

        // Without -o the same file goes to standard output.
        const CliRun plain =
            runCli({"motion-from-sound", "--audio", sound_, "--channel", "3", "--closed", "0",
                    "--open", "30", "--sequence", "1", "--tolerance", "1.5", in_});
        QVERIFY2(plain.exitCode == 0, plain.shown().constData());
        QCOMPARE(plain.out, QString::fromUtf8(fileBytes(out)));
    }

    void aCommandLineItCannotUseIsRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("told");
        // A complete set of options except for the sound, so the first row fails for that alone.
        // The channel and angle rows spell theirs out because they change one of these values.
        const QStringList base{"--channel", "3", "--closed", "0", "--open", "30"};
        QTest::newRow("no sound") << base << "needs --audio";
        QTest::newRow("channel 12")
            << QStringList{"--audio", "SOUND", "--channel", "12", "--closed", "0", "--open", "30"}
            << "--channel takes a channel 0 .. 11, not \"12\"";
        QTest::newRow("angle past the end")
            << QStringList{"--audio", "SOUND", "--channel", "3", "--closed", "0", "--open", "70"}
            << "--open takes an angle -63.5 .. 63.5 degrees, not \"70\"";
        QTest::newRow("band upside down")
            << QStringList{"--audio", "SOUND", "--band", "3000-300"} + base
            << "--band takes LOW-HIGH in Hz";
        // The value starts with a dash, yet has to be read as the tolerance and not as another
        // option.
        QTest::newRow("negative tolerance")
            << QStringList{"--audio", "SOUND", "--tolerance", "-1"} + base
            << "--tolerance takes 0 .. 64 degrees, not \"-1\"";
        // Wrong only because the command is run without -o, which would send the buffer file to
        // standard output.
        QTest::newRow("json to standard output") << QStringList{"--audio", "SOUND", "--json"} + base
                                                 << "give the buffer file a file with --output";
    }
    void aCommandLineItCannotUseIsRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, told);
        // SOUND is replaced wherever it occurs inside an option, so no other option in the rows
        // may contain it.
        options.replaceInStrings(QStringLiteral("SOUND"), sound_);
        const CliRun run = runCli(QStringList{"motion-from-sound"} + options + QStringList{in_});
        // 2 marks a command line that cannot be used; steps that do not fit end with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(told), run.shown().constData());
        QVERIFY(run.out.isEmpty());
    }

    void stepsThatDoNotFitAreRefused()
    {
        // Fifteen sequences of 114 steps leave the flash room for 8.
        QList<int> counts(kSequences, 114);
        // The target sequence starts empty, so the limit of 8 comes from the 15 * 114 = 1710 steps
        // held by the others.
        counts[2] = 0;
        const QString full = dir_.filePath(QStringLiteral("full.dat"));
        QVERIFY(writeBytes(full, bufferFile(counts)));
        const QString out = dir_.filePath(QStringLiteral("never.dat"));
        const CliRun run =
            runCli({"motion-from-sound", "--audio", sound_, "--channel", "0", "--closed", "0",
                    "--open", "30", "--sequence", "2", "--tolerance", "0", full, "-o", out});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("but only 8 fit in the sequence and the flash")),
                 run.shown().constData());
        // Only the end of the sentence is checked, so the suggested tolerance may change with the
        // motion algorithm without breaking this test.
        QVERIFY2(run.err.contains(QStringLiteral("° would fit.")), run.shown().constData());
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestCliMotion)
#include "tst_climotion.moc"
