#pragma once

// What every command of the command line shares: its parser (with --help,
// --quiet and --json, and the options a command adds), the check of its
// arguments and what a usage error says.
//
// A command sees the whole command line, the command's name first among the
// positional arguments.

#include "cli/CliConsole.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace seq::cli {

class CommandParser {
public:
    // `usage` is what follows the command's name in the usage line, e.g.
    // "FILE --port PORT [options]".
    CommandParser(const QString &command, const QString &usage, const QString &description);

    QCommandLineParser &parser() { return parser_; }
    void addOption(const QCommandLineOption &option) { parser_.addOption(option); }
    // An option the command cannot run without; parse() says when it is
    // missing ("export needs --sequence N").
    void addRequiredOption(const QCommandLineOption &option);
    void addArgument(const QString &name, const QString &description);
    // --port PORT, required, and --timeout SEC.
    void addPortOptions(bool transfers);

    // Parses the command line. Nothing when the command is to run; else the
    // status to end with (0 after --help, 2 after a usage error, told).
    // `least` .. `most` positional arguments after the command's name
    // (`most` -1: no limit).
    std::optional<int> parse(const QStringList &arguments, int least, int most);

    QStringList arguments() const { return arguments_; }
    bool isSet(const QString &name) const { return parser_.isSet(name); }
    QString value(const QString &name) const { return parser_.value(name); }
    Console::Mode mode() const;
    // --timeout in ms (checked by parse()).
    int timeoutMs() const { return timeoutMs_; }

    // Tells what is wrong with the command line and returns 2.
    int usageError(const QString &text) const;
    // The command's help text.
    QString helpText() const;

private:
    QString command_;
    QString usage_;
    QCommandLineParser parser_;
    QStringList arguments_;
    QList<QCommandLineOption> required_;
    bool port_ = false;
    bool timeout_ = false;
    int timeoutMs_ = 10000;
};

// A whole number in `low` .. `high`, or nothing.
std::optional<int> wholeNumber(const QString &text, int low, int high);

} // namespace seq::cli
