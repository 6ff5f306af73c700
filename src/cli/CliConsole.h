#pragma once

// What the command line says, and where. Results and the program's own
// messages of success go to standard output, failures and notes to standard
// error, each a line. With --json every event is one JSON object on a line
// of its own on standard output instead (and nothing else is written there);
// with --quiet only failures are written.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace seq::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the board or a file reports a failure
inline constexpr int kExitUsage = 2;  // the command line cannot be used
// A signal ends the program with 128 + its number (130 for SIGINT).
inline constexpr int kExitSignalBase = 128;

// The program's name as it introduces its own lines: "servo-sequencer-cli".
QString programName();

class Console {
public:
    enum class Mode { Text, Quiet, Json };

    explicit Console(Mode mode = Mode::Text);

    Mode mode() const { return mode_; }
    bool json() const { return mode_ == Mode::Json; }
    bool quiet() const { return mode_ == Mode::Quiet; }

    // A line of a command's result (standard output, text mode only).
    void print(const QString &line);
    // Bytes of a command's result as they are (an exported table).
    void write(const QByteArray &bytes);
    // A message of the program as the window shows it, with its title; a
    // failure goes to standard error and is written even when quiet.
    void message(const QString &title, const QString &text, bool failure);
    // A failure in the command line's own words: "servo-sequencer-cli: text"
    // on standard error, an "error" event in JSON.
    void failure(const QString &text);
    // A note on standard error (text mode only).
    void note(const QString &text);
    // One event, JSON mode only; `event` names its kind.
    void event(const QString &event, QJsonObject fields = {});

    // Raw text on standard error (progress), flushed at once.
    static void toStandardError(const QString &text);
    // Bytes on standard output, flushed at once; false when they did not all
    // reach it.
    static bool toStandardOutput(const QByteArray &bytes);

    // Whether every write to standard output so far reached it (a full disk,
    // /dev/full or a closed pipe make it fail), and why not. Once it failed
    // nothing more is written there; the command goes on and ends with 1.
    static bool standardOutputFailed();
    static QString standardOutputError();

private:
    Mode mode_;
};

} // namespace seq::cli
