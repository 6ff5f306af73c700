/*
 * Moves one sequence between a buffer file and a table, in either direction. Both commands parse
 * and check their options first, make a Console in the parsed mode only then, do the whole
 * conversion in memory and write last, so a refusal on the way leaves the target's content as it
 * was. Export goes from readBuffer() over files::stepsOf() to a CSV or JSON table, and on to the
 * console or an OutputFile. Import goes from readContent() over files::sequenceFromCsv() to
 * replaceSequence(), reads its own result back, and hands it to saveWhole().
 */
#include "cli/CliConvert.h"

#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "data/SequenceData.h"
#include "data/ShownText.h"
#include "files/FileAccess.h"
#include "files/SequenceTable.h"

#include <QFileInfo>

namespace seq::cli {

namespace {

// Shared by both commands, so that the option is defined under the very name sequenceOf() and
// badSequence() look up; only the description differs.
QCommandLineOption sequenceOption(const QString &description)
{
    return {QStringLiteral("sequence"), description, QStringLiteral("N")};
}

// --sequence N, 0..15, which the command needs.
std::optional<int> sequenceOf(const CommandParser &command)
{
    // The number is used further down as an index into sequences and stepCount with no other test,
    // so its range has to be held here. The fixed "0 .. 15" in the texts relies on kSequences
    // being 16.
    return wholeNumber(command.value(QStringLiteral("sequence")), 0, kSequences - 1);
}

// Quotes the option's text as it was typed, since there is no number to show when sequenceOf()
// gave none. The status it returns is the one the command ends with.
int badSequence(const CommandParser &command)
{
    return command.usageError(QStringLiteral("--sequence takes a sequence 0 .. 15, not \"%1\"")
                                  .arg(command.value(QStringLiteral("sequence"))));
}

} // namespace

int runExport(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("export"),
        QStringLiteral("FILE --sequence N [--format csv|json] [--output OUT] [options]"),
        QStringLiteral("Writes one sequence of a buffer file as a table, one row per step: the "
                       "twelve angles as the angle boxes show them and the duration in ms. CSV "
                       "has a header row of the channel labels and \"Time (ms)\"; JSON is an "
                       "array of objects {\"angles\": [...], \"durationMs\": ms, \"step\": n}."));
    command.addArgument(QStringLiteral("FILE"), QStringLiteral("The buffer file (.dat)."));
    command.addRequiredOption(sequenceOption(QStringLiteral("The sequence to write, 0 .. 15.")));
    command.addOption({QStringLiteral("format"), QStringLiteral("csv (the default) or json."),
                       QStringLiteral("FORMAT"), QStringLiteral("csv")});
    command.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                       QStringLiteral("Write the table to OUT, whole or not at all, instead of "
                                      "standard output. A pipe or a device (a terminal, "
                                      "/dev/null) is written to directly."),
                       QStringLiteral("OUT")});
    // A status here means that the command ends now; no status means that it goes on. The bounds
    // 1, 1 ask for one positional argument, on which arguments()[0] below relies.
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;
    const std::optional<int> sequence = sequenceOf(command);
    if (!sequence)
        return badSequence(command);
    const QString format = command.value(QStringLiteral("format"));
    // Compared exactly, so "CSV" is refused too. Without --format the default "csv" passes.
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return command.usageError(
            QStringLiteral("--format takes csv or json, not \"%1\"").arg(format));
    const QString output = command.value(QStringLiteral("output"));
    // An --output given as empty text counts as none, here and in the tests below.
    if (command.mode() == Console::Mode::Json && output.isEmpty())
        return command.usageError(QStringLiteral("--json writes events on standard output: "
                                                 "give the table a file with --output"));

    Console console(command.mode());
    // sameFile() is true only for files that exist, so an OUT still to be made passes the next
    // test.
    const QString path = command.arguments()[0];
    // Written over its own input, the table would replace the file it is
    // read from.
    if (!output.isEmpty() && sameFile(path, output))
        return command.usageError(QStringLiteral("--output %1 is FILE itself").arg(output));
    // Without --output there is no second path to compare, but the shell may have joined standard
    // output to FILE, as with ">> FILE": the table would then be appended to its own source. The
    // options themselves are usable, so this ends with 1 and not with 2.
    if (output.isEmpty() && standardOutputIs(path)) {
        console.failure(QStringLiteral("%1: standard output is the file itself: nothing was "
                                       "exported")
                            .arg(path));
        return kExitFailed;
    }
    const std::unique_ptr<files::BufferData> data = readBuffer(path, console);
    if (!data)
        return kExitFailed;
    const files::TableSteps steps =
        files::stepsOf(data->sequences[*sequence], data->stepCount[*sequence]);
    // Only the CSV header shows channel labels, so the file's configuration matters for that
    // format alone.
    const QByteArray table = format == QLatin1String("json")
                                 ? files::sequenceToJson(steps)
                                 : files::sequenceToCsv(steps, data->config.channelLabel);
    // The success returned here is provisional: checkedStatus() in CliMain.cpp turns it into 1
    // when standard output did not take the bytes.
    if (output.isEmpty()) {
        console.write(table);
        return kExitOk;
    }
    // Opened only once the table is ready, so a FILE that cannot be read never opens the pipe or
    // device. Both open() and write() have told the reason when they fail.
    const std::unique_ptr<OutputFile> file =
        OutputFile::open(output, QStringLiteral("Table"), console);
    if (!file || !file->write(table, console))
        return kExitFailed;
    // A note shows in text mode only and an event in JSON mode only, so both are called without a
    // test and at most one of them appears.
    console.note(QStringLiteral("Sequence %1 (%2) written to %3")
                     .arg(*sequence)
                     .arg(counted(steps.size(), QStringLiteral("step"), QStringLiteral("steps")))
                     .arg(output));
    console.event(QStringLiteral("exported"), {{QStringLiteral("sequence"), *sequence},
                                               {QStringLiteral("steps"), int(steps.size())},
                                               {QStringLiteral("file"), output}});
    return kExitOk;
}

