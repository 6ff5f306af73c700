#pragma once

// The far end of a serial link for tests: a QSerialPort opened on a device path
// (a virtual board's link or terminal) at 9600 baud 8N2, read and written as raw
// bytes. Waits pump the event loop, so a board in the same thread keeps working.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace seq::test {

class SerialPeer {
public:
    SerialPeer() = default;
    SerialPeer(const SerialPeer &) = delete;
    SerialPeer &operator=(const SerialPeer &) = delete;

    bool open(const QString &path);
    QSerialPort &port() { return m_port; }

    void send(const QByteArray &bytes);
    // Waits until at least `count` bytes have arrived (false after `timeoutMs`).
    bool waitForBytes(qsizetype count, int timeoutMs = 10000);
    // Waits for `count` bytes and takes them; fewer if they do not come.
    QByteArray take(qsizetype count, int timeoutMs = 10000);
    qsizetype available() const { return m_port.bytesAvailable(); }

private:
    QSerialPort m_port;
};

} // namespace seq::test
