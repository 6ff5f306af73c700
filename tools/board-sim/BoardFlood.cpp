// The flood fault: the board sends bytes without pause, as a peer gone wild
// would, for as long as the fault is set. The bytes go through a descriptor of
// the board's own on the master side, apart from the replies' schedule, and
// are only counted, so that a flood of any length costs the board no memory.
// They count 0, 1, .. 254 over and over: never 0xFF, so no flood byte passes
// for an acknowledge, and a 0xFF sent after a flood marks its end.

#include "board-sim/BoardSimulator.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace seq::sim {

namespace {

constexpr qsizetype kFloodChunk = 64 * 1024;
constexpr int kFloodTickMs = 10;

} // namespace

void BoardSimulator::updateFlood()
{
    if (m_floodFd >= 0) {
        stopFlood(); // a changed setting starts afresh
        logEvent(tr("flood ended, %1 bytes flooded in all").arg(m_floodBytes));
    }
    if (!isOpen() || m_fault.kind != Fault::Flood)
        return;
    m_floodFd = ::fcntl(m_master, F_DUPFD_CLOEXEC, 0);
    if (m_floodFd < 0) {
        logEvent(tr("flood: no descriptor to send with"));
        return;
    }
    m_floodStartNs = clockNs();
    m_floodBytesAtStart = m_floodBytes;
    if (m_fault.arg > 0) {
        // A given rate: what is due is sent every few milliseconds.
        m_floodTimer.setInterval(kFloodTickMs);
        connect(&m_floodTimer, &QTimer::timeout, this, &BoardSimulator::floodSome,
                Qt::UniqueConnection);
        m_floodTimer.start();
    } else {
        // As fast as the other side takes them: whenever the terminal has room.
        m_floodNotifier = std::make_unique<QSocketNotifier>(m_floodFd, QSocketNotifier::Write);
        connect(m_floodNotifier.get(), &QSocketNotifier::activated, this,
                &BoardSimulator::floodSome);
    }
    logEvent(m_fault.arg > 0 ? tr("flood: %1 bytes a second").arg(m_fault.arg)
                             : tr("flood: as fast as the PC takes them"));
}

// Not from floodSome: its notifier may be the one that called it.
void BoardSimulator::stopFlood()
{
    m_floodTimer.stop();
    m_floodNotifier.reset();
    if (m_floodFd >= 0)
        ::close(m_floodFd);
    m_floodFd = -1;
}

void BoardSimulator::floodSome()
{
    if (m_floodFd < 0)
        return;
    qint64 want = kFloodChunk;
    if (m_fault.arg > 0) {
        const qint64 now = clockNs();
        want = (now - m_floodStartNs) * m_fault.arg / 1'000'000'000LL -
               (m_floodBytes - m_floodBytesAtStart);
        if (want > m_fault.arg / 10 + 1) {
            // The terminal was full for a while: what it could not take is
            // not made up for.
            m_floodStartNs = now;
            m_floodBytesAtStart = m_floodBytes;
            want = m_fault.arg / 10 + 1;
        }
    }
    while (want > 0) {
        QByteArray bytes(qsizetype(std::min<qint64>(want, kFloodChunk)), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((m_floodBytes + i) % 255);
        const ssize_t n = ::write(m_floodFd, bytes.constData(), size_t(bytes.size()));
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // The terminal failed: nothing more goes out until the fault changes.
                m_floodTimer.stop();
                if (m_floodNotifier)
                    m_floodNotifier->setEnabled(false);
            }
            return;
        }
        m_floodBytes += n;
        want -= n;
        if (n < bytes.size())
            return; // the terminal is full: the notifier or the timer comes back
    }
}

} // namespace seq::sim
