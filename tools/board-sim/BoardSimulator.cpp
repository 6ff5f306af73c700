/*
 * Runs the virtual board on a pseudo-terminal: start opens it and publishes a link to it, and
 * closeDevice undoes both. Incoming bytes pass from the read notifier through receivePending and
 * receiveChunk to consume, one at a time. Replies go through queue, which gives each byte a due
 * time, and flushSend, which writes those that are due. The notifiers and timers drive all this
 * from the event loop, so a handler may find the device closed by something it has just called,
 * and has to check before it goes on.
 */
#include "board-sim/BoardSimulator.h"

#include "board-sim/PortDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace seq::sim {

namespace {

constexpr int kReadChunk = 4096;
constexpr int kLogLines = 2000;

// Raw mode keeps the terminal from echoing or translating bytes, which would corrupt a binary
// protocol.
bool makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    t.c_cflag |= CSTOPB | CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

BoardSimulator::BoardSimulator(QObject *parent)
    : BoardSimulator(BoardOptions{}, parent)
{
}

BoardSimulator::BoardSimulator(const BoardOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_fault(options.fault)
    , m_answerDelayMs(std::max(0, options.answerDelayMs))
    , m_paced(options.paced)
    , m_flash(options.flash)
{
    m_positions.fill(kCentrePosition);
    connect(&m_receiveTimer, &MonotonicTimer::timeout, this, &BoardSimulator::receivePending);
    connect(&m_sendTimer, &MonotonicTimer::timeout, this, &BoardSimulator::flushSend);
    // Moves on before showing, so 3 steps run 0, 1, 2, 0. The count is read afresh because
    // setFlash can swap the flash during play; with a count of 0, showPlayStep finds no step and
    // stops.
    connect(&m_playTimer, &MonotonicTimer::timeout, this, [this] {
        const int count = m_flash.stepCount(m_playing);
        m_playStep = count > 0 ? (m_playStep + 1) % count : 0;
        showPlayStep();
    });
}

BoardSimulator::~BoardSimulator()
{
    closeDevice();
}

QString BoardSimulator::portDirectory()
{
    return seq::sim::portDirectory();
}

qint64 BoardSimulator::clockNs()
{
    return MonotonicTimer::nowNs();
}

bool BoardSimulator::start()
{
    if (isOpen())
        return true;
    // A board that has vanished stays gone; start does not bring it back.
    if (m_gone) {
        m_error = tr("the board has gone away");
        return false;
    }
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        m_error = tr("cannot open a pseudo-terminal: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[256] = {};
    // The master must not block, since it is read and written from the event loop. The slave is
    // held open as well, so that the terminal does not hang up when the PC side closes its end.
    const bool ok = makeRaw(master) && makeRaw(slave) &&
                    ::fcntl(master, F_SETFD, FD_CLOEXEC) == 0 &&
                    ::fcntl(slave, F_SETFD, FD_CLOEXEC) == 0 &&
                    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) == 0 &&
                    ::ttyname_r(slave, name, sizeof name) == 0;
    if (!ok) {
        m_error = tr("cannot set up the pseudo-terminal: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(master);
        ::close(slave);
        return false;
    }
    // Stored before the link is made, so that closeDevice can release both descriptors if that
    // fails.
    m_master = master;
    m_slave = slave;
    m_devicePath = QString::fromLocal8Bit(name);
    if (m_options.registerLink && !registerLink()) {
        closeDevice();
        return false;
    }
    m_readNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &BoardSimulator::onReadable);
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    // A terminal with room is writable all the time, so this notifier is switched on only while
    // flushSend has bytes it could not place.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &BoardSimulator::flushSend);
    // Needs the open master; a flood given in the options begins here.
    updateFlood();
    logEvent(m_linkPath.isEmpty() ? tr("started on %1").arg(m_devicePath)
                                  : tr("started on %1 as %2").arg(m_devicePath, m_linkPath));
    return true;
}

bool BoardSimulator::registerLink()
{
    const QString dir = portDirectory();
    if (!makePortDirectory(&m_error))
        return false;
    removeStaleLinks();
    QString name = m_options.linkName;
    if (name.isEmpty())
        name = nextBoardLinkName(QCoreApplication::applicationPid());
    // A slash would lead out of the port directory, and a leading dot covers "." and "..".
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        m_error = tr("invalid link name \"%1\"").arg(name);
        return false;
    }
    const QString path = dir + QLatin1Char('/') + name;
    const QFileInfo existing(path);
    // The link test comes first because exists() follows links and is false for one whose target
    // is gone, and that leftover would make QFile::link fail.
    if (existing.isSymLink()) {
        QFile::remove(path); // a link of the same name is taken over
    } else if (existing.exists()) {
        m_error = tr("%1 exists and is not a link").arg(path);
        return false;
    }
    if (!QFile::link(m_devicePath, path)) {
        m_error = tr("cannot create the link %1").arg(path);
        return false;
    }
    m_linkPath = path;
    return true;
}

void BoardSimulator::unregisterLink()
{
    if (m_linkPath.isEmpty())
        return;
    // Only our own link: another board may have taken the name over.
    if (QFileInfo(m_linkPath).symLinkTarget() == m_devicePath)
        QFile::remove(m_linkPath);
    m_linkPath.clear();
}

// Notifiers and timers go before the descriptors are closed, so none of them acts on a closed or
// reused number. It emits no signals and may be called again, or after a start that failed
// halfway.
void BoardSimulator::closeDevice()
{
    stopFlood();
    m_receiveTimer.stop();
    m_sendTimer.stop();
    m_playTimer.stop();
    m_txQueue.clear();
    m_readNotifier.reset();
    m_writeNotifier.reset();
    unregisterLink();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
}

void BoardSimulator::vanish()
{
    if (!isOpen())
        return;
    m_gone = true;
    // The notifiers may be the ones that called us: let them go later.
    if (m_readNotifier) {
        // Disabled at once, as it outlives the descriptor until the event loop deletes it.
        // Releasing it leaves closeDevice nothing to delete under a running signal.
        m_readNotifier->setEnabled(false);
        m_readNotifier.release()->deleteLater();
    }
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
        m_writeNotifier.release()->deleteLater();
    }
    closeDevice();
    // closeDevice has only stopped the timer; this also clears the playing sequence and tells
    // listeners.
    stopPlaying(false);
    m_rx = RxState::Idle;
    logEvent(tr("gone away"));
    Q_EMIT vanished();
}

