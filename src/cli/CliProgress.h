#pragma once

// The progress of a long transfer on standard error: on a terminal a bar
// redrawn in place with the percentage, the bytes and the time left; into a
// file or a pipe a line at every 10 %; with --json a "progress" event at
// every whole percent; with --quiet nothing.
//
// It follows the window's progress bar: a maximum (the last byte's index),
// values between 0 and it, shown and hidden. A transfer that ends well is
// completed to 100 % before its message is written; the bar line is closed
// before any other line is written, so messages never land on it.

#include "cli/CliConsole.h"

#include <QElapsedTimer>
#include <QString>

namespace seq::cli {

class Progress {
public:
    // `terminal`: standard error is a terminal (the bar is drawn).
    Progress(Console &console, bool terminal);

    // The transfer the following progress belongs to, e.g. "program".
    void setOperation(const QString &operation) { operation_ = operation; }

    void show();
    void setMaximum(int maximum);
    void setValue(int value);
    // The bar is hidden; what it shows stays until close().
    void hide() { shown_ = false; }
    // Ends the progress line, first completing it to 100 % when the
    // transfer ended well. Nothing when no progress was shown.
    void close(bool completed);

    // Standard error is a terminal.
    static bool standardErrorIsTerminal();

private:
    int total() const { return maximum_ + 1; }
    void report(int percent, int bytes);
    void drawBar(int percent, int bytes);

    Console &console_;
    bool terminal_;
    QString operation_ = QStringLiteral("transfer");
    bool shown_ = false;
    bool open_ = false; // something was written since show()
    int maximum_ = -1;
    int value_ = 0;
    int lastPercent_ = -1;
    int lastTenth_ = 0;
    qint64 lastDrawMs_ = -1;
    qsizetype barWidth_ = 0;
    QElapsedTimer clock_;
};

} // namespace seq::cli
