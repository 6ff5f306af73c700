#pragma once

// The serial port the program reaches the board through (MSComm1). It offers
// the handful of operations the rest of the program relies on: open and
// close, the port number and line settings, the receive configuration
// (InputLen, RThreshold, InputMode), reading and discarding what was received,
// writing, and the OnComm event raised on the user-interface thread once
// RThreshold bytes wait.
//
// Built on QSerialPort, whose read buffer holds at most InBufferSize bytes
// (set before the open): what arrives beyond it waits in the driver, and a
// peer that floods the line is held back there, so memory stays bounded
// however fast bytes come. The modem lines are never touched.
//
// When the device goes away while the port is open (the other end of a
// pseudo-terminal closes, a USB adapter is pulled) the port closes itself
// once, PortOpen reads false from that moment, and linkLost(reason) is
// emitted once, from the event loop.
//
// The port is always in one PortState:
//
//   Closed --open--> Open --close--> Closing --> Closed
//   Lost   --open--> Open --device gone--> LossPending --> Closing --> Lost
//                               LossPending --close--> Closing --> Closed
//
// Closing lasts while QSerialPort closes (errors it reports then are not a
// loss). A failed open leaves the state as it was.
//
// Writes given a moment (setWriteDue) leave from the port's output thread
// (TimedOutput). QSerialPort itself stays on this object's thread: the
// output thread writes to its device's descriptor under the output lock, and
// only while QSerialPort holds none of its own bytes still to write, so no
// write overtakes another; the write listener is told on this thread, in
// the order of the writes. Closing writes at once what still waits (when the
// device is there) and the output thread writes nothing more to the device.

#include "link/PortInput.h"
#include "link/PortWrites.h"
#include "link/TimedOutput.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace seq {

enum class PortState {
    Closed,      // never opened, or closed on request
    Open,        // open and its device there
    LossPending, // the device went away; the close waits for the event loop
    Closing,     // QSerialPort is closing the device
    Lost,        // closed because the device went away, until the next open
};

// Whether the port may go from `from` to `to`.
bool portStateTransitionAllowed(PortState from, PortState to);

// Line settings as the "9600,N,8,2" string describes them.
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::TwoStop;
    bool operator==(const LineSettings &) const = default;
};

// "baud,parity,data,stop": baud a positive whole number; parity one of N, E,
// O, M, S (either case); data bits 5..8; stop bits 1, 1.5 or 2. Spaces around
// the fields are allowed. Anything else gives nullopt.
std::optional<LineSettings> parseLineSettings(const QString &text);
// The settings as that string writes them: "9600,N,8,2".
QString lineSettingsText(const LineSettings &settings);

class MsComm : public QObject, public PortInput {
    Q_OBJECT

public:
    // CommEvent codes.
    static constexpr int comEvReceive = 2;
    // InputMode values.
    static constexpr int comInputModeText = 0;
    static constexpr int comInputModeBinary = 1;

    // Gives the device that port number 1..8 opens; empty when there is none.
    using DeviceResolver = std::function<QString(int commPort)>;

    explicit MsComm(QObject *parent = nullptr);
    ~MsComm() override;

    // Open state: true while the port is open and its device has not gone away.
    bool PortOpen() const override;
    // Opens the device of CommPort with the current Settings, or closes the
    // port. Returns whether the port is now in the requested state; when an
    // open fails, lastError() tells why. Opening an open port and closing a
    // closed one do nothing and succeed.
    bool setPortOpen(bool open);
    QString lastError() const { return lastError_; }
    // Whether the last open failed because another program holds the device
    // (its lock is taken, though the device itself may be opened).
    bool heldByAnother() const { return heldByAnother_; }
    // Device of the port as last opened or tried ("" before the first try).
    QString device() const { return device_; }

    // Take effect at the next open.
    int CommPort() const { return commPort_; }
    void setCommPort(int port) { commPort_ = port; }
    QString Settings() const { return settingsText_; }
    // A malformed string is refused (false, lastError() says why) and the
    // previous settings stay.
    bool setSettings(const QString &settings);
    LineSettings lineSettings() const { return settings_; }
    void setLineSettings(const LineSettings &settings);
    // Most bytes the receive buffer holds (0: no bound); takes effect at the
    // next open.
    int InBufferSize() const { return inBufferSize_; }
    void setInBufferSize(int size) { inBufferSize_ = std::max(0, size); }

    // Take effect at once.
    int InputLen() const { return inputLen_; }
    void setInputLen(int length) override { inputLen_ = length; }
    int RThreshold() const { return rThreshold_; }
    void setRThreshold(int threshold) override;
    int InputMode() const { return inputMode_; }
    void setInputMode(int mode) { inputMode_ = mode; }

