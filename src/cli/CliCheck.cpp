/*
 * Tells whether a saved file could be programmed into the board, working from the file alone.
 * runCheck() validates the arguments, reads the content and lets its kind choose the path: a
 * configuration is done once its channels and names are listed, while everything else goes to the
 * buffer reader and then through showSequences(). The helpers print text and fill one shared
 * QJsonObject alongside it, which runCheck() hands to the console at the end as the "check" event,
 * so both forms come from the same values. For a buffer that was read, the exit status rests on
 * flash capacity and on durations the board cannot hold; short or off-grid steps are listed
 * without failing the check.
 */
#include "cli/CliCheck.h"

#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "data/SequenceData.h"
#include "files/FileKind.h"
#include "flash/ImageVerification.h"
#include "link/BoardGrid.h"
#include "link/Commands.h"
#include "timeline/TimelineModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace seq::cli {

namespace {

// A row of a table, without the spaces an empty last column leaves.
QString row(QString text)
{
    // Spaces at the end of a label or name go too, as they cannot be told from padding. An empty
    // text ends the loop at once.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QJsonArray jsonList(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

void showConfiguration(const files::ConfigData &config, Console &console, QJsonObject &event)
{
    console.print(QStringLiteral("Channels shown: %1").arg(config.channelCount));
    console.print(QStringLiteral("Channel  Min   Max   Label"));
    QJsonArray channels;
    // All kChannels channels are listed, also those beyond channelCount, since the file holds
    // limits and labels for them as well.
    for (int c = 0; c < kChannels; ++c) {
        // The label is filled in last on purpose: each arg() replaces the lowest marker left in
        // the text, so a label holding "%2" would disturb the columns if it went in earlier.
        console.print(row(QStringLiteral("%1  %2 %3  %4")
                              .arg(c, 7)
                              .arg(config.constraintMin[c], 4)
                              .arg(config.constraintMax[c], 4)
                              .arg(config.channelLabel[c])));
        channels.append(QJsonObject{{QStringLiteral("label"), config.channelLabel[c]},
                                    {QStringLiteral("min"), config.constraintMin[c]},
                                    {QStringLiteral("max"), config.constraintMax[c]}});
    }
    event.insert(QStringLiteral("channelCount"), config.channelCount);
    event.insert(QStringLiteral("channels"), channels);
}

// The sequences of a buffer file: steps, bytes and names, the flash they
// take and the steps too short. An image the board cannot hold is told as
// programming would tell it, and the check fails.
bool showSequences(const QString &path, const files::BufferData &data, double servoSpeed,
                   Console &console, QJsonObject &event)
{
    // A scratch store that receives only the step counts, which is what the offsets and the total
    // are worked out from; its SequenceOffset entries are read again in the loop below. It lives
    // on the heap and ends with this function.
    auto store = std::make_unique<SequenceStore>();
    store->StepCount = data.stepCount;
    const OffsetReport report = OffsetCalc(*store);
    // The timeline takes its channels from a Configuration, so the file's settings are applied to
    // a local one and the caller's data stays as it was read.
    Configuration configuration;
    data.config.applyTo(configuration);
    const TimelineChannels channels = TimelineChannels::from(configuration);

    console.print(QStringLiteral("Sequence  Steps  Bytes  Name"));
    QJsonArray sequences;
    QStringList tooShort;
    QStringList offGrid;
    for (int n = 0; n < kSequences; ++n) {
        const int steps = data.stepCount[n];
        const int bytes = steps * kBytesPerStep;
        const QString &name = data.config.sequenceName[n];
        console.print(
            row(QStringLiteral("%1  %2  %3  %4").arg(n, 8).arg(steps, 5).arg(bytes, 5).arg(name)));
        QJsonObject sequence{{QStringLiteral("sequence"), n},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("steps"), steps},
                             {QStringLiteral("bytes"), bytes},
                             {QStringLiteral("offset"), store->SequenceOffset[n]}};
        // An empty sequence has no timeline to examine. Its JSON object therefore lacks
        // "tooShort", "offGridSteps" and "boardDriftMs", and a reader of the event must expect
        // them to be absent.
        if (steps > 0) {
            TimelineSequence timeline =
                TimelineSequence::fromRecord(data.sequences[n], steps, channels);
            // The speed comes from the command line, not from the file, and must be set before the
            // timeline is moved into the model that judges the steps.
            timeline.servoSpeed = servoSpeed;
            const QStringList listing = TimelineModel(std::move(timeline)).tooShortListing();
            for (const QString &line : listing)
                tooShort << QStringLiteral("Sequence %1: %2").arg(n).arg(line);
            // When no step is too short, the listing is one line that says so. The text output
            // keeps that line, but in JSON it would look like a finding, so it becomes an empty
            // array.
            sequence.insert(QStringLiteral("tooShort"),
                            listing == QStringList{TimelineModel::allLongEnoughText()}
                                ? QJsonArray()
                                : jsonList(listing));
            // What the board plays of durations that are not whole 20-ms units.
            const BoardDrift drift = boardDrift(
                std::vector<int>(data.sequences[n].StepTime.begin(),
                                 data.sequences[n].StepTime.begin() + std::min(steps, kSteps)));
            if (!drift.onGrid())
                offGrid << QStringLiteral("Sequence %1: %2").arg(n).arg(boardDriftText(drift));
            // Filled for each sequence with steps, also when it is on the grid: the array is then
            // empty, unlike the missing key of an empty sequence.
            QJsonArray offGridSteps;
            for (const int step : drift.offGridSteps)
                offGridSteps.append(step);
            sequence.insert(QStringLiteral("offGridSteps"), offGridSteps);
            sequence.insert(QStringLiteral("boardDriftMs"), drift.endMs);
        }
        sequences.append(sequence);
    }
    console.print(
        QStringLiteral("Flash: %1 of %2 bytes").arg(report.totalBytes).arg(kFlashCapacity));
    console.print(QStringLiteral("The board's 20-ms grid:"));
    // A default BoardDrift stands for no drift, so its text serves as the line for a file with
    // nothing off the grid.
    if (offGrid.isEmpty())
        console.print(QStringLiteral("  ") + boardDriftText(BoardDrift{}));
    for (const QString &line : offGrid)
        console.print(QStringLiteral("  ") + line);
    console.print(QStringLiteral("Steps too short at %1 s per 60\u00B0:").arg(servoSpeed));
    // A sequence with steps adds at least its "long enough" line, so an empty list here means that
    // no sequence had steps, not that they all passed.
    if (tooShort.isEmpty())
        console.print(QStringLiteral("  No sequence has steps"));
    for (const QString &line : tooShort)
        console.print(QStringLiteral("  ") + line);

    // Durations a buffer file holds but the board does not: programming
    // refuses them.
    const std::vector<UnheldDuration> unheld = unheldDurations(data.sequences, data.stepCount);
    QJsonArray unheldSteps;
    if (!unheld.empty())
        console.print(QStringLiteral("Steps the board cannot hold (0 .. %1 ms):").arg(kMaxStepMs));
    for (const UnheldDuration &step : unheld) {
        console.print(QStringLiteral("  Sequence %1, step %2: %3 ms")
                          .arg(step.sequence)
                          .arg(step.step)
                          .arg(step.durationMs));
        unheldSteps.append(QJsonObject{{QStringLiteral("sequence"), step.sequence},
                                       {QStringLiteral("step"), step.step},
                                       {QStringLiteral("durationMs"), step.durationMs}});
    }

    event.insert(QStringLiteral("sequences"), sequences);
    event.insert(QStringLiteral("flashBytes"), report.totalBytes);
    event.insert(QStringLiteral("capacity"), kFlashCapacity);
    // "fits" speaks of the capacity alone. A file that fits but has a step of -20 ms gives "fits":
    // true with an entry in "unheldDurations", and the check still fails.
    event.insert(QStringLiteral("fits"), !report.tooLarge);
    event.insert(QStringLiteral("servoSpeed"), servoSpeed);
    event.insert(QStringLiteral("unheldDurations"), unheldSteps);
    if (report.tooLarge)
        tellTooLargeForTheBoard(path, report.totalBytes, console);
    tellUnheldDurations(path, unheld, console);
    // Both conditions must hold, and both have been told by now, so a file that breaks the two
    // rules gets both explanations in one run.
    return !report.tooLarge && unheld.empty();
}

} // namespace

