/*
 * Shows the progress of a transfer as JSON events, a redrawn terminal bar or plain lines,
 * depending on the console's mode and on whether standard error is a terminal. show() must come
 * first, because it resets the state and values are not reported until then; setMaximum() and
 * setValue() then feed report(), which picks the form. close() ends the display and readies it for
 * another show().
 */
#include "cli/CliProgress.h"

#include <algorithm>

#include <unistd.h>

namespace seq::cli {

namespace {

constexpr int kBarCells = 30;
// A terminal bar is redrawn at most this often, and on every new percent.
constexpr qint64 kRedrawMs = 100;

// Minutes are not split into hours: 75 seconds give "1:15" and 3600 give "60:00".
QString timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

Progress::Progress(Console &console, bool terminal)
    : console_(console)
    , terminal_(terminal)
{
}

bool Progress::standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress::show()
{
    if (shown_)
        return;
    shown_ = true;
    open_ = false;
    maximum_ = -1;
    value_ = 0;
    // -1 matches no real percent, so the first report counts as new even at 0.
    lastPercent_ = -1;
    lastTenth_ = 0;
    lastDrawMs_ = -1;
    clock_.start();
}

void Progress::setMaximum(int maximum)
{
    maximum_ = maximum;
    setValue(value_);
}

void Progress::setValue(int value)
{
    value_ = value;
    // A maximum below 1 is not known yet or is unusable, and would otherwise be divided by.
    if (!shown_ || maximum_ < 1)
        return;
    const double fraction = std::clamp(double(value) / double(maximum_), 0.0, 1.0);
    // Truncated, so 199 of 200 shows 99 and 100 appears only when the maximum is reached.
    const int percent = int(fraction * 100.0);
    report(percent, std::clamp(int(fraction * total() + 0.5), 0, total()));
}

void Progress::report(int percent, int bytes)
{
    switch (console_.mode()) {
    case Console::Mode::Quiet:
        // Returns with `open_` still false, so close() has nothing to finish.
        return;
    case Console::Mode::Json:
        if (percent != lastPercent_)
            console_.event(QStringLiteral("progress"), {{QStringLiteral("operation"), operation_},
                                                        {QStringLiteral("percent"), percent},
                                                        {QStringLiteral("bytes"), bytes},
                                                        {QStringLiteral("total"), total()}});
        break;
    case Console::Mode::Text:
        if (terminal_) {
            drawBar(percent, bytes);
        } else {
            // A line for every tenth passed, each with its own figure.
            for (int tenth = lastTenth_ + 1; tenth <= percent / 10; ++tenth) {
                Console::toStandardError(QStringLiteral("%1: %2 % (%3 of %4 bytes)\n")
                                             .arg(operation_)
                                             .arg(tenth * 10)
                                             .arg(tenth == 10 ? total() : total() * tenth / 10)
                                             .arg(total()));
                lastTenth_ = tenth;
            }
        }
        break;
    }
    // Set after drawing, as drawBar() compares the new percent with the previous one.
    lastPercent_ = percent;
    open_ = true;
}

void Progress::drawBar(int percent, int bytes)
{
    const qint64 now = clock_.elapsed();
    if (percent == lastPercent_ && lastDrawMs_ >= 0 && now - lastDrawMs_ < kRedrawMs)
        return;
    lastDrawMs_ = now;
    const int cells = percent * kBarCells / 100;
    QString line = QStringLiteral("\r%1 [%2%3] %4 %  %5/%6 bytes")
                       .arg(operation_)
                       .arg(QString(cells, QLatin1Char('#')))
                       .arg(QString(kBarCells - cells, QLatin1Char('-')))
                       .arg(percent, 3)
                       .arg(bytes)
                       .arg(total());
    if (percent >= 100) {
        line += QStringLiteral("  done");
    } else if (bytes > 0 && now >= 200) {
        // Assumes a steady rate: 1000 of 4000 bytes after 2000 ms leave 2000 * 3000 / 1000 / 1000
        // = 6 seconds. The `bytes > 0` test above guards the division.
        const qint64 left = now * (total() - bytes) / bytes / 1000;
        line += QStringLiteral("  %1 left").arg(timeText(left));
    }
    // Spaces wipe what a longer line before left.
    const qsizetype width = line.size();
    if (width < barWidth_)
        line += QString(barWidth_ - width, QLatin1Char(' '));
    // The width without padding is kept, so spaces are not carried on from line to line.
    barWidth_ = width;
    Console::toStandardError(line);
}

void Progress::close(bool completed)
{
    shown_ = false;
    if (!open_)
        return;
    // A completed transfer whose last value fell short of the maximum still ends at 100; a failed
    // one stays where it stopped.
    if (completed && maximum_ >= 1 && lastPercent_ < 100) {
        lastDrawMs_ = -1;
        report(100, total());
    }
    if (terminal_ && console_.mode() == Console::Mode::Text)
        Console::toStandardError(QStringLiteral("\n"));
    open_ = false;
    barWidth_ = 0;
}

} // namespace seq::cli
