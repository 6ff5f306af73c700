// servo-sequencer-cli check, export and import as a user runs them: what
// the program's own reader says of a file, and a sequence through CSV and
// back into a buffer file, identical, or refused with nothing written.

#include "cli/CliProcess.h"
#include "data/SequenceData.h"
#include "files/SequenceTable.h"
#include "link/Commands.h"
#include "timeline/TimelineModel.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace seq;
using namespace seq::test;

namespace {

// Sequence n of `counts[n]` steps, every step distinct; durations in whole
// 20 ms, some of them too short for the servos to arrive.
std::unique_ptr<Declaration> filled(const QList<int> &counts)
{
    // Sequences past the end of counts keep the step count a new Declaration has. A count of 0
    // leaves a sequence without steps but still in its place, so {0, 12} fills sequence 1, not 0.
    auto d = std::make_unique<Declaration>();
    for (int n = 0; n < kSequences && n < counts.size(); ++n) {
        d->store.StepCount[n] = std::int16_t(counts[n]);
        for (int k = 0; k < counts[n]; ++k) {
            // Positions run from 1 to 255, never 0: sequence 1, step 0, channel 0 gets 1 + 31 %
            // 255 = 32. A test that needs position 0 must set it by hand, as everyFileComesBack
            // does.
            for (int c = 0; c < kChannels; ++c)
                d->store.Sequences[n].position(c, k) =
                    std::uint8_t(1 + (n * 31 + k * 17 + c * 7) % 255);
            // Durations run from 20 to 800 ms in multiples of 20, so a filled file is on the
            // board's 20-ms grid until a test changes a step. Sequence 4, step 0 lasts 20 * (1 +
            // 4) = 100 ms.
            d->store.Sequences[n].StepTime[k] = std::int16_t(20 * (1 + (n + k) % 40));
        }
    }
    // The comma and the quotation marks make the CSV header quote and double these labels.
    // Channels 1 to 3 keep their default names, and messagesInPlainWords relies on finding Ch3 in
    // the file.
    d->config.ChannelLabel[0] = QStringLiteral("Hip, right");
    d->config.ChannelLabel[4] = QStringLiteral("Knee \"R\"");
    d->config.SequenceName[1] = QStringLiteral("Walk");
    d->config.SequenceName[4] = QStringLiteral("Wave, twice");
    // Fewer channels than a step holds: check reports 9 as shown, while a CSV table still has a
    // column for each of the 12.
    d->config.ChannelCount = 9;
    return d;
}

// A folder of its own for one test, deleted with its contents when the object goes out of scope.
// Keep the object alive until the last command that uses its paths has ended.
class Files {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        // A failed write gives a null path, so the command that gets it fails in the test instead
        // of reading an unwritten file.
        return writeBytes(path, bytes) ? path : QString();
    }
    // This names a file without making it, for targets that must not exist before the command
    // runs.
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    // The names come sorted, which lets importRefused compare them with a fixed list.
    QStringList names() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir dir_;
};

// The too-short steps of sequence n as the timeline lists them.
QStringList timelineListing(const Declaration &d, int n, double speed)
{
    // The expected lines come from the timeline's own model rather than from fixed text, so check
    // and the timeline cannot drift apart unnoticed. The speed is in seconds per 60 degrees, the
    // unit of check's heading.
    TimelineSequence sequence = TimelineSequence::fromRecord(
        d.store.Sequences[n], d.store.StepCount[n], TimelineChannels::from(d.config));
    sequence.servoSpeed = speed;
    QStringList lines;
    for (const QString &line : TimelineModel(sequence).tooShortListing())
        lines << QStringLiteral("  Sequence %1: %2").arg(n).arg(line);
    // The line layout, with two spaces and the sequence number in front, is check's own. A change
    // to that layout must be made here as well.
    return lines;
}

} // namespace

class TestCliFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a build without the command line
        // program reports no failures here.
        if (!QFileInfo(cliProgram()).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
    }

    void checkBufferFile_data()
    {
        // An empty speed means that --servo-speed is left out and the program's default applies.
        QTest::addColumn<QString>("speed");
        QTest::newRow("default speed") << QString();
        QTest::newRow("fast servos") << "0.05";
        QTest::newRow("slow servos") << "1";
    }

    // The steps, bytes and names of every sequence, the flash they take of
    // 24064, and the too-short steps exactly as the timeline lists them.
    void checkBufferFile()
    {
        QFETCH(QString, speed);
        // The two filled sequences take 12 * 14 = 168 and 30 * 14 = 420 bytes, together the 588 of
        // the Flash line. The empty ones between them show that sequences without steps are listed
        // as well.
        const auto d = filled({0, 12, 0, 0, 30});
        Files files;
        const QString path = files.write("walk.dat", bufferFileOf(*d));
        QStringList arguments{"check", path};
        if (!speed.isEmpty())
            arguments << "--servo-speed" << speed;
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 0, run.shown());
        const QStringList lines = run.outLines();
        QCOMPARE(lines.value(0), path + ": a buffer file");
        QCOMPARE(lines.value(1), QStringLiteral("Channels shown: 9"));
        QVERIFY(lines.contains(QStringLiteral("      0  -127  127  Hip, right")));
        QVERIFY(lines.contains(QStringLiteral("       1     12    168  Walk")));
        QVERIFY(lines.contains(QStringLiteral("       4     30    420  Wave, twice")));
        QVERIFY(lines.contains(QStringLiteral("       2      0      0")));
        QVERIFY(lines.contains(QStringLiteral("Flash: 588 of 24064 bytes")));
        // 0.15 s per 60 degrees is the default the program must use when no speed is given. It is
        // repeated here, so a new default has to be changed in both places.
        const double seconds = speed.isEmpty() ? 0.15 : speed.toDouble();
        const qsizetype at =
            lines.indexOf(QStringLiteral("Steps too short at %1 s per 60\u00B0:").arg(seconds));
        QVERIFY2(at > 0, run.shown());
        const QStringList expected =
            timelineListing(*d, 1, seconds) + timelineListing(*d, 4, seconds);
        // mid without a length takes the rest of the output, so the too-short steps must come
        // last, sequence 1 before sequence 4, with nothing after them.
        QCOMPARE(lines.mid(at + 1), expected);
        if (speed.isEmpty())
            QVERIFY(expected.size() > 2); // the file has steps too short to check
        QVERIFY(expected.size() < lines.size());
    }

    // Durations the board cannot play as shown: check says which sequences,
    // how many steps and how far the board would drift, as the timeline does.
    void checkTellsTheDrift()
    {
        // The board plays 510 ms as 520, 10 ms late, and 12 such steps add up to 120 ms. The one
        // step of 499 ms becomes 500, which is the 1 ms of sequence 3.
        const auto d = filled({0, 12, 0, 3});
        for (int k = 0; k < 12; ++k)
            d->store.Sequences[1].StepTime[k] = 510;
        d->store.Sequences[3].StepTime[2] = 499;
        Files files;
        const QString path = files.write("drift.dat", bufferFileOf(*d));
        const CliRun run = runCli({"check", path});
        QVERIFY2(run.exitCode == 0, run.shown());
        const QStringList lines = run.outLines();
        const qsizetype at = lines.indexOf(QStringLiteral("The board's 20-ms grid:"));
        QVERIFY2(at > 0, run.shown());
        // Three lines are taken so that the third, the next heading, proves that no other sequence
        // is listed as off the grid.
        QCOMPARE(lines.mid(at + 1, 3),
                 (QStringList{"  Sequence 1: 12 steps off the board's 20-ms grid: the board "
                              "would end 120 ms late",
                              "  Sequence 3: 1 step off the board's 20-ms grid: the board would "
                              "end 1 ms late",
                              QStringLiteral("Steps too short at 0.15 s per 60\u00B0:")}));

        // Steps off the grid are a remark and not a failure: the status stays 0 in both forms of
        // output.
        const CliRun json = runCli({"check", path, "--json"});
        QVERIFY2(json.exitCode == 0, json.shown());
        QJsonObject event;
        for (const QString &line : json.outLines())
            if (line.contains("\"event\":\"check\""))
                event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonArray sequences = event.value("sequences").toArray();
        // The array is indexed by sequence number, empty sequences included, and offGridSteps
        // holds step numbers counted from 0, so the third step of sequence 3 appears as 2.
        QCOMPARE(sequences[1].toObject().value("boardDriftMs").toInt(), 120);
        QCOMPARE(sequences[1].toObject().value("offGridSteps").toArray().size(), 12);
        QCOMPARE(sequences[3].toObject().value("offGridSteps").toArray(), QJsonArray{2});
        QCOMPARE(sequences[4].toObject().value("offGridSteps").toArray(), QJsonArray{});

        // On the grid, it says so.
        const CliRun clean =
            runCli({"check", files.write("clean.dat", bufferFileOf(*filled({2})))});
        // If the heading were missing, -1 + 1 = 0 would pick the line with the file's name, which
        // differs from the expected text, so the comparison still fails.
        const QStringList cleanLines = clean.outLines();
        QCOMPARE(
            cleanLines.value(cleanLines.indexOf(QStringLiteral("The board's 20-ms grid:")) + 1),
            QStringLiteral("  Every step is on the board's 20-ms grid"));
    }

    void checkConfigurationFile()
    {
        // Only the configuration part is used, so no sequence needs steps.
        const auto d = filled({});
        Files files;
        const QString path = files.write(
            "robot.cfg", files::writeConfigFile(files::ConfigData::from(d->config)).value());
        const CliRun run = runCli({"check", path});
        QVERIFY2(run.exitCode == 0, run.shown());
        QCOMPARE(run.outLines().value(0), path + ": a configuration file");
        // Without steps to count, a name stands directly after its sequence number, and there is
        // no Flash line.
        QVERIFY(run.outLines().contains(QStringLiteral("       4  Wave, twice")));
        QVERIFY(run.outLines().contains(QStringLiteral("      4  -127  127  Knee \"R\"")));
        QVERIFY(!run.out.contains("Flash:"));
    }

    void checkRefusedFile_data()
    {
        // Each row is a replacement made in a sound file. The data function and the test must
        // build that file from the same counts, or the text to replace would not be found.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        const auto d = filled({0, 3});
        const QByteArray file = bufferFileOf(*d);
        const QByteArray firstStep = files::stepLine(d->store.Sequences[1], 0);
        QByteArray badStep = firstStep;
        // The first field of a step line ends at the first tab. 300 does not fit a position, which
        // is one byte and ends at 255.
        badStep.replace(0, badStep.indexOf('\t'), "300");
        QTest::newRow("position out of range") << firstStep << badStep;
        QTest::newRow("not a number") << QByteArray(" 9 \r\n") << QByteArray(" nine \r\n");
        QTest::newRow("step count too large")
            << QByteArray("Index\r\n 0 \r\n 3 ") << QByteArray("Index\r\n 0 \r\n 300 ");
        // Here the text to replace is the whole file, which the test recognises by comparing it
        // with the bytes it built.
        QTest::newRow("cut short") << file << file.left(file.size() - 30);
    }

    // A file the reader refuses ends with 1 and the reader's own message,
    // with the line where it found the fault.
    void checkRefusedFile()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const auto d = filled({0, 3});
        QByteArray bytes = bufferFileOf(*d);
        if (from == bytes)
            bytes = to;
        else
            bytes.replace(from, to);
        // The reader runs here first, for two reasons: it gives the message the program must
        // print, and it proves that the replacement took effect, since an unchanged file would be
        // accepted.
        const files::ReadResult<files::BufferData> reader = files::readBufferFile(bytes);
        QVERIFY(!reader.ok());
        Files files;
        const QString path = files.write("bad.dat", bytes);
        const CliRun run = runCli({"check", path});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed(), QStringLiteral("servo-sequencer-cli: %1: format error: %2")
                                        .arg(path, reader.failure.describe()));
        // A file that ends too early is exempt from naming a line; the other faults must name one.
        if (reader.failure.fault != files::Fault::UnexpectedEnd)
            QVERIFY(reader.failure.describe().startsWith("line "));
        // Nothing may reach standard output before the refusal, so a script never sees half a
        // report.
        QCOMPARE(run.out, QString());
    }

    void checkMissingFile()
    {
        Files files;
        const CliRun run = runCli({"check", files.path("none.dat")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("none.dat cannot be read"), run.shown());
    }

    void messagesInPlainWords_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("from"); // replaced in a sound buffer file, or a CSV
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("status");
        QTest::newRow("control bytes in a label")
            << "check" << QByteArray("Ch3\r\n") << QByteArray("C\x01h\x1b[2J\x7f\r\n")
            << "a channel label holds a character that cannot be saved: "
               "\"C\\x01h\\x1b[2J\\x7f\""
            << 1;
        // With check, an empty "from" stands for the first step line of sequence 3. With import,
        // "from" is not used and "to" is the whole table.
        QTest::newRow("a step line of 1 value")
            << "check" << QByteArray() << QByteArray("5\r\n") << "1 value in a step line" << 1;
        QTest::newRow("a table row of 1 field")
            << "import" << QByteArray()
            << QByteArray("Ch0,Ch1,Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,Ch10,"
                          "Ch11,Time (ms)\n\x02\n")
            << "t.csv: line 2: 1 field, a step has 13" << 1;
        // There is no header here, and the row must still be judged as a step rather than passed
        // over as a heading.
        QTest::newRow("a table field of control bytes")
            << "import" << QByteArray() << QByteArray("0,0,0,0,0,0,0,0,0,0,0,0,\x05\x1b\n")
            << "field 13, \"\\x05\\x1b\", is not a whole number of ms" << 1;
        QTest::newRow("1 step imported")
            << "import" << QByteArray() << QByteArray("0,0,0,0,0,0,0,0,0,0,0,0,20\n")
            << "1 step imported into sequence 3" << 0;
    }

    // Counts in plain English, and the bytes of a file that are not text
    // shown escaped, never sent to the terminal as they are.
    void messagesInPlainWords()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, told);
        QFETCH(int, status);
        Files files;
        QByteArray bytes = bufferFileOf(*filled({0, 0, 0, 2}));
        const QByteArray firstStep = files::stepLine(filled({0, 0, 0, 2})->store.Sequences[3], 0);
        if (command == "import")
            bytes = to;
        else if (from.isEmpty())
            bytes.replace(firstStep, to);
        else
            bytes.replace(from, to);
        const QString path = files.write(command == "import" ? "t.csv" : "t.dat", bytes);
        const CliRun run =
            command == "import"
                ? runCli({"import", path, "--into", files.path("new.dat"), "--sequence", "3"})
                : runCli({"check", path});
        QVERIFY2(run.exitCode == status, run.shown());
        QVERIFY2((run.out + run.err).contains(told), run.shown());
        // Only line feeds and printable characters may come out, on either stream. A raw escape
        // byte, a tab or a carriage return would fail here.
        for (const QChar c : run.out + run.err)
            QVERIFY2(c == QLatin1Char('\n') || c.isPrint(), run.shown());
    }

    // A sound file whose sequences the board cannot hold fails the check,
    // told as programming would tell it and by how many bytes; an import
    // that makes such a file is done and says it the same way.
    void checkTooLargeForTheBoard()
    {
        // 7 * 256 + 100 = 1892 steps of 14 bytes take 26488 bytes, which is 2424 more than 24064.
        const auto d = filled({256, 256, 256, 256, 256, 256, 256, 100});
        Files files;
        const QString big = files.write("big.dat", bufferFileOf(*d));
        const CliRun run = runCli({"check", big});
        QCOMPARE(run.exitCode, 1);
        // The report is still printed in full on standard output; the failure shows in the status
        // and on standard error.
        QVERIFY(run.outLines().contains(QStringLiteral("Flash: 26488 of 24064 bytes")));
        const auto told = [](const QString &path) {
            return QStringList{outOfMemoryMessage(),
                               path + ": the sequences take 26488 bytes, 2424 more than the "
                                      "board's 24064"};
        };
        QCOMPARE(run.errLines(), told(big));

        const CliRun fits = runCli({"check", files.write("fits.dat", bufferFileOf(*filled({1})))});
        QVERIFY2(fits.exitCode == 0, fits.shown());
        QCOMPARE(fits.err, QString());

        // The target is too large before the import as well: 1792 steps take 25088 bytes. The 100
        // imported steps bring it to the 26488 of the first file, so the same two lines are
        // expected with the other path.
        const auto before = filled({256, 256, 256, 256, 256, 256, 256, 0});
        const QString target = files.write("target.dat", bufferFileOf(*before));
        const files::TableSteps steps = files::stepsOf(d->store.Sequences[7], 100);
        const QString table = files.write(
            "t.csv", files::sequenceToCsv(steps, files::ConfigData::from(d->config).channelLabel));
        const CliRun imported = runCli({"import", table, "--into", target, "--sequence", "7"});
        QVERIFY2(imported.exitCode == 0, imported.shown());
        QCOMPARE(imported.errLines(), told(target));
    }

    // Durations below 0 ms, which a buffer file holds but the board does not
    // (they would go as 0 ms), fail the check, listed and told as
    // programming tells them; an import that makes them is done and says so.
    void checkDurationsTheBoardCannotHold()
    {
        // -20 is an ordinary negative value and -32768 the lowest a 16-bit duration can hold, so
        // the limit itself is covered.
        auto d = filled({0, 0, 5});
        d->store.Sequences[2].StepTime[1] = -20;
        d->store.Sequences[2].StepTime[4] = -32768;
        Files files;
        const QString path = files.write("below.dat", bufferFileOf(*d));
        const CliRun run = runCli({"check", path});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.outLines();
        const qsizetype at = lines.indexOf("Steps the board cannot hold (0 .. 32767 ms):");
        QVERIFY2(at > 0, run.shown());
        QCOMPARE(lines.mid(at + 1),
                 (QStringList{"  Sequence 2, step 1: -20 ms", "  Sequence 2, step 4: -32768 ms"}));
        // The first line names just the first such step, and the second counts them all for the
        // file. The import below reuses the first line because the steps land in the same sequence
        // with the same numbers.
        const QStringList told{
            "Sequence 2, step 1 lasts -20 ms, which the board cannot hold: steps below 0 ms "
            "are programmed as 0 ms.",
            path + ": 2 steps last less than 0 ms, which the board cannot hold"};
        QCOMPARE(run.errLines(), told);

        const CliRun json = runCli({"check", path, "--json"});
        QCOMPARE(json.exitCode, 1);
        QJsonObject event;
        for (const QString &line : json.outLines()) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.value("event") == QJsonValue("check"))
                event = object;
        }
        QCOMPARE(event.value("unheldDurations").toArray().size(), 2);
        QCOMPARE(event.value("unheldDurations").toArray()[1].toObject().value("durationMs"),
                 QJsonValue(-32768));

        const QString table = files.write(
            "t.csv", files::sequenceToCsv(files::stepsOf(d->store.Sequences[2], 5),
                                          files::ConfigData::from(d->config).channelLabel));
        // The target does not exist yet, so the import makes it, and the 2 steps counted are those
        // of the table.
        const QString target = files.path("new.dat");
        const CliRun imported = runCli({"import", table, "--into", target, "--sequence", "2"});
        QVERIFY2(imported.exitCode == 0, imported.shown());
        QCOMPARE(imported.errLines(),
                 (QStringList{told[0], target + ": 2 steps last less than 0 ms, which the board "
                                                "cannot hold"}));
    }

    // A sequence out through CSV and back into a file where it was emptied
    // gives the original file byte for byte; --output writes the same table.
    void csvRoundTrip()
    {
        // Sequence 4 has 256 steps, the most a sequence may have, and its neighbours with steps, 1
        // and 5, show that the import leaves them alone.
        const auto d = filled({0, 12, 0, 0, 256, 7});
        Files files;
        const QString original = files.write("original.dat", bufferFileOf(*d));
        const CliRun exported = runCli({"export", original, "--sequence", "4"});
        QVERIFY2(exported.exitCode == 0, exported.shown());
        const QStringList rows = exported.outLines();
        QCOMPARE(rows.size(), 1 + 256);
        // A label with a comma is put in quotation marks, and a mark inside a label is doubled, so
        // the header still splits into 13 fields.
        QCOMPARE(rows[0],
                 QStringLiteral("\"Hip, right\",Ch1,Ch2,Ch3,\"Knee \"\"R\"\"\",Ch5,Ch6,Ch7,"
                                "Ch8,Ch9,Ch10,Ch11,Time (ms)"));
        QVERIFY(rows[1].endsWith(QStringLiteral(",%1").arg(d->store.Sequences[4].StepTime[0])));

        const QString table = files.write("walk.csv", exported.out.toUtf8());
        const CliRun toFile =
            runCli({"export", original, "--sequence", "4", "-o", files.path("out.csv"), "-q"});
        QVERIFY2(toFile.exitCode == 0, toFile.shown());
        QCOMPARE(fileBytes(files.path("out.csv")), exported.out.toUtf8());

        // The target differs from the original in sequence 4 alone. Import has to restore its step
        // count as well as its steps, or the two files would not be equal at the end.
        auto emptied = filled({0, 12, 0, 0, 0, 7});
        const QString target = files.write("target.dat", bufferFileOf(*emptied));
        const CliRun imported = runCli({"import", table, "--into", target, "--sequence", "4"});
        QVERIFY2(imported.exitCode == 0, imported.shown());
        QCOMPARE(
            imported.outLines(),
            QStringList{QStringLiteral("256 steps imported into sequence 4 of %1").arg(target)});
        QCOMPARE(fileBytes(target), fileBytes(original));
    }

    void everyFileComesBack_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("as exported") << "export";
        QTest::newRow("semicolons and decimal commas") << "semicolons";
        QTest::newRow("without the header") << "headerless";
    }

    // Export then import gives back what the window loads: position 0
    // (-64 degrees) and durations of either sign included, in the tables a
    // spreadsheet makes of it too.
    void everyFileComesBack()
    {
        QFETCH(QString, form);
        auto d = filled({0, 0, 5});
        // The ends of the angle range: (0 - 128) / 2 = -64 and (255 - 128) / 2 = 63.5 degrees.
        // filled never gives 0, so it is set here.
        d->store.Sequences[2].position(0, 0) = 0;
        d->store.Sequences[2].position(11, 4) = 255;
        d->store.Sequences[2].StepTime[1] = -20;
        d->store.Sequences[2].StepTime[2] = -32768;
        Files files;
        const QString original = files.write("original.dat", bufferFileOf(*d));
        const CliRun exported = runCli({"export", original, "--sequence", "2"});
        QVERIFY2(exported.exitCode == 0, exported.shown());
        QVERIFY(exported.out.contains("\n-64,"));
        QString table = exported.out;
        // The order matters: field commas become semicolons first, then decimal points become
        // commas. The other way round, 63.5 would end as 63;5, two fields.
        if (form == "semicolons")
            table.replace(',', ';').replace('.', ',');
        else if (form == "headerless")
            table = table.mid(table.indexOf('\n') + 1);
        const QString csv = files.write("t.csv", table.toUtf8());
        auto emptied = filled({0, 0, 0});
        const QString target = files.write("target.dat", bufferFileOf(*emptied));
        const CliRun imported = runCli({"import", csv, "--into", target, "--sequence", "2"});
        QVERIFY2(imported.exitCode == 0, imported.shown());
        QCOMPARE(fileBytes(target), fileBytes(original));
    }

    // JSON: an array with one object per step, the angles as numbers.
    void jsonExport()
    {
        // For step 5 of sequence 1, the duration is 20 * (1 + 6) = 140 ms, and channel 0 has
        // position 1 + 116 = 117, exported as (117 - 128) / 2 = -5.5 degrees.
        const auto d = filled({0, 12});
        Files files;
        const CliRun run = runCli({"export", files.write("a.dat", bufferFileOf(*d)), "--sequence",
                                   "1", "--format", "json"});
        QVERIFY2(run.exitCode == 0, run.shown());
        QJsonParseError error;
        const QJsonArray steps = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
        // Parsing the whole output as one document also proves that nothing else is printed before
        // or after the array.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(steps.size(), 12);
        const QJsonObject step = steps[5].toObject();
        QCOMPARE(step.value("step").toInt(), 5);
        QCOMPARE(step.value("durationMs").toInt(), int(d->store.Sequences[1].StepTime[5]));
        const QJsonArray angles = step.value("angles").toArray();
        QCOMPARE(angles.size(), kChannels);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(angles[c].toDouble(), (d->store.Sequences[1].position(c, 5) - kCentre) / 2.0);
    }

    // Into a file that is not there: a new buffer file with the default
    // configuration and the one sequence.
    void importMakesANewFile()
    {
        Files files;
        const files::TableSteps steps = files::stepsOf(filled({3})->store.Sequences[0], 3);
        const QString table = files.write(
            "t.csv",
            files::sequenceToCsv(steps, files::ConfigData::from(Configuration()).channelLabel));
        const QString target = files.path("new.dat");
        const CliRun run = runCli({"import", table, "--into", target, "--sequence", "15"});
        QVERIFY2(run.exitCode == 0, run.shown());
        // The result is read with the program's own reader, so the new file must be one that the
        // other commands accept.
        const auto file = files::readBufferFile(fileBytes(target));
        QVERIFY(file.ok());
        QCOMPARE(file.data->config, files::ConfigData::from(Configuration()));
        QCOMPARE(file.data->stepCount[15], std::int16_t(3));
        QCOMPARE(files::stepsOf(file.data->sequences[15], 3), steps);
    }

    void importRefused_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QList<int>>("counts"); // of the file imported into
        QTest::addColumn<bool>("damagedTarget");
        QTest::addColumn<QString>("complaint");
        const QByteArray header = "a,b,c,d,e,f,g,h,i,j,k,l,Time (ms)\n";
        const QByteArray good = "0,0,0,0,0,0,0,0,0,0,0,0,100\n";
        QTest::newRow("angle beyond the servos")
            << header + good + "0,0,0,0,0,0,0,0,0,0,0,64,100\n"
            << QList<int>{5} << false
            << "walk.csv: line 3: field 12, \"64\", is outside -64 .. 63.5 degrees";
        QTest::newRow("angle above 63.5 degrees")
            << header + good + "0,0,0,0,0,63.75,0,0,0,0,0,0,100\n"
            << QList<int>{5} << false
            << "walk.csv: line 3: field 6, \"63.75\", is outside -64 .. 63.5 degrees";
        QTest::newRow("duration too long")
            << header + "0,0,0,0,0,0,0,0,0,0,0,0,40000\n"
            << QList<int>{5} << false << "is outside -32768 .. 32767 ms";
        QByteArray tooMany = header;
        for (int k = 0; k < 257; ++k)
            tooMany += good;
        QTest::newRow("257 steps")
            << tooMany << QList<int>{5} << false << "walk.csv: line 258: more than 256 steps";
        // The file holds 8 * 256 + 200 = 2248 steps, within the limit of 2340. The 200 imported
        // into sequence 9, empty until then, make 2448, so the sum must be checked and not just
        // the table.
        QByteArray manyHere = header;
        for (int k = 0; k < 200; ++k)
            manyHere += good;
        QTest::newRow("more than 2340 in all")
            << manyHere << QList<int>{256, 256, 256, 256, 256, 256, 256, 256, 200} << false
            << "2448 steps in all";
        QTest::newRow("file refused by the reader")
            << header + good << QList<int>{5} << true << "target.dat: format error:";
    }

    // What the reader would refuse is refused: the file stays as it was and
    // nothing else is left in its folder.
    void importRefused()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QList<int>, counts);
        QFETCH(bool, damagedTarget);
        QFETCH(QString, complaint);
        Files files;
        const QString table = files.write("walk.csv", csv);
        QByteArray before = bufferFileOf(*filled(counts));
        // Spoiling the word Index makes the reader refuse the target although the table is sound.
        // An import must not overwrite a file it could not read.
        if (damagedTarget)
            before.replace("Index", "Inde");
        const QString target = files.write("target.dat", before);
        const CliRun run = runCli({"import", table, "--into", target, "--sequence", "9"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(complaint), run.shown());
        // Comparing with the bytes as written, damaged or not, shows that the target was neither
        // changed nor repaired.
        QCOMPARE(fileBytes(target), before);
        QCOMPARE(files.names(), (QStringList{"target.dat", "walk.csv"}));
    }
};

// This main makes a QCoreApplication without a GUI, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
