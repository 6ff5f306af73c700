#pragma once

// A raw pseudo-terminal for tests of the serial port without the virtual
// board: the test plays the board on the master side, the program opens the
// slave device through the real QSerialPort.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace seq::test {

class RawPty : public QObject {
    Q_OBJECT

public:
    RawPty();
    ~RawPty() override;

    bool isValid() const { return master_ >= 0; }
    // Device path of the slave side, e.g. /dev/pts/7.
    QString slavePath() const { return slavePath_; }

    // Queues bytes for the program; they are written as the event loop runs.
    void send(const QByteArray &bytes);
    // Writes at once, as much as the terminal takes (for bytes sent before
    // the program opens the port).
    void sendNow(const QByteArray &bytes);
    // Bytes not yet written.
    qsizetype pendingOutput() const { return outgoing_.size(); }

    // Everything the program has written so far (read as the event loop runs).
    QByteArray received() const { return received_; }
    void clearReceived() { received_.clear(); }

    // Closes the master side: the program's device goes away.
    void hangUp();

Q_SIGNALS:
    void bytesReceived();

private:
    void readMaster();
    void writeMaster();

    int master_ = -1;
    QString slavePath_;
    QByteArray outgoing_;
    QByteArray received_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};

} // namespace seq::test