int runCheck(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("check"), QStringLiteral("FILE [--servo-speed S] [options]"),
        QStringLiteral("Reads a buffer or configuration file with the program's own reader and "
                       "says what it holds: the steps and flash bytes of each sequence, the "
                       "names, and the steps too short for a servo to arrive, as the timeline "
                       "lists them, and the steps the board would play other than shown "
                       "(durations not whole 20-ms units) with how far it would drift. Exits with "
                       "1 and the reader's message when the file is "
                       "refused, and when the sequences take more than the board's 24064 "
                       "bytes of flash, told as programming would tell it and by how many bytes, "
                       "or when a step lasts less than 0 ms, which the board cannot hold: every "
                       "such step is listed."));
    command.addArgument(QStringLiteral("FILE"),
                        QStringLiteral("A buffer file (.dat) or a configuration file (.cfg)."));
    command.addOption({QStringLiteral("servo-speed"),
                       QStringLiteral("The servos' speed in seconds per 60 degrees, 0.05 .. 1.00 "
                                      "(default 0.15)."),
                       QStringLiteral("S"), QStringLiteral("0.15")});
    // Exactly one FILE is accepted. A status comes back after --help or a usage error, and the
    // command must then end without reading anything.
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;
    bool ok = false;
    const double speed = command.value(QStringLiteral("servo-speed")).toDouble(&ok);
    if (!ok || !(speed >= ServoSpeed::kFastest && speed <= ServoSpeed::kSlowest))
        return command.usageError(
            QStringLiteral("--servo-speed takes 0.05 .. 1.00 seconds per 60 degrees, not \"%1\"")
                .arg(command.value(QStringLiteral("servo-speed"))));

    Console console(command.mode());
    const QString path = command.arguments()[0];
    const std::optional<FileContent> content = readContent(path, console);
    if (!content)
        return kExitFailed;
    QJsonObject event{{QStringLiteral("file"), path}};
    // Content marked as cut is not treated as a configuration even if it looks like one; it goes
    // on to the buffer reader below.
    if (!content->cut && files::fileKindOf(content->bytes) == files::FileKind::Configuration) {
        const files::ReadResult<files::ConfigData> config = files::readConfigFile(content->bytes);
        console.print(QStringLiteral("%1: a configuration file").arg(path));
        event.insert(QStringLiteral("kind"), QStringLiteral("configuration"));
        showConfiguration(*config.data, console, event);
        console.print(QStringLiteral("Sequence  Name"));
        QJsonArray names;
        for (int n = 0; n < kSequences; ++n) {
            console.print(
                row(QStringLiteral("%1  %2").arg(n, 8).arg(config.data->sequenceName[n])));
            names.append(config.data->sequenceName[n]);
        }
        // Names stand in a list of their own here, because a configuration has no sequence
        // objects; for a buffer they are part of each entry of "sequences".
        event.insert(QStringLiteral("sequenceNames"), names);
        console.event(QStringLiteral("check"), event);
        return kExitOk;
    }
    const files::ReadResult<files::BufferData> buffer = files::readBufferFile(content->bytes);
    // A refused file ends here with the reader's message and without a "check" event.
    if (!buffer.ok()) {
        tellReadFailure(path, *content, buffer.failure, console);
        return kExitFailed;
    }
    console.print(QStringLiteral("%1: a buffer file").arg(path));
    event.insert(QStringLiteral("kind"), QStringLiteral("buffer"));
    showConfiguration(buffer.data->config, console, event);
    const bool fits = showSequences(path, *buffer.data, speed, console, event);
    // Sent also when the check fails, so that the figures behind the failure reach whoever reads
    // the events.
    console.event(QStringLiteral("check"), event);
    return fits ? kExitOk : kExitFailed;
}

} // namespace seq::cli
