/*
 * Turns the command's text options into a checked shape, computes new steps for one sequence from
 * a decoded sound, and writes the resulting buffer file to standard output or a named file. Work
 * runs from cheap to costly: option checks come first, then reading the buffer file, decoding the
 * sound and computing the steps. Output comes last, once the complete bytes exist in memory, so a
 * failure in an earlier stage leaves the destination untouched. Wrong options end in a usage
 * error, later failures in kExitFailed. The helpers at the top parse numbers and bands and convert
 * stored table rows into the Steps that SoundMotion works on.
 */
#include "cli/CliMotion.h"

#include "audio/AudioDecoding.h"
#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "data/ShownText.h"
#include "files/SequenceTable.h"
#include "recording/SoundMotion.h"

#include <QRegularExpression>

namespace seq::cli {

namespace {

// Parses the whole text as a number and accepts it only within low .. high, both ends included.
// Text that is not a number and a number out of range both give nullopt, so callers have one
// failure to report.
std::optional<double> numberIn(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

// "300-3000", "0-0" or "whole".
std::optional<audio::SoundBand> bandOf(const QString &text)
{
    if (text == QLatin1String("whole"))
        return audio::SoundBand::whole();
    // Static, so the pattern is built once. It takes unsigned whole numbers with optional spaces
    // around them: "300 - 3000" matches, while "-5-300" and "0.5-300" do not.
    static const QRegularExpression pair(QStringLiteral("^\\s*(\\d+)\\s*-\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pair.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern guarantees digits but not their size, so the range check still matters here:
    // "300-200000" matches the pattern and is refused for its upper end.
    const std::optional<double> low = numberIn(match.captured(1), 0, 100000);
    const std::optional<double> high = numberIn(match.captured(2), 0, 100000);
    // The order of the two ends is checked only when the upper one is above 0, which is what lets
    // "0-0" through. "3000-300" and "300-300" are refused, since 300 > 0 and 300 is not above the
    // lower end.
    if (!low || !high || (*high > 0 && *high <= *low))
        return std::nullopt;
    return audio::SoundBand{*low, *high};
}

// Converts the first count rows of a stored sequence into timeline steps, carrying over positions
// and duration. The loop near the end of runMotionFromSound does the reverse, so a field added to
// one conversion has to be added to the other or it is lost on the way through.
Steps stepsOfRecord(const SequenceRecord &record, int count)
{
    Steps steps;
    for (const files::TableStep &row : files::stepsOf(record, count)) {
        Step step;
        step.positions = row.positions;
        step.durationMs = row.durationMs;
        steps << step;
    }
    return steps;
}

} // namespace

// Validates the options, applies the sound's motion to one sequence and writes the whole buffer
// file. Returns the process exit code.
int runMotionFromSound(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("motion-from-sound"),
        QStringLiteral("IN --audio SOUND --channel C --closed ANGLE --open ANGLE [--band LOW-HIGH] "
                       "[--tolerance DEG] [-o OUT] [options]"),
        QStringLiteral(
            "Makes one channel of a sequence of a buffer file follow how loud one band of a "
            "sound is, as \"Motion from Sound...\" in the timeline does for the whole sound: "
            "closed where it is quiet, open where it is loud, each move sent early by the "
            "servo's travel time and the bytes before it on the line. The other channels keep "
            "their positions at every step edge; the sound starts with the sequence. The "
            "steps must fit the sequence (256) and the flash; when they do not, nothing is "
            "written and the tolerance that would fit is told. The buffer file is written "
            "to standard output, or to OUT whole or not at all."));
    command.addArgument(QStringLiteral("IN"), QStringLiteral("The buffer file (.dat)."));
    command.addRequiredOption({QStringLiteral("audio"),
                               QStringLiteral("The sound (WAV, FLAC, Ogg, MP3)."),
                               QStringLiteral("SOUND")});
    command.addRequiredOption({QStringLiteral("channel"),
                               QStringLiteral("The channel that follows the sound, 0 .. 11."),
                               QStringLiteral("C")});
    command.addRequiredOption({QStringLiteral("closed"),
                               QStringLiteral("Its angle where the sound is quiet, in degrees "
                                              "(-63.5 .. 63.5)."),
                               QStringLiteral("ANGLE")});
    command.addRequiredOption({QStringLiteral("open"),
                               QStringLiteral("Its angle where the sound is loud, in degrees."),
                               QStringLiteral("ANGLE")});
    // Defaults are given as text, so they pass through the same parsing and range checks below as
    // typed values. A changed default has to stay within those limits.
    command.addOption({QStringLiteral("band"),
                       QStringLiteral("The band whose loudness counts, in Hz: 300-3000 (a voice, "
                                      "the default) or whole (music)."),
                       QStringLiteral("LOW-HIGH"), QStringLiteral("300-3000")});
    command.addOption({QStringLiteral("tolerance"),
                       QStringLiteral("How far the steps may stray from the sound's motion, in "
                                      "degrees (default 2)."),
                       QStringLiteral("DEG"), QStringLiteral("2")});
    command.addOption({QStringLiteral("attack"),
                       QStringLiteral("The ms it takes to open, ending where the sound is loud "
                                      "(default 10)."),
                       QStringLiteral("MS"), QStringLiteral("10")});
    command.addOption({QStringLiteral("release"),
                       QStringLiteral("The ms it takes to close after the sound (default 80)."),
                       QStringLiteral("MS"), QStringLiteral("80")});
    command.addOption({QStringLiteral("servo-speed"),
                       QStringLiteral("The servo's speed in seconds per 60 degrees, 0.05 .. 1.00 "
                                      "(default 0.15, the timeline's)."),
                       QStringLiteral("S"), QStringLiteral("0.15")});
    command.addOption({QStringLiteral("sequence"),
                       QStringLiteral("The sequence to change, 0 .. 15 (default 0)."),
                       QStringLiteral("N"), QStringLiteral("0")});
    command.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                       QStringLiteral("Write the buffer file to OUT, whole or not at all, instead "
                                      "of standard output. A pipe or a device (a terminal, "
                                      "/dev/null) is written to directly."),
                       QStringLiteral("OUT")});
    // A status from the parser ends the command here. Past this point the positional argument is
    // present, which arguments()[0] below relies on.
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;

