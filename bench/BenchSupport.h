#pragma once

// What the benchmarks share: statistics over samples and runs, the report
// lines, and the real main window on a virtual board in this process with
// seams that record messages and answer the file dialog.

#include "board-sim/BoardSimulator.h"
#include "data/Declaration.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "support/TempRuntimeDir.h"
#include "ui/Form1.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

namespace seq::bench {

// Nearest-rank percentile (0..100) of `values`; 0 when empty.
double percentile(QList<double> values, double p);
double median(const QList<double> &values);

// One line of the report: the median over runs, the spread (min..max over
// runs), the goal and the physical limit when there is one.
void report(const QString &name, const QList<double> &perRun, const QString &unit,
            const QString &goal, const QString &limit = QString());
void heading(const QString &text);
void note(const QString &text);

// Before the application exists: the offscreen platform unless one is
// given, and Qt's own warnings left out unless --verbose is given.
void quietQt(int argc, char **argv);

// "--runs N" from the command line, else `fallback`.
int runsOption(const QStringList &arguments, int fallback);
// The positive whole number after option `name`, or `fallback`.
int countOption(const QStringList &arguments, const QString &name, int fallback);
bool hasOption(const QStringList &arguments, const QString &name);

// Monotonic clock in ns, the board's.
qint64 nowNs();
// VmRSS of a process, in MiB; -1 when it cannot be read.
double residentMiB(qint64 pid);
// The machine's load average over the last minute (/proc/loadavg); -1 when
// it cannot be read.
double loadAverage();

// Steps of the full image: sequences of 256 steps and one of the rest, 24052
// bytes, the most that fits the board's 24064.
inline constexpr int kFullImageSteps = 1718;
// Fills the store with kFullImageSteps steps, every one distinct, durations
// whole units of 20 ms.
void fillFullStore(Declaration &d);
// Fills the store with `total` steps, sequence after sequence, 256 at most in
// each, every one distinct.
void fillStore(Declaration &d, int total);
// Sequence 0 becomes `rows` steps of `stepMs` each, every one distinct.
void fillPlayedSequence(Declaration &d, int rows, int stepMs);

// The rows the main window's step list ("ListSequence") shows, as its view
// counts them; -1 when the window has no such list.
int shownRows(const Form1 &w);

// Runs the event loop, as the program's own does (no sleeping in between),
// until `done` holds; false after `timeoutMs`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);
// Runs the event loop for `ms`.
void idle(int ms);

class RecordingMessenger final : public Messenger {
public:
    void inform(const QString &title, const QString &text) override;
    QStringList texts;
};

// The file dialog picks `path` every time.
class FixedFileDialog final : public FileDialog {
public:
    QString path;
    bool showSave() override;
    bool showOpen() override;
};

// The virtual board in a thread of its own, as a device apart from the PC:
// its timestamps do not wait for the events of this thread. It registers in
// a runtime folder of its own (XDG_RUNTIME_DIR points there while it lives),
// so its entry is the first of the port selector.
class BoardThread {
public:
    explicit BoardThread(const sim::BoardOptions &options = {});
    ~BoardThread();
    BoardThread(const BoardThread &) = delete;
    BoardThread &operator=(const BoardThread &) = delete;

    // Creates the board in its thread and starts it.
    bool start();

    // Runs `f` with the board in the board's thread and returns its result.
    template <typename F> auto onBoard(F f)
    {
        using Result = decltype(f(*board_));
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(
                anchor_, [&] { f(*board_); }, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(
                anchor_, [&] { result = f(*board_); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    // For connecting to its signals only: it lives in the board's thread.
    sim::BoardSimulator *board() const { return board_; }

private:
    test::TempRuntimeDir runtime_;
    sim::BoardOptions options_;
    QThread thread_;
    QObject *anchor_ = nullptr; // lives in thread_
    sim::BoardSimulator *board_ = nullptr;
};

// The real main window shown (offscreen unless a display is given) on a
// virtual board in a thread of its own, its entry picked in the port
// selector. Create at most one at a time.
class WindowOnBoard {
public:
    explicit WindowOnBoard(const sim::BoardOptions &options);
    ~WindowOnBoard();

    // Starts the board, shows the window and picks the board's entry.
    bool start();
    Form1 &window() { return *window_; }
    Declaration &d() { return d_; }
    RecordingMessenger &messages() { return messages_; }

    // Runs `f` with the board in the board's thread and returns its result.
    template <typename F> auto onBoard(F f) { return board_.onBoard(f); }
    // Bytes the board has received, as its signals have told this thread.
    qsizetype received() const { return received_; }
    void clearHistory();
    // Shows `channels` channels and sequence 0 filled by fillPlayedSequence.
    void showPlayedSequence(int channels, int rows, int stepMs);

private:
    QObject counter_; // lives in this thread; goes after the board
    qsizetype received_ = 0;
    BoardThread board_;
    Declaration d_;
    std::unique_ptr<Form1> window_;
    RecordingMessenger messages_;
};

} // namespace seq::bench
