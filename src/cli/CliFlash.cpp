/*
 * Runs the three flash commands, each as a chain of BoardSession steps joined by &&, so that the
 * first step to fail skips the rest. Files are read or tried before the port is opened, which
 * keeps a bad path from costing a transfer. transfer() is given the FlashOperations method to run,
 * a name for it and the outcome that counts as success. The session then turns the chain's result
 * into the exit status.
 */
#include "cli/CliFlash.h"

#include "cli/CliBoard.h"
#include "cli/CliCommand.h"
#include "cli/CliFiles.h"

namespace seq::cli {

namespace {

QString portOf(const CommandParser &command)
{
    return command.value(QStringLiteral("port"));
}

} // namespace

int runProgram(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("program"), QStringLiteral("FILE --port PORT [options]"),
        QStringLiteral(
            "Programs the board's flash with the sequences of a buffer file, as \"Program  "
            "Seq.\" does: the flash is erased, then the header and the image go out "
            "block by block, each acknowledged by the board. Then the flash is read back "
            "and compared with the file's sequences, step by step: a board that reset "
            "in the middle may acknowledge all the same and hold something else. The "
            "first sequence and step that differ are told, and the command fails. An "
            "erase that the board answers with an error fails at once. A step below 0 ms, "
            "which a buffer file holds but the board does not, goes as 0 ms: that is told "
            "before the erase, and the command fails. Ctrl+C while the image is on its way "
            "sends the rest of it and erases the flash, so that the board takes commands "
            "again; a second Ctrl+C ends at once."));
    command.addArgument(QStringLiteral("FILE"), QStringLiteral("The buffer file (.dat)."));
    command.addPortOptions(true);
    command.addOption({QStringLiteral("no-verify"),
                       QStringLiteral("Do not read the flash back to compare it: the command "
                                      "succeeds on \"Data Flash Programmed!\".")});
    // The console's mode and the session's timeout come from the parsed options, so neither object
    // can be made before this has passed.
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;

    // Declared before the session, which is given this console, so that it is destroyed after it.
    Console console(command.mode());
    BoardSession board(console, command.timeoutMs());
    // One flag decides two things that have to agree: whether the session reads the flash back,
    // and which outcome the transfer below must reach. With --no-verify that is Programmed,
    // otherwise Verified; expecting Verified without the read-back would ask for an outcome that
    // nothing was set up to produce.
    const bool verify = !command.isSet(QStringLiteral("no-verify"));
    board.setVerifyAfterProgramming(verify);
    // The order matters: programming erases the flash, so the file is loaded before the port is
    // even opened. A file that cannot be loaded leaves the board's sequences alone.
    const bool ok =
        board.loadBuffer(command.arguments()[0]) && board.open(portOf(command)) &&
        board.transfer(&FlashOperations::CommandFlash, QStringLiteral("program"),
                       verify ? FlashOutcome::Kind::Verified : FlashOutcome::Kind::Programmed);
    return board.exitStatus(ok);
}

int runRead(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("read"), QStringLiteral("OUT --port PORT [--config CFG] [options]"),
        QStringLiteral("Reads the sequences in the board's flash, as \"Read Seq.\" does, and saves "
                       "them with a configuration as a buffer file. The file is written whole or "
                       "not at all: nothing is written when the board has nothing to read or the "
                       "read fails, and an OUT that cannot be saved is refused before the "
                       "transfer. A pipe or a device (a terminal, /dev/null) is written to "
                       "directly. A read whose header announces more than the flash holds "
                       "fails once the board has sent nothing for the timeout."));
    command.addArgument(QStringLiteral("OUT"), QStringLiteral("The buffer file to write (.dat)."));
    command.addPortOptions(true);
    command.addOption({QStringLiteral("config"),
                       QStringLiteral("The configuration to save with the sequences, read from a "
                                      "configuration or buffer file as \"Load Configuration\" "
                                      "reads it (default: the default configuration)."),
                       QStringLiteral("CFG")});
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;

    Console console(command.mode());
    // OUT is tried before the transfer, not found unwritable after it; a
    // pipe or a device is opened now, before Ctrl+C aborts transfers.
    const QString path = command.arguments()[0];
    // Stays in scope to the end of the function, so a pipe opened here is held through the
    // transfer. If the read fails, the destructor closes it with nothing written, and a reader
    // with no other writer sees the end of the data.
    const std::unique_ptr<OutputFile> out = OutputFile::open(path, QStringLiteral("Data"), console);
    // The trial is for saved files only, since a pipe or device has just been opened for real.
    // Either refusal has been told already, and no session exists yet that could give a status.
    if (!out || (!out->isDirect() && !canSave(path, QStringLiteral("Data"), console)))
        return kExitFailed;
    BoardSession board(console, command.timeoutMs());
    // Left empty, it skips loadConfig() below and the session keeps the configuration it starts
    // with.
    const QString config = command.value(QStringLiteral("config"));
    // A CFG that cannot be loaded ends the command before the port is opened, and the output comes
    // last, reached only when the transfer ended as Read. A pipe or device gets the bytes through
    // the descriptor opened above; a regular file is saved by its path, and out is not used again
    // for it.
    const bool ok = (config.isEmpty() || board.loadConfig(config)) && board.open(portOf(command)) &&
                    board.transfer(&FlashOperations::CommandRead, QStringLiteral("read"),
                                   FlashOutcome::Kind::Read) &&
                    (out->isDirect() ? board.writeBuffer(*out) : board.saveBuffer(path));
    return board.exitStatus(ok);
}

int runErase(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("erase"), QStringLiteral("--port PORT [options]"),
                          QStringLiteral("Erases the board's flash, as \"Erease\" does. An erase "
                                         "that the board answers with an error fails at "
                                         "once."));
    command.addPortOptions(true);
    // The bounds 0, 0 leave no place for a file: this command has only the port to work with.
    if (const std::optional<int> status = command.parse(arguments, 0, 0))
        return *status;

    Console console(command.mode());
    BoardSession board(console, command.timeoutMs());
    // With nothing to load, the chain begins at the port, and the erase starts as soon as the port
    // is open, with no question asked here. Only the outcome Erased counts as success.
    const bool ok = board.open(portOf(command)) &&
                    board.transfer(&FlashOperations::CommandErase, QStringLiteral("erase"),
                                   FlashOutcome::Kind::Erased);
    return board.exitStatus(ok);
}

} // namespace seq::cli
