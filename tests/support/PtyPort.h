#pragma once

// The serial port opened on a raw pseudo-terminal, for tests of the link
// without the virtual board: the test plays the board on the master side
// (pty()), the program's MsComm (port()) opens the slave device through the
// real QSerialPort. By default every port number resolves to the terminal;
// the fixture can instead register the terminal in a port folder of its own
// and leave the port on the program's own port map.

#include "link/MsComm.h"
#include "support/RawPty.h"
#include "support/TempRuntimeDir.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace seq::test {

class PtyPort {
public:
    static constexpr int kWaitMs = 10000;

    PtyPort();
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    bool isValid() const { return pty_ && pty_->isValid(); }
    RawPty &pty() { return *pty_; }
    MsComm &port() { return port_; }
    // The terminal's device, e.g. /dev/pts/7.
    QString device() const { return pty_->slavePath(); }

    // Opens the port on the terminal as it is set up (PortOpen afterwards).
    bool open();
    // Opens it the way picking the port does (PortInit): 9600,N,8,2, the
    // receive buffer of the program, one byte at a time.
    bool init();

    // A fresh terminal in place of the old one (after hangUp), which every
    // port number resolves to from now on.
    void replaceTerminal();
    // Makes every port number resolve to `device` (empty: no device).
    void resolveTo(const QString &device);

    // Bytes the board side sends, queued for the event loop.
    void send(const QByteArray &bytes) { pty_->send(bytes); }
    // Waits until exactly `expected` has arrived on the board side.
    bool waitForReceived(const QByteArray &expected, int timeoutMs = kWaitMs);
    // Takes bytes from the port until `count` have come (fewer after the
    // timeout).
    QByteArray take(qsizetype count, int timeoutMs = kWaitMs);
    // The board side goes away: the port's device is gone.
    void hangUp() { pty_->hangUp(); }

private:
    std::unique_ptr<RawPty> pty_;
    MsComm port_;
};

// Terminals registered as virtual boards in a runtime folder of the test's
// own, which the program's port map lists before the machine's serial devices.
class PtyPortFolder {
public:
    PtyPortFolder();

    bool isValid() const { return runtime_.isValid(); }
    // <runtime>/servo-sequencer/ports
    QString ports() const;
    // Removes every registration.
    void clear();
    // Registers `pty` under `name`; false when the link cannot be made.
    bool add(const RawPty &pty, const QString &name);
    // Registers `target` (no terminal need be there) under `name`.
    bool addLink(const QString &target, const QString &name);
    // Registers a plain file, which is no board, under `name`.
    bool addPlainFile(const QString &name);

private:
    TempRuntimeDir runtime_;
};

} // namespace seq::test
