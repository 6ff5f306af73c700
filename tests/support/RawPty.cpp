/*
 * Opens a pseudo-terminal pair, keeps the master and leaves the slave to be opened by path.
 * Outgoing bytes queue in outgoing_ and drain through writeMaster, whether the write notifier or
 * sendNow calls it; incoming bytes collect in received_ through readMaster. A failed openpty
 * leaves master_ at -1, which send and hangUp check first.
 */
#include "support/RawPty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace seq::test {

RawPty::RawPty()
{
    int slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) {
        master_ = -1;
        return;
    }
    // Raw on both ends so nothing is echoed or translated.
    ::tcsetattr(master_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
    ::close(slave);

    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &RawPty::readMaster);
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &RawPty::writeMaster);
}

RawPty::~RawPty()
{
    hangUp();
}

void RawPty::send(const QByteArray &bytes)
{
    if (master_ < 0)
        return;
    outgoing_.append(bytes);
    // Enabled only while bytes are queued: a master with room is always writable and would wake
    // the event loop without end.
    writeNotifier_->setEnabled(true);
}

void RawPty::sendNow(const QByteArray &bytes)
{
    send(bytes);
    writeMaster();
}

void RawPty::hangUp()
{
    if (master_ < 0)
        return;
    // The notifiers go before the descriptor is closed, so neither is left watching a closed
    // number.
    readNotifier_.reset();
    writeNotifier_.reset();
    ::close(master_);
    master_ = -1;
}

void RawPty::readMaster()
{
    char chunk[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        received_.append(chunk, n);
        any = true;
    }
    if (any)
        Q_EMIT bytesReceived();
}

void RawPty::writeMaster()
{
    while (!outgoing_.isEmpty()) {
        const ssize_t n = ::write(master_, outgoing_.constData(), size_t(outgoing_.size()));
        if (n <= 0)
            break;
        // A partial write removes just what was taken; the rest keeps its order.
        outgoing_.remove(0, n);
    }
    // After hangUp the notifier is null, yet sendNow still comes here.
    if (writeNotifier_)
        writeNotifier_->setEnabled(!outgoing_.isEmpty());
}

} // namespace seq::test