void BoardSimulator::setFault(const FaultSetting &fault)
{
    m_fault = fault;
    // The counters start over with each setting, even an equal one: "no-ack:3" set again lets
    // three more acknowledges through, and a spent mid-transfer fault can strike once more.
    m_faultAcks = 0;
    m_faultSpent = false;
    logEvent(tr("fault %1").arg(fault.toString()));
    updateFlood();
    Q_EMIT faultChanged(fault);
}

void BoardSimulator::setAnswerDelay(int ms)
{
    // Bytes already queued keep the due times they were given.
    m_answerDelayMs = std::max(0, ms);
}

void BoardSimulator::setPaced(bool paced)
{
    m_paced = paced;
}

void BoardSimulator::setFlash(const BoardFlash &flash)
{
    // A sequence being played goes on, taking its next step from the new flash.
    m_flash = flash;
    Q_EMIT flashChanged();
}

void BoardSimulator::sendRaw(const QByteArray &bytes)
{
    // Queued as plain data, so a 0xFF sent this way is not counted as an acknowledge.
    queue(bytes, m_answerDelayMs, TxKind::Data);
}

// Bytes and times are cleared in pairs because they share an index. The acknowledge counts stay.
void BoardSimulator::clearHistory()
{
    m_received.clear();
    m_receiveTimes.clear();
    m_sent.clear();
    m_sendTimes.clear();
}

int BoardSimulator::position(int channel) const
{
    return channel >= 0 && channel < kBoardChannels ? m_positions[channel] : -1;
}

void BoardSimulator::onReadable()
{
    // Unread bytes would keep firing the notifier while a paced line waits; receivePending enables
    // it again once the terminal is empty.
    m_readNotifier->setEnabled(false);
    receivePending();
}

// Takes what the terminal holds: all of it when unpaced; when paced, only the
// bytes that a 9600-baud line would have delivered by now, counted from the
// moment the line became busy.
void BoardSimulator::receivePending()
{
    if (!isOpen())
        return;
    const qint64 now = clockNs();
    int waiting = 0;
    if (::ioctl(m_master, FIONREAD, &waiting) != 0)
        waiting = kReadChunk;
    int take = std::min(waiting, kReadChunk);
    if (m_paced) {
        // An idle line becomes busy now. With a backlog the old time stands, so a late timer does
        // not slow the line down.
        if (!m_rxBacklog)
            m_rxLineFreeNs = std::max(m_rxLineFreeNs, now);
        // A byte takes 1,145,833 ns, so 5 ms after the line was free 4 bytes are through. Right
        // after an idle spell this gives 0, and the timer below waits for the first byte.
        take = int(std::min<qint64>(take, (now - m_rxLineFreeNs) / kByteTimeNs));
    }
    if (take > 0) {
        QByteArray bytes(take, Qt::Uninitialized);
        const ssize_t n = ::read(m_master, bytes.data(), size_t(take));
        if (n > 0) {
            bytes.truncate(n);
            waiting -= int(n);
            if (m_paced) {
                const qint64 first = m_rxLineFreeNs + kByteTimeNs;
                // Moves on by whole bytes only, so the unused part of the interval counts towards
                // the next one: 416,668 ns after those 4 bytes in 5 ms.
                m_rxLineFreeNs += n * kByteTimeNs;
                receiveChunk(bytes, first, kByteTimeNs);
            } else {
                receiveChunk(bytes, now, 0);
            }
        } else {
            waiting = 0; // nothing there after all: wait for the notifier
        }
    }
    // A byte just consumed may have made the board vanish, and the read notifier with it.
    if (!isOpen())
        return;
    if (waiting > 0) {
        m_rxBacklog = m_paced;
        const qint64 next = m_paced ? m_rxLineFreeNs + kByteTimeNs : now;
        // The notifier stays off while the timer carries on. Unpaced, 10000 waiting bytes are
        // taken as 4096, 4096 and 1808.
        m_receiveTimer.start(next);
    } else {
        m_rxBacklog = false;
        m_readNotifier->setEnabled(true);
    }
}