int runImport(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("import"), QStringLiteral("CSV --into FILE --sequence N [options]"),
        QStringLiteral("Puts the steps of a table (as export writes it, or as a paste into the "
                       "step list takes it) into one sequence of a buffer file, replacing that "
                       "sequence's steps. The header row may be left out; fields may be split at "
                       "commas, semicolons or TABs, and with semicolons or TABs the decimal mark "
                       "may be a comma. The table is held to what a buffer file holds: angles "
                       "-64 .. 63.5 (positions 0 .. 255), durations -32768 .. 32767 ms, at most "
                       "256 steps, 2340 in all; the table is read row by row, and refused at its "
                       "first row that breaks a rule, with nothing written. Durations below 0 ms "
                       "are kept as a buffer file keeps them, and told: the board holds 0 .. "
                       "32767 ms. A FILE that does not exist is made with the default "
                       "configuration."));
    command.addArgument(QStringLiteral("CSV"), QStringLiteral("The table to read."));
    command.addRequiredOption(
        {QStringLiteral("into"),
         QStringLiteral("The buffer file to change (.dat), written whole or not at "
                        "all."),
         QStringLiteral("FILE")});
    command.addRequiredOption(sequenceOption(QStringLiteral("The sequence to replace, 0 .. 15.")));
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;
    const std::optional<int> sequence = sequenceOf(command);
    if (!sequence)
        return badSequence(command);
    const QString into = command.value(QStringLiteral("into"));
    // Giving the option is not enough: --into "" names no file.
    if (into.isEmpty())
        return command.usageError(QStringLiteral("import needs --into FILE"));

    Console console(command.mode());
    const QString csvPath = command.arguments()[0];
    const std::optional<FileContent> csv = readContent(csvPath, console);
    if (!csv)
        return kExitFailed;
    // Has to come before the parsing: a table cut just at the end of a row could still read as
    // valid, and the steps after the cut would be lost without a word.
    if (csv->cut) {
        console.failure(QStringLiteral("%1: larger than %2 bytes: nothing was imported")
                            .arg(csvPath)
                            .arg(files::kMaxFileBytes));
        return kExitFailed;
    }
    const files::TableRead table = files::sequenceFromCsv(csv->bytes);
    if (!table.ok()) {
        console.failure(
            QStringLiteral("%1: %2: nothing was imported").arg(csvPath, table.describe()));
        return kExitFailed;
    }

    std::unique_ptr<files::BufferData> data;
    // Only a path where nothing exists starts from defaults. A file that exists but cannot be read
    // ends the import, since replacing it would lose its other sequences.
    if (QFileInfo::exists(into)) {
        data = readBuffer(into, console);
        if (!data)
            return kExitFailed;
    } else {
        const auto empty = std::make_unique<SequenceStore>();
        data = files::BufferData::from(Configuration(), *empty);
    }
    // Changes the data in memory only; the file at --into stays as it is until saveWhole().
    files::replaceSequence(*data, *sequence, table.steps);

    // What is written must read back: the reader judges the whole file.
    QString problem;
    // The writer is asked not to apply a step limit, which leaves the verdict to the read-back
    // below.
    const std::optional<QByteArray> bytes =
        files::writeBufferFile(*data, &problem, files::StepLimit::None);
    // When the writer gave no bytes, an empty ReadResult takes the place of the check. It must not
    // count as ok(), because one test then covers both failures and everything after it
    // dereferences bytes. The message takes its reason from the reader if there were bytes,
    // otherwise from the writer.
    const files::ReadResult<files::BufferData> check =
        bytes ? files::readBufferFile(*bytes) : files::ReadResult<files::BufferData>{};
    if (!check.ok()) {
        console.failure(QStringLiteral("%1: %2: nothing was imported")
                            .arg(into, bytes ? check.failure.describe() : problem));
        return kExitFailed;
    }
    if (!saveWhole(into, *bytes, QStringLiteral("Data"), console))
        return kExitFailed;

    // OffsetCalc() gets a store with nothing but the step counts filled in, enough here for the
    // size in flash. This runs after the save because a file too large for the board is still a
    // valid buffer file.
    auto store = std::make_unique<SequenceStore>();
    store->StepCount = data->stepCount;
    const OffsetReport report = OffsetCalc(*store);
    console.print(
        QStringLiteral("%1 imported into sequence %2 of %3")
            .arg(counted(table.steps.size(), QStringLiteral("step"), QStringLiteral("steps")))
            .arg(*sequence)
            .arg(into));
    // This finding and the next are told as failures, so they appear even with --quiet, but the
    // import has succeeded and still ends with 0.
    if (report.tooLarge)
        tellTooLargeForTheBoard(into, report.totalBytes, console);
    tellUnheldDurations(into, unheldDurations(data->sequences, data->stepCount), console);
    // Carries flashBytes whether or not the sequences fit, so a script can compare the size
    // itself.
    console.event(QStringLiteral("imported"), {{QStringLiteral("sequence"), *sequence},
                                               {QStringLiteral("steps"), int(table.steps.size())},
                                               {QStringLiteral("file"), into},
                                               {QStringLiteral("flashBytes"), report.totalBytes}});
    return kExitOk;
}

} // namespace seq::cli
