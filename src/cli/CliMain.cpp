// servo-sequencer-cli: the program's work without a window. Each command
// lives in its own unit; this one picks the command and says how the
// program is used.

#include "cli/CliCheck.h"
#include "cli/CliConsole.h"
#include "cli/CliConvert.h"
#include "cli/CliFlash.h"
#include "cli/CliMotion.h"
#include "cli/CliPorts.h"
#include "files/ProgramTranslations.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <csignal>
#include <cstdio>

namespace {

using Run = int (*)(const QStringList &);

struct Command {
    const char *name;
    const char *summary;
    Run run;
};

constexpr std::array<Command, 11> kCommands{{
    {"list-ports", "List Comm1 .. Comm8 and the device each opens", &seq::cli::runListPorts},
    {"program", "Program the board's flash from a buffer file", &seq::cli::runProgram},
    {"read", "Read the board's flash into a buffer file", &seq::cli::runRead},
    {"erase", "Erase the board's flash", &seq::cli::runErase},
    {"play", "Start a sequence stored on the board", &seq::cli::runPlay},
    {"stop", "Stop the sequence the board plays", &seq::cli::runStop},
    {"pose", "Send servo positions as a slider move does", &seq::cli::runPose},
    {"check", "Check a buffer or configuration file", &seq::cli::runCheck},
    {"export", "Write a sequence of a buffer file as CSV or JSON", &seq::cli::runExport},
    {"import", "Put a CSV table into a sequence of a buffer file", &seq::cli::runImport},
    {"motion-from-sound", "Make a channel follow the loudness of a sound",
     &seq::cli::runMotionFromSound},
}};

QString usage()
{
    QString text =
        QStringLiteral(
            "Usage: %1 COMMAND [options] [arguments]\n"
            "\n"
            "Programs, reads, erases and plays the servo board's sequences, and checks and\n"
            "converts sequence files, without a window: the window's own file reader and\n"
            "writer, port list, flash operations and receive handler do the work.\n"
            "\n"
            "Commands:\n")
            .arg(seq::cli::programName());
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QLatin1String(command.summary));
    text += QStringLiteral(
                "\n"
                "Options of every command:\n"
                "  -h, --help  What the command does, its arguments and its options.\n"
                "  -q, --quiet Write failures only.\n"
                "  --json      Write every event as one JSON object per line on standard output.\n"
                "\n"
                "Exit status: 0 success, 1 a failure the board or a file reports, 2 a command\n"
                "line that cannot be used, 130 interrupted by Ctrl+C.\n"
                "\"%1 COMMAND --help\" describes a command.\n")
                .arg(seq::cli::programName());
    return text;
}

void put(std::FILE *stream, const QString &text)
{
    if (stream == stdout)
        seq::cli::Console::toStandardOutput(text.toLocal8Bit());
    else
        seq::cli::Console::toStandardError(text);
}

// What the command ends with once standard output is known: a result that
// did not reach it is a failure, told on standard error.
int checkedStatus(int status)
{
    if (!seq::cli::Console::standardOutputFailed())
        return status;
    put(stderr, QStringLiteral("%1: standard output: %2\n")
                    .arg(seq::cli::programName(), seq::cli::Console::standardOutputError()));
    return status == seq::cli::kExitOk ? seq::cli::kExitFailed : status;
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that goes away (| head) makes a write fail, which is told
    // and ends the command with 1; it must not end a transfer half-way.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("servo-sequencer-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SERVO_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    // Messages in the user's language where a translation is installed; the
    // events of --json stay as written, for the scripts that read them.
    if (!arguments.contains(QStringLiteral("--json")))
        seq::installTranslations(app);

    // The command is the first argument that is not an option; only flags
    // may stand before it.
    QString name;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            name = arguments[i];
            break;
        }
    }
    if (name.isEmpty()) {
        if (arguments.contains(QStringLiteral("--version"))) {
            put(stdout, QStringLiteral("%1 %2\n").arg(seq::cli::programName(),
                                                      QCoreApplication::applicationVersion()));
            return checkedStatus(seq::cli::kExitOk);
        }
        const bool help = arguments.contains(QStringLiteral("--help")) ||
                          arguments.contains(QStringLiteral("-h"));
        put(help ? stdout : stderr, usage());
        return checkedStatus(help ? seq::cli::kExitOk : seq::cli::kExitUsage);
    }
    for (const Command &command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        const int status = command.run(arguments);
        // Scripts learn how the command ended from its last event.
        const bool help = arguments.contains(QStringLiteral("--help")) ||
                          arguments.contains(QStringLiteral("--help-all")) ||
                          arguments.contains(QStringLiteral("-h"));
        if (arguments.contains(QStringLiteral("--json")) && !help && status != seq::cli::kExitUsage)
            seq::cli::Console(seq::cli::Console::Mode::Json)
                .event(QStringLiteral("done"),
                       {{QStringLiteral("command"), name}, {QStringLiteral("status"), status}});
        return checkedStatus(status);
    }
    put(stderr, QStringLiteral("%1: unknown command \"%2\"\nTry \"%1 --help\".\n")
                    .arg(seq::cli::programName(), name));
    return seq::cli::kExitUsage;
}
