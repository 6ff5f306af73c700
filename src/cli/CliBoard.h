#pragma once

// The board as the command line reaches it: the program's state, the port,
// the link, the receive handler, the flash operations and the file commands,
// put together as the window puts them together, with the console in place
// of the window.
//
// A transfer runs as a click of the window runs it, nested waits and all.
// Two things may end its waits as "Abort" ends them: Ctrl+C (or SIGTERM),
// which lets programming send the rest of its image and erase the flash
// first, so that the board is not left waiting for image bytes (see
// FlashOperations::abortAndSettle), and the watchdog, which aborts a transfer once the board has
// sent nothing for the timeout. Every byte the board sends restarts it: an OnComm of the port (seen
// before the receive handler takes the bytes) or a read's progress moving on. An erase that the
// board answers with anything but its acknowledge is aborted at once: the window waits on, the
// command line fails.

#include "cli/CliConsole.h"
#include "cli/CliFiles.h"
#include "cli/CliProgress.h"
#include "cli/CliSignals.h"
#include "data/Declaration.h"
#include "data/StepListModel.h"
#include "files/FileCommands.h"
#include "files/FilesView.h"
#include "flash/FlashOperations.h"
#include "flash/FlashView.h"
#include "link/Link.h"
#include "link/LinkView.h"
#include "link/MsComm.h"
#include "link/ReceiveHandler.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "session/WorkSession.h"
#include "timing/MonotonicTimer.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace seq::cli {

// The views of the window on the console: messages are written as they come
// (success on standard output, anything else on standard error), the
// progress bar is Progress, and what Echo would show is noted when it
// changes. As a Messenger it is the link's and the port's: their messages
// tell what went wrong. The file commands tell through files().
class ConsoleView final : public FlashView, public LinkView, public Messenger, public FilesView {
public:
    ConsoleView(Console &console, Progress &progress);

    void clearEcho() override;
    void showEcho(const EchoReport &echo) override;
    void setProgressVisible(bool visible) override;
    void setProgressValue(int value) override;
    void setProgressMaximum(int maximum) override;
    void setAbortEnabled(bool) override {}
    void report(const FlashOutcome &outcome) override;
    void report(const LinkReport &report) override;
    void inform(const QString &title, const QString &text) override;
    void stopLiveActivity() override {}
    void setTransferBusy(bool) override {}
    void showClearAll() override {}
    void setSequenceLabel(const QString &) override {}
    void setByteLabel(const QString &) override {}
    void ConfigRefresh() override {}
    void setSequenceCaption(const QString &) override {}
    void showOffsetReport(const OffsetReport &) override {}
    void verifyStarted() override;

    // Every message so far, oldest first.
    const QStringList &messages() const { return messages_; }
    // Raised when the progress moves on while it counts the bytes that have
    // arrived (a read's does; programming's counts the bytes sent).
    std::function<void()> onBytesArrived;
    bool progressCountsArrivals = false;
    // The flash is being read back after programming (since verifyStarted()).
    bool verifying = false;
    // Raised for everything the board's bytes leave in Echo.
    std::function<void(const EchoReport &)> onEcho;
    // The command line aborted the transfer (Ctrl+C, the timeout, a refused
    // erase). A read that had overflowed goes on with what arrived, as the
    // window's does after "Abort"; its "Data Flash Read!" or "Data Flash
    // Verified" is then not told, since the command line fails it.
    bool abandoned = false;
    // Programming told that steps below 0 ms go as 0 ms: the flash will not
    // hold what the file says.
    bool unheldTold = false;

    // The messenger of the file commands: what they inform of went well,
    // what they warn of did not.
    Messenger &files() { return files_; }

private:
    class FileMessages final : public Messenger {
    public:
        explicit FileMessages(ConsoleView &view)
            : view_(view)
        {
        }
        void inform(const QString &title, const QString &text) override
        {
            view_.tell(title, text, true);
        }
        void warn(const QString &title, const QString &text) override
        {
            view_.tell(title, text, false);
        }

    private:
        ConsoleView &view_;
    };

    // Writes a message; `closesProgress`: the progress bar ends as done.
    void tell(const QString &title, const QString &text, bool succeeded,
              bool closesProgress = false);

    Console &console_;
    Progress &progress_;
    FileMessages files_{*this};
    std::optional<EchoReport> echo_; // what Echo shows, nothing while it is empty
    QStringList messages_;
    int value_ = 0;
};

// The file dialog of the command line: the path it was given, at once.
class GivenPath final : public FileDialog {
public:
    QString path;
    bool showSave() override;
    bool showOpen() override;
    bool isGiven() const override { return true; }
};

class BoardSession : public QObject {
    Q_OBJECT

public:
    // `timeoutMs`: how long a transfer waits without a byte from the board.
    BoardSession(Console &console, int timeoutMs);
    ~BoardSession() override;

    // Opens `port`, an entry "Comm1".."Comm8" or a device path, as picking an
    // entry does; when it cannot be opened the user has been told why.
    bool open(const QString &port);

    // "Load Buffer", "Load Configuration" and "Save Buffer" of `path`; false
    // (the user told why) when it did not succeed.
    bool loadBuffer(const QString &path);
    // Whether programming reads the flash back and compares it.
    void setVerifyAfterProgramming(bool on) { session_.flash().setVerifyAfterProgramming(on); }
    bool loadConfig(const QString &path);
    bool saveBuffer(const QString &path);
    // What "Save Buffer" writes, written to a pipe or a device: no dialog,
    // nothing renamed.
    bool writeBuffer(OutputFile &out);

    // Runs one flash operation, its progress named `name`, with the watchdog
    // and Ctrl+C armed. True when it ended with the outcome `success` and
    // the command line did not abort it.
    bool transfer(FlashOutcome (FlashOperations::*operation)(), const QString &name,
                  FlashOutcome::Kind success);

    // The exit status of a command that ran: 0 when it succeeded, 128 + the
    // signal when it was interrupted, 1 otherwise.
    int exitStatus(bool succeeded) const;
    // The first SIGINT or SIGTERM received, 0 while none was.
    int signalNumber() const { return interrupts_.signalNumber(); }

    Declaration &state() { return *d_; }
    Link &link() { return session_.link(); }
    MsComm &port() { return session_.port(); }
    Console &console() { return console_; }
    ConsoleView &view() { return view_; }
    StepListModel &list() { return session_.steps(); }

private:
    void onTimeout();
    void onEcho(const EchoReport &echo);
    // Arms the watchdog for the whole timeout from now.
    void restartWatchdog();
    // "Abort", from the command line's side.
    void abandon();

    Console &console_;
    int timeoutMs_;
    Progress progress_;
    std::unique_ptr<Declaration> d_;
    ConsoleView view_;
    GivenPath dialog_;
    // The working parts, as the window has them, without an edit history.
    WorkSession session_;
    // Fires on the monotonic clock, never before the timeout has passed: a
    // coarse timer may end a wait up to 5 % early.
    MonotonicTimer watchdog_;
    InterruptWatch interrupts_;
    bool timedOut_ = false;
    bool eraseRefused_ = false; // the board answered the erase with an error
};

// Whether `text` names an entry "Comm1".."Comm8" (any case): its number, else 0.
int entryNumber(const QString &text);
// Whether `text` can name a port: an entry, or a path holding a '/'.
bool isPortArgument(const QString &text);

} // namespace seq::cli