    SoundMotionShape shape;
    // The channel is counted from 0, so the highest accepted value is kChannels - 1.
    const std::optional<int> channel =
        wholeNumber(command.value(QStringLiteral("channel")), 0, kChannels - 1);
    if (!channel)
        return command.usageError(QStringLiteral("--channel takes a channel 0 .. 11, not \"%1\"")
                                      .arg(command.value(QStringLiteral("channel"))));
    shape.channel = *channel;
    // Both angles go through one check, and the name picks the field of shape that is written.
    // Nothing requires open to be the larger angle, so a servo mounted the other way round can
    // have closed above open.
    for (const QString &name : {QStringLiteral("closed"), QStringLiteral("open")}) {
        const std::optional<std::uint8_t> position = files::positionOfAngle(command.value(name));
        if (!position)
            return command.usageError(
                QStringLiteral("--%1 takes an angle -63.5 .. 63.5 degrees, not \"%2\"")
                    .arg(name, command.value(name)));
        (name == QLatin1String("closed") ? shape.closed : shape.open) = *position;
    }
    const std::optional<audio::SoundBand> band = bandOf(command.value(QStringLiteral("band")));
    if (!band)
        return command.usageError(
            QStringLiteral("--band takes LOW-HIGH in Hz (300-3000) or whole, not \"%1\"")
                .arg(command.value(QStringLiteral("band"))));
    shape.band = *band;
    // Captures command by reference and looks the option up by name, so the four numeric options
    // below share one parser and differ only in their limits.
    const auto number = [&](const QString &name, double low, double high) {
        return numberIn(command.value(name), low, high);
    };
    const std::optional<double> tolerance = number(QStringLiteral("tolerance"), 0, 64);
    const std::optional<double> attack = number(QStringLiteral("attack"), 0, 10000);
    const std::optional<double> release = number(QStringLiteral("release"), 0, 10000);
    // The value is seconds per 60 degrees, so a smaller number means a faster servo. That is why
    // kFastest is the lower limit and kSlowest the upper one.
    const std::optional<double> speed =
        number(QStringLiteral("servo-speed"), ServoSpeed::kFastest, ServoSpeed::kSlowest);
    if (!tolerance)
        return command.usageError(QStringLiteral("--tolerance takes 0 .. 64 degrees, not \"%1\"")
                                      .arg(command.value(QStringLiteral("tolerance"))));
    if (!attack || !release)
        return command.usageError(QStringLiteral("--attack and --release take 0 .. 10000 ms"));
    if (!speed)
        return command.usageError(
            QStringLiteral("--servo-speed takes 0.05 .. 1.00 seconds per 60 degrees, not \"%1\"")
                .arg(command.value(QStringLiteral("servo-speed"))));
    shape.toleranceDegrees = *tolerance;
    shape.attackMs = *attack;
    shape.releaseMs = *release;
    // This number later indexes data->sequences and data->stepCount directly, so the range check
    // here is what keeps those accesses in bounds.
    const std::optional<int> sequence =
        wholeNumber(command.value(QStringLiteral("sequence")), 0, kSequences - 1);
    if (!sequence)
        return command.usageError(QStringLiteral("--sequence takes a sequence 0 .. 15, not \"%1\"")
                                      .arg(command.value(QStringLiteral("sequence"))));
    const QString output = command.value(QStringLiteral("output"));
    // JSON events and the buffer file's bytes would mix in one stream, so this combination is
    // refused before any file is read.
    if (command.mode() == Console::Mode::Json && output.isEmpty())
        return command.usageError(QStringLiteral("--json writes events on standard output: "
                                                 "give the buffer file a file with --output"));

