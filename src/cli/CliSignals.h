#pragma once

// Ctrl+C (SIGINT) and SIGTERM while the command line talks to the board.
//
// The handler itself only notes the signal and writes a byte into a pipe of
// the program's own; a socket notifier on the pipe raises interrupted() from
// the event loop, where a transfer's wait runs, so the transfer is aborted
// as the window's "Abort" aborts it. Each handler runs once: a second Ctrl+C
// ends the program at once, as if none had been installed.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace seq::cli {

class InterruptWatch : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; the previous ones come back when it ends.
    InterruptWatch();
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    // The first signal received, 0 while none was.
    int signalNumber() const;

Q_SIGNALS:
    void interrupted(int signalNumber);

private:
    void onPipe();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace seq::cli