    // Removes and returns up to InputLen waiting bytes (all of them when
    // InputLen is 0) without waiting for more. Empty when the port is closed.
    QByteArray Input() override;
    // Number of bytes waiting in the receive buffer, never more than
    // InBufferSize; 0 when the port is closed. Bytes the system has received
    // but the event loop has not run for yet, and bytes held in the driver
    // while the buffer is full, are not counted: waits that poll this yield
    // to the event loop, and taking bytes makes room for the next ones.
    int InBufferCount() const override;
    // 0 discards every waiting byte; other values are ignored.
    void setInBufferCount(int count);

    // Sends the bytes in order (handed to the system at once, or at the
    // moment setWriteDue gave). Nothing is sent when the port is not open.
    void Output(const QByteArray &bytes);
    // Outputs from now on leave at `dueNs` on the monotonic clock, from the
    // port's output thread (at once when that moment has passed); 0 goes
    // back to writing at once. Outputs never overtake one another: one for
    // now waits behind those waiting for their moment.
    void setWriteDue(qint64 dueNs) { writeDueNs_ = dueNs; }
    qint64 writeDue() const { return writeDueNs_; }
    // Drops the outputs still waiting for their moment.
    void cancelTimedWrites() { timed_->cancelTimed(); }
    // Bytes written and not yet handed to the line: what QSerialPort still
    // holds plus what the driver's queue holds (TIOCOUTQ). 0 when the port is
    // closed.
    int OutBufferCount() const;
    // Bytes written and still on their way out: OutBufferCount, but never
    // fewer than the line rate lets have left since they were written. (A
    // device that takes bytes faster than its line carries them, as a
    // pseudo-terminal does, reports an empty queue while the line is busy.)
    int bytesInFlight() const;
    // Time one character takes on the line with the settings of the last open.
    qint64 characterTimeNs() const { return characterNs_; }
    // When the last Output began, on the monotonic clock (that of
    // QDeadlineTimer) in ns; 0 before the first.
    qint64 lastOutputNs() const { return lastOutputNs_; }
    // Told of each Output that reached an open port, with its stamp (none:
    // nullptr), always on this object's thread: a write of the output
    // thread is told from the event loop, before any later write.
    void setWriteListener(PortWrites *listener);

    // Code of the event being reported by OnComm.
    int CommEvent() const override { return commEvent_; }

    // True from a loss of the device until the next open.
    bool isLinkLost() const { return state_ == PortState::Lost; }
    PortState state() const { return state_; }

    // Replaces the mapping of port numbers to devices (the default is
    // deviceForPort of PortMap.h).
    void setDeviceResolver(DeviceResolver resolver);

Q_SIGNALS:
    // Raised with CommEvent comEvReceive when RThreshold is not 0 and at least
    // RThreshold bytes wait. Never raised while a handler of it still runs;
    // bytes still waiting at or above the threshold when it returns raise it
    // again from the event loop.
    void OnComm();
    // The open port's device went away; the port is closed already. The
    // reason is the system's: "No such file or directory" when the device's
    // node has gone, else the error of the failed read or write.
    void linkLost(const QString &reason);
    // Said once, when the output thread runs without real-time priority.
    void outputNote(const QString &text);

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void scheduleReceiveCheck();
    void raiseIfDue();
    bool receiveDue() const;
    void finishLinkLoss();
    // Moves to `next`; a move portStateTransitionAllowed refuses is a fault.
    void enter(PortState next);
    // Closes the device through Closing and ends in `after`.
    void closeDevice(PortState after);
    // Writes `bytes` on this thread, with the lock of the output thread held.
    void writeNow(const QByteArray &bytes);
    // The output thread's write to the device, the lock held.
    qint64 writeFromOutputThread(const QByteArray &bytes);
    void noteWrite(qint64 atNs, qsizetype size);
    // Tells the listener of the output thread's writes so far.
    void deliverWrites();
    void deviceWriteFailed(const QString &reason);

    QSerialPort port_;
    DeviceResolver resolver_;
    PortWrites *writeListener_ = nullptr;
    std::atomic<qint64> characterNs_ = 0;
    std::atomic<qint64> lineFreeNs_ = 0; // when the last byte written will have left
    std::atomic<qint64> lastOutputNs_ = 0;
    qint64 writeDueNs_ = 0;
    int deviceFd_ = -1;                    // for the output thread; -1 once closing
    std::atomic<qint64> portBuffered_ = 0; // what QSerialPort still holds to write
    std::mutex writtenMutex_;
    QList<std::pair<qint64, QByteArray>> written_; // the output thread's, not yet told
    bool deliveryPosted_ = false;
    std::unique_ptr<TimedOutput> timed_;
    int commPort_ = 1;
    QString settingsText_ = QStringLiteral("9600,N,8,2");
    LineSettings settings_;
    int inBufferSize_ = 1024;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    int inputMode_ = comInputModeText;
    int commEvent_ = 0;
    QString lastError_;
    bool heldByAnother_ = false;
    QString device_;
    QString openedPath_; // the device itself, a link followed
    PortState state_ = PortState::Closed;
    bool checkPending_ = false;
    bool inOnComm_ = false;
    QString lossReason_;
};

} // namespace seq