    Console console(command.mode());
    const QString path = command.arguments()[0];
    // Checked before the input is read, because writing the result to standard output would then
    // write into the very file being read.
    if (output.isEmpty() && standardOutputIs(path)) {
        console.failure(
            QStringLiteral("%1: standard output is the file itself: nothing was written")
                .arg(path));
        return kExitFailed;
    }
    // The buffer file is read before the sound is decoded, so an unusable buffer file fails
    // without the cost of decoding.
    const std::unique_ptr<files::BufferData> data = readBuffer(path, console);
    if (!data)
        return kExitFailed;
    QString reason;
    // Decodes within this call, without an event loop. On failure the result is empty and reason
    // carries the text to show.
    const std::optional<audio::DecodedAudio> sound =
        audio::decodeAudioFile(command.value(QStringLiteral("audio")), reason);
    if (!sound) {
        console.failure(reason);
        return kExitFailed;
    }

    SoundMotionPart part;
    // A plain pointer into the optional above. The sound must stay alive and unchanged while
    // motion is used; declaring it earlier in the same function ensures that it is destroyed
    // later.
    part.audio = &*sound;
    part.toMs = wholeUnitsEnd(0, sound->durationMs());
    part.speed = ServoSpeed(*speed);
    const SoundMotion motion(part, shape);
    // Kept separate from the new steps because the refusal below needs the original ones again to
    // work out a tolerance that would fit.
    const Steps before = stepsOfRecord(data->sequences[std::size_t(*sequence)],
                                       data->stepCount[std::size_t(*sequence)]);
    const Steps after = motion.applied(before);
    // The room depends on the step counts of the whole file as well as on the sequence being
    // changed. Exactly room steps are accepted; one more is refused.
    const int room = sequenceRoom(data->stepCount, *sequence);
    if (after.size() > room) {
        // The refusal names the number of steps needed, the tolerance used, the room there is and
        // the tightest tolerance that fits, so the user can run the command again with a workable
        // value.
        console.failure(
            QStringLiteral("%1: %2 Nothing was written.")
                .arg(path, SoundMotion::refusal(int(after.size()), shape.toleranceDegrees, room,
                                                motion.tightestFitting(before, room))));
        return kExitFailed;
    }
    files::TableSteps rows;
    for (const Step &step : after)
        rows << files::TableStep{step.positions, step.durationMs};
    // Changes only the data in memory; the file at IN is not touched by this.
    files::replaceSequence(*data, *sequence, rows);
    QString problem;
    // The complete file is built in memory before any output is opened, so data that cannot be
    // written out leaves an existing OUT as it was.
    const std::optional<QByteArray> bytes = files::writeBufferFile(*data, &problem);
    if (!bytes) {
        console.failure(QStringLiteral("%1: %2: nothing was written").arg(path, problem));
        return kExitFailed;
    }
    // Standard output carries the buffer file alone, so the note and the event below are skipped.
    // JSON mode cannot reach this branch, having been refused above without an output file.
    if (output.isEmpty()) {
        console.write(*bytes);
        return kExitOk;
    }
    const std::unique_ptr<OutputFile> file =
        OutputFile::open(output, QStringLiteral("Data"), console);
    if (!file || !file->write(*bytes, console))
        return kExitFailed;
    // The output path is filled in last on purpose: chained arg() calls search the text built so
    // far, so a path containing "%2" would be altered by a later call.
    console.note(QStringLiteral("Sequence %1 (%2) written to %3")
                     .arg(*sequence)
                     .arg(counted(after.size(), QStringLiteral("step"), QStringLiteral("steps")))
                     .arg(output));
    console.event(QStringLiteral("motion"), {{QStringLiteral("sequence"), *sequence},
                                             {QStringLiteral("channel"), shape.channel},
                                             {QStringLiteral("steps"), int(after.size())},
                                             {QStringLiteral("file"), output}});
    return kExitOk;
}

} // namespace seq::cli