void BoardSimulator::receiveChunk(const QByteArray &bytes, qint64 firstDoneNs, qint64 stepNs)
{
    // The whole chunk is recorded and announced before any of it is acted on, so listeners see a
    // command before its reply. If a byte closes the device, the rest stays in the history but is
    // not consumed.
    m_received += bytes;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_receiveTimes.append(firstDoneNs + i * stepNs);
    Q_EMIT bytesReceived(bytes);
    for (char c : bytes) {
        consume(std::uint8_t(c));
        if (!isOpen())
            return;
    }
}

// Puts bytes on the send schedule: not before the answer delay, and when paced
// one byte time after the previous byte has left.
void BoardSimulator::queue(const QByteArray &bytes, int delayMs, TxKind kind, TxAfter last)
{
    if (!isOpen())
        return;
    const qint64 earliest = clockNs() + qint64(delayMs) * 1'000'000;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Due times never decrease, even if a later reply has a shorter delay, so replies keep
        // their order and flushSend can stop at the first byte not yet due. Paced, two bytes
        // queued on an idle line without delay are due 1,145,833 and 2,291,666 ns from now.
        qint64 due = std::max(earliest, m_txLastDueNs);
        if (m_paced)
            due += kByteTimeNs; // fully arrived one byte time after it started
        m_txLastDueNs = due;
        // The action hangs on the final byte, so an empty block would carry none; answerRead
        // handles that case itself.
        const TxAfter after = i + 1 == bytes.size() ? last : TxAfter::Nothing;
        m_txQueue.push_back({std::uint8_t(bytes[i]), kind, after, due});
    }
    flushSend();
}

void BoardSimulator::flushSend()
{
    if (!isOpen())
        return;
    m_writeNotifier->setEnabled(false);
    const qint64 now = clockNs();
    QByteArray out;
    TxAfter after = TxAfter::Nothing;
    for (const TxByte &b : m_txQueue) {
        if (b.dueNs > now)
            break;
        out.append(char(b.byte));
        // Nothing behind a marked byte may go out before its action has been taken.
        if (b.after != TxAfter::Nothing) {
            after = b.after;
            break;
        }
    }
    if (!out.isEmpty()) {
        const ssize_t n = ::write(m_master, out.constData(), size_t(out.size()));
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            vanish(); // the terminal itself failed
            return;
        }
        // A full terminal or an interrupted call counts as nothing written; the bytes stay queued
        // for another try.
        const int written = n < 0 ? 0 : int(n);
        int acks = 0;
        for (int i = 0; i < written; ++i) {
            const TxByte b = m_txQueue.front();
            m_txQueue.pop_front();
            m_sent.append(char(b.byte));
            // The history keeps the scheduled time, not the moment of the write.
            m_sendTimes.append(b.dueNs);
            acks += b.kind == TxKind::Ack;
            m_wrongAcks += b.kind == TxKind::WrongAck;
        }
        if (written > 0)
            Q_EMIT bytesSent(out.left(written));
        // Acknowledges that leave in one write give a single signal carrying the running total.
        if (acks > 0) {
            m_acks += acks;
            Q_EMIT acknowledgeSent(m_acks);
        }
        // Returns before the action below, as the marked byte may not have left. It is still
        // queued with its mark, so a later flush finds it.
        if (written < out.size()) {
            m_writeNotifier->setEnabled(true); // the terminal is full: wait for room
            return;
        }
        if (after == TxAfter::Vanish) {
            vanish();
            return;
        }
        if (after == TxAfter::Reset)
            reset(tr("reset in the middle of a read (fault)"));
    }
    if (!m_txQueue.empty())
        m_sendTimer.start(m_txQueue.front().dueNs);
}

void BoardSimulator::logEvent(const QString &line)
{
    m_log.append(line);
    // Drops the oldest lines, so the log keeps the latest 2000.
    if (m_log.size() > kLogLines)
        m_log.remove(0, m_log.size() - kLogLines);
    Q_EMIT eventLogged(line);
}

} // namespace seq::sim
