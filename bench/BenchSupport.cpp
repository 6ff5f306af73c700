/*
 * Turns samples into printed medians and spreads, fills a Declaration's store with generated
 * steps, and runs the real window against a simulated board. BoardThread owns the board and its
 * thread, and calls reach the board through a blocking hop to an anchor object living there.
 * WindowOnBoard starts that board first, then builds the window and picks the matching port entry,
 * so its start() has to succeed before the window is used. Received bytes come back as queued
 * signals and are counted in the caller's thread, which therefore has to run its event loop.
 */
#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

#include "link/PortMap.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace seq::bench {

// Takes the list by value, so sorting leaves the caller's samples in their order.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1, indexes from 0: for 10 values and p = 99, ceil(9.9) is 10, so index 9.
    // For p = 0 the rank is 0 and the clamp lifts index -1 to 0, the smallest value.
    const auto rank = qsizetype(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

double median(const QList<double> &values)
{
    if (values.isEmpty())
        return 0;
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    // An even count has no middle value, so the two around it are averaged: with 4 values, indexes
    // 1 and 2.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

namespace {

QString number(double value)
{
    const double magnitude = std::fabs(value);
    // Fewer decimals as the value grows: 123.4, 12.34, 0.123. The sign plays no part, as the
    // magnitude decides.
    const int decimals = magnitude >= 100 ? 1 : magnitude >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals);
}

} // namespace

void report(const QString &name, const QList<double> &perRun, const QString &unit,
            const QString &goal, const QString &limit)
{
    // For an empty list both iterators are end(), so they are dereferenced below only when there
    // are runs.
    const auto [low, high] = std::minmax_element(perRun.begin(), perRun.end());
    QString line =
        QStringLiteral("  %1: median %2 %3 (spread %4 .. %5, %6 runs)")
            .arg(name, number(median(perRun)), unit, perRun.isEmpty() ? QString() : number(*low),
                 perRun.isEmpty() ? QString() : number(*high))
            .arg(perRun.size());
    if (!goal.isEmpty())
        line += QStringLiteral("; goal %1").arg(goal);
    if (!limit.isEmpty())
        line += QStringLiteral("; limit %1").arg(limit);
    std::printf("%s\n", qPrintable(line));
    // Flushed per line, so that progress shows at once even when stdout is a pipe or a file.
    std::fflush(stdout);
}

void heading(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

void note(const QString &text)
{
    std::printf("  (%s)\n", qPrintable(text));
    std::fflush(stdout);
}

// Has to run before the application object is built, because Qt chooses its platform plugin there.
void quietQt(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--verbose")
            return;
    // Replaces Qt's handler: debug, info and warning messages are dropped, critical and fatal ones
    // still reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

int countOption(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    // A name given as the last argument has no value after it and counts as not given.
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    bool ok = false;
    const int count = arguments[at + 1].toInt(&ok);
    // Zero, negative and non-numeric values yield the fallback too, so a caller can pass 0 as
    // fallback to mean "not asked for".
    return ok && count > 0 ? count : fallback;
}

int runsOption(const QStringList &arguments, int fallback)
{
    return countOption(arguments, QStringLiteral("--runs"), fallback);
}

bool hasOption(const QStringList &arguments, const QString &name)
{
    return arguments.contains(name);
}

// Shares the simulator's clock, so times taken here can be subtracted from the board's own.
qint64 nowNs()
{
    return sim::BoardSimulator::clockNs();
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

// With 256 steps a sequence, the 1718 steps fill six sequences and leave 182 for the seventh;
// sequences after that get a count of 0.
void fillFullStore(Declaration &d)
{
    int left = kFullImageSteps;
    for (int i = 0; i < kSequences; ++i) {
        const int steps = std::min(kSteps, left);
        left -= steps;
        d.store.StepCount[i] = std::int16_t(steps);
        for (int k = 0; k < steps; ++k) {
            // Positions stay within 1..255, never 0. Within a sequence they repeat after 255
            // steps, and the time tells those steps apart: in sequence 0, steps 0 and 255 last 20
            // and 1120 ms.
            for (int c = 0; c < kChannels; ++c)
                d.store.Sequences[i].position(c, k) =
                    std::uint8_t(1 + (i * 37 + k * 11 + c * 5) % 255);
            d.store.Sequences[i].StepTime[k] = std::int16_t(20 * (1 + (k + i) % 200));
        }
    }
}

void fillStore(Declaration &d, int total)
{
    for (int i = 0; i < kSequences; ++i) {
        // For a total of 300, sequence 0 gets 256 steps, sequence 1 gets 44, and the negative
        // rests after that clamp to 0.
        const int steps = std::clamp(total - i * kSteps, 0, kSteps);
        d.store.StepCount[i] = std::int16_t(steps);
        for (int k = 0; k < steps; ++k) {
            for (int c = 0; c < kChannels; ++c)
                d.store.Sequences[i].position(c, k) = std::uint8_t(1 + (i * 31 + k * 7 + c) % 255);
            d.store.Sequences[i].StepTime[k] = std::int16_t(20 * (1 + (k + i) % 300));
        }
    }
}

// Neither argument is clamped: rows must fit in one sequence and stepMs in 16 signed bits. Other
// sequences keep their contents.
void fillPlayedSequence(Declaration &d, int rows, int stepMs)
{
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < kChannels; ++c)
            d.store.Sequences[0].position(c, k) = std::uint8_t(1 + (k + c * 20) % 250);
        d.store.Sequences[0].StepTime[k] = std::int16_t(stepMs);
    }
    d.store.StepCount[0] = std::int16_t(rows);
}

int shownRows(const Form1 &w)
{
    const auto *list = w.findChild<const QAbstractItemView *>(QStringLiteral("ListSequence"));
    return list && list->model() ? list->model()->rowCount() : -1;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer heartbeat; // wakes the loop up to look at `done` again
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.start(2);
    // The condition is looked at before the deadline, so one that already holds succeeds without
    // running any events, even with a timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void idle(int ms)
{
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // The inner deadline ends the wait; the extra second is only an upper bound.
    waitUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

void RecordingMessenger::inform(const QString &, const QString &text)
{
    texts << text;
}

bool FixedFileDialog::showSave()
{
    settings().fileName = path;
    return true;
}

bool FixedFileDialog::showOpen()
{
    settings().fileName = path;
    return true;
}

BoardThread::BoardThread(const sim::BoardOptions &options)
    : options_(options)
{
    anchor_ = new QObject;
    // An object can only be pushed to another thread from the one it lives in, so this happens
    // here, before any call is sent through it.
    anchor_->moveToThread(&thread_);
    thread_.start();
}

BoardThread::~BoardThread()
{
    // The board is deleted in its own thread, where its timers live, and the anchor last, since it
    // carries this call. Only then may the event loop quit; the thread must have ended before its
    // QThread is destroyed.
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            delete board_;
            board_ = nullptr;
            delete anchor_;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool BoardThread::start()
{
    if (!runtime_.isValid())
        return false;
    // Created in its thread, so that its timers and notifiers live there.
    bool started = false;
    // Blocks until the board has started, which keeps the captured local valid. Calling this from
    // the board's thread would deadlock.
    QMetaObject::invokeMethod(
        anchor_,
        [this, &started] {
            board_ = new sim::BoardSimulator(options_);
            started = board_->start();
        },
        Qt::BlockingQueuedConnection);
    return started;
}

WindowOnBoard::WindowOnBoard(const sim::BoardOptions &options)
    : board_(options)
{
}

WindowOnBoard::~WindowOnBoard()
{
    // Members die in reverse order, so messages_ would go before the window that was given a
    // pointer to it. Resetting here removes the window first.
    window_.reset();
}

void WindowOnBoard::showPlayedSequence(int channels, int rows, int stepMs)
{
    d_.config.ChannelCount = channels;
    window_->ConfigRefresh();
    fillPlayedSequence(d_, rows, stepMs);
    test::stepList(*window_).reloadShownSequence();
}

void WindowOnBoard::clearHistory()
{
    onBoard([](sim::BoardSimulator &board) { board.clearHistory(); });
    // Signals the board emitted before the blocking call are already queued for counter_.
    // Delivering them now keeps old bytes from being added after the zero.
    QCoreApplication::sendPostedEvents(&counter_);
    received_ = 0;
}

bool WindowOnBoard::start()
{
    if (!board_.start())
        return false;
    // With counter_ as context the lambda runs in this thread, so received_ needs no lock.
    // Connecting before the window exists means no byte it sends is missed.
    QObject::connect(board_.board(), &sim::BoardSimulator::bytesReceived, &counter_,
                     [this](const QByteArray &bytes) { received_ += bytes.size(); });

    window_ = std::make_unique<Form1>(d_);
    window_->setMessenger(&messages_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return false;
    const QString link = onBoard([](sim::BoardSimulator &board) { return board.linkPath(); });
    const QString wanted = QFileInfo(link).absoluteFilePath();
    for (int n = 1; n <= kCommEntries; ++n) {
        if (deviceForPort(n) != wanted)
            continue;
        // Ports count from 1 and combo entries from 0. Setting the index does not emit activated,
        // which Qt reserves for a user's choice, so it is emitted by hand.
        test::ui(*window_).ComboPort->setCurrentIndex(n - 1);
        Q_EMIT test::ui(*window_).ComboPort->activated(n - 1);
        // Drops what picking the port has sent so far, so that a benchmark counts from zero.
        clearHistory();
        return test::Form1Access::port(*window_).PortOpen();
    }
    return false;
}

} // namespace seq::bench
