/*
 * Connects the program's serial port to a pseudo-terminal, either directly or through links in a
 * private runtime folder. The direct way replaces the port's device lookup, so a new terminal
 * takes effect when the port is next opened.
 */
#include "support/PtyPort.h"

#include "link/PortSetup.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace seq::test {

PtyPort::PtyPort()
    : pty_(std::make_unique<RawPty>())
{
    resolveTo(pty_->slavePath());
}

bool PtyPort::open()
{
    return port_.setPortOpen(true) && port_.PortOpen();
}

bool PtyPort::init()
{
    return PortInit(port_);
}

void PtyPort::replaceTerminal()
{
    pty_ = std::make_unique<RawPty>();
    resolveTo(pty_->slavePath());
}

void PtyPort::resolveTo(const QString &device)
{
    // The lambda holds its own copy of the path, so replacing the terminal requires another call.
    port_.setDeviceResolver([device](int) { return device; });
}

bool PtyPort::waitForReceived(const QByteArray &expected, int timeoutMs)
{
    // Compares everything received so far; one extra byte makes the wait fail.
    return QTest::qWaitFor([&] { return pty_->received() == expected; }, timeoutMs);
}

QByteArray PtyPort::take(qsizetype count, int timeoutMs)
{
    // Stays at 0 after the call, also if init() had set another length.
    port_.setInputLen(0);
    QByteArray taken;
    // Fewer bytes than asked for after the timeout are the caller's to judge.
    (void)QTest::qWaitFor(
        [&] {
            // Each poll appends what has come, so the result may exceed count.
            taken += port_.Input();
            return taken.size() >= count;
        },
        timeoutMs);
    return taken;
}

PtyPortFolder::PtyPortFolder() = default;

QString PtyPortFolder::ports() const
{
    return QDir(runtime_.path()).filePath(QStringLiteral("servo-sequencer/ports"));
}

void PtyPortFolder::clear()
{
    // Removes the parent folder too; the add functions create the path again.
    QDir(QDir(runtime_.path()).filePath(QStringLiteral("servo-sequencer"))).removeRecursively();
}

bool PtyPortFolder::add(const RawPty &pty, const QString &name)
{
    return addLink(pty.slavePath(), name);
}

bool PtyPortFolder::addLink(const QString &target, const QString &name)
{
    return QDir().mkpath(ports()) && QFile::link(target, ports() + QLatin1Char('/') + name);
}

bool PtyPortFolder::addPlainFile(const QString &name)
{
    QFile plain(ports() + QLatin1Char('/') + name);
    // The folder is made before the file is opened, which would fail without it.
    if (!QDir().mkpath(ports()) || !plain.open(QIODevice::WriteOnly))
        return false;
    plain.close();
    return true;
}

} // namespace seq::test
