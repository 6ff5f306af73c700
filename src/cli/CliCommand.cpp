/*
 * Wraps Qt's command line parser in what the commands share. A command constructs a CommandParser,
 * registers its arguments and options, calls parse() and then reads arguments(), mode() and
 * timeoutMs(). Registering also leaves marks (required_, port_, timeout_) that parse() turns into
 * checks Qt does not make itself. A status returned by parse() has to be passed on as the
 * command's own, since help or an error has been written by then.
 */
#include "cli/CliCommand.h"

#include "cli/CliBoard.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace seq::cli {

namespace {

// Longest --timeout: a day.
constexpr double kLongestTimeoutS = 86400;

} // namespace

CommandParser::CommandParser(const QString &command, const QString &usage,
                             const QString &description)
    : command_(command)
    , usage_(usage)
{
    parser_.setApplicationDescription(description);
    // This registers --help-all besides --help, which is why parse() asks for both.
    parser_.addHelpOption();
    parser_.addOption(
        {{QStringLiteral("q"), QStringLiteral("quiet")},
         QStringLiteral("Write failures only: no progress, no messages of success.")});
    parser_.addOption({QStringLiteral("json"),
                       QStringLiteral("Write every event as one JSON object per line on standard "
                                      "output, for scripts.")});
}

void CommandParser::addArgument(const QString &name, const QString &description)
{
    parser_.addPositionalArgument(name, description);
}

void CommandParser::addRequiredOption(const QCommandLineOption &option)
{
    parser_.addOption(option);
    // Qt has no required options, so a copy is kept here for parse() to look for.
    required_ << option;
}

void CommandParser::addPortOptions(bool transfers)
{
    port_ = true;
    parser_.addOption({QStringLiteral("port"),
                       QStringLiteral("The board's port: an entry of the window's port list "
                                      "(Comm1 .. Comm8, see list-ports) or a device path such as "
                                      "/dev/ttyUSB0."),
                       QStringLiteral("PORT")});
    // A command that uses the port without a transfer gets no --timeout option, and timeoutMs()
    // stays at its initial 10000.
    if (!transfers)
        return;
    timeout_ = true;
    parser_.addOption({QStringLiteral("timeout"),
                       QStringLiteral("Abort the transfer when the board sends nothing for SEC "
                                      "seconds (default 10)."),
                       QStringLiteral("SEC"), QStringLiteral("10")});
}

std::optional<int> CommandParser::parse(const QStringList &arguments, int least, int most)
{
    // Unlike process(), parse() neither prints nor ends the program, so the wording and the exit
    // status stay with this class.
    if (!parser_.parse(arguments))
        return usageError(parser_.errorText());
    // Help comes before the checks below, so that "check --help" works without a FILE. An unknown
    // option beside --help is still a usage error, because parsing has failed by then.
    if (parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("help-all"))) {
        Console::toStandardOutput(helpText().toLocal8Bit());
        return kExitOk;
    }
    // The first positional argument is the command's own name; `least` and `most` count what
    // follows it.
    arguments_ = parser_.positionalArguments().mid(1);
    if (arguments_.size() < least)
        return usageError(QStringLiteral("%1 needs %2 argument%3")
                              .arg(command_)
                              .arg(least)
                              .arg(least == 1 ? QString() : QStringLiteral("s")));
    // Index `most` is the first argument too many: with `most` 1 and the arguments "a b c" the
    // message names "b".
    if (most >= 0 && arguments_.size() > most)
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(arguments_.value(most)));
    for (const QCommandLineOption &option : required_) {
        // The last name is the long one when an option is declared as short, long. isSet() is true
        // for an empty value too, as in "--into=", so a command that needs some text has to check
        // for it.
        if (!parser_.isSet(option.names().constLast()))
            return usageError(QStringLiteral("%1 needs --%2 %3")
                                  .arg(command_, option.names().constLast(), option.valueName()));
    }
    if (port_) {
        if (!parser_.isSet(QStringLiteral("port")))
            return usageError(QStringLiteral("%1 needs --port PORT").arg(command_));
        if (!isPortArgument(value(QStringLiteral("port"))))
            return usageError(QStringLiteral("--port takes an entry Comm1 .. Comm8 or a device "
                                             "path such as /dev/ttyUSB0, not \"%1\"")
                                  .arg(value(QStringLiteral("port"))));
    }
    if (timeout_) {
        bool ok = false;
        const double seconds = value(QStringLiteral("timeout")).toDouble(&ok);
        // The negated comparison refuses "nan" too. The upper limit keeps the product below within
        // an int: 86400 s are 86400000 ms.
        if (!ok || !(seconds > 0) || seconds > kLongestTimeoutS)
            return usageError(QStringLiteral("--timeout takes a number of seconds above 0, not "
                                             "\"%1\"")
                                  .arg(value(QStringLiteral("timeout"))));
        // Rounded up, so a short time never becomes 0: 0.0025 s gives 3 ms.
        timeoutMs_ = std::max(1, int(std::ceil(seconds * 1000)));
    }
    return std::nullopt;
}

Console::Mode CommandParser::mode() const
{
    // --json wins when --quiet is given as well.
    if (parser_.isSet(QStringLiteral("json")))
        return Console::Mode::Json;
    if (parser_.isSet(QStringLiteral("quiet")))
        return Console::Mode::Quiet;
    return Console::Mode::Text;
}

int CommandParser::usageError(const QString &text) const
{
    // The three texts go in with one arg() call, so a "%1" the user typed, quoted in `text`, is
    // left as it is. The message goes to standard error in every mode, JSON included.
    const QString message =
        QStringLiteral("%1: %2\nTry \"%1 %3 --help\".\n").arg(programName(), text, command_);
    Console::toStandardError(message);
    return kExitUsage;
}

QString CommandParser::helpText() const
{
    // Qt's usage line knows nothing of commands: ours replaces it.
    QString text = parser_.helpText();
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: %1 %2 %3").arg(programName(), command_, usage_) + text.mid(end);
}

std::optional<int> wholeNumber(const QString &text, int low, int high)
{
    // toInt() alone would also take a sign or spaces around the number; with this, "+5" and " 5"
    // are refused, while "007" passes as 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    // `ok` is false for digits that overflow an int, such as 99999999999.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace seq::cli
