/*
 * Turns SIGINT and SIGTERM into a Qt signal raised from the event loop. The handler records the
 * number and writes one byte to a pipe; the notifier on the other end then runs onPipe(), which
 * drains the pipe and emits. The pipe and the recorded number are file-wide, so one InterruptWatch
 * at a time may exist.
 */
#include "cli/CliSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace seq::cli {

namespace {

// What the handler may touch: the write end of the pipe and the first signal.
// They are set before the handlers are installed and cleared after they are
// removed.
int g_pipeWrite = -1;
int g_pipeRead = -1;
volatile std::sig_atomic_t g_signal = 0;

constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void onSignal(int number)
{
    // A later signal of the other kind does not replace the first.
    if (g_signal == 0)
        g_signal = number;
    const char byte = char(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_pipeWrite, &byte, 1);
    errno = saved;
}

} // namespace

InterruptWatch::InterruptWatch()
{
    int fds[2] = {-1, -1};
    // Non-blocking, so the handler cannot stall on a full pipe and the drain in onPipe() ends once
    // it is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_pipeRead = fds[0];
    g_pipeWrite = fds[1];
    g_signal = 0;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipeRead, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InterruptWatch::onPipe);

    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

InterruptWatch::~InterruptWatch()
{
    if (g_pipeRead < 0)
        return;
    // Restored before the pipe closes, so the handler cannot write to a closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    notifier_.reset();
    ::close(g_pipeRead);
    ::close(g_pipeWrite);
    g_pipeRead = -1;
    g_pipeWrite = -1;
}

int InterruptWatch::signalNumber() const
{
    return g_signal;
}

void InterruptWatch::onPipe()
{
    char bytes[16];
    while (::read(g_pipeRead, bytes, sizeof bytes) > 0) {
    }
    if (g_signal != 0)
        Q_EMIT interrupted(g_signal);
}

} // namespace seq::cli
