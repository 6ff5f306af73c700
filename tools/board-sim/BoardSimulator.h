#pragma once

// A virtual servo-controller board behind a pseudo-terminal. The editor opens the
// terminal's slave side like any serial port (directly or through the board's
// link in the port directory) and the board answers as the real one does:
// position messages, PC-control mode, erase, program, read and playing the
// sequences of its flash. It runs in the event loop of the thread that owns it,
// so a test can drive the editor's serial port and the board in one thread.
//
// The board has no user interface; everything it does is visible through its
// getters and signals, which is what the tests and a window observe.

#include "board-sim/BoardFault.h"
#include "board-sim/BoardFlash.h"
#include "board-sim/BoardOptions.h"
#include "timing/MonotonicTimer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

class QSocketNotifier;

namespace seq::sim {

class BoardSimulator : public QObject {
    Q_OBJECT
public:
    explicit BoardSimulator(QObject *parent = nullptr);
    explicit BoardSimulator(const BoardOptions &options, QObject *parent = nullptr);
    ~BoardSimulator() override; // closes the device and removes the link

    // Opens the pseudo-terminal and registers the link. False, with
    // errorString(), when either fails; nothing is left behind then.
    bool start();
    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    // The slave side, e.g. "/dev/pts/4"; it stays the last one after the board
    // went away.
    QString devicePath() const { return m_devicePath; }
    // The link in the port directory; empty when none is registered.
    QString linkPath() const { return m_linkPath; }

    // The folder where virtual boards register their links.
    static QString portDirectory();
    // Monotonic clock of all timestamps of the board, in nanoseconds (the clock
    // QElapsedTimer uses), for comparing them with times taken elsewhere.
    static qint64 clockNs();

    // Settings that may change while the board runs.
    void setFault(const FaultSetting &fault);
    FaultSetting fault() const { return m_fault; }
    void setAnswerDelay(int ms);
    int answerDelay() const { return m_answerDelayMs; }
    void setPaced(bool paced);
    bool isPaced() const { return m_paced; }
    void setFlash(const BoardFlash &flash);

    // Bytes sent to the PC as if the board had sent them (after the answer delay,
    // paced like every reply).
    void sendRaw(const QByteArray &bytes);
    // The board goes away: both sides of the terminal are closed and the link is
    // removed, so a client's port fails. The board cannot be started again.
    void vanish();

    // Everything received and sent, with one timestamp (clockNs) per byte. A
    // received byte is stamped when it has fully arrived, a sent byte when it is
    // due to have left; when paced both follow the line's schedule rather than
    // the moment the byte was read or written.
    const QByteArray &receivedBytes() const { return m_received; }
    const QList<qint64> &receiveTimesNs() const { return m_receiveTimes; }
    const QByteArray &sentBytes() const { return m_sent; }
    const QList<qint64> &sendTimesNs() const { return m_sendTimes; }
    void clearHistory();

    int position(int channel) const;
    const std::array<std::uint8_t, kBoardChannels> &positions() const { return m_positions; }
    bool pcControl() const { return m_pcControl; }
    int playingSequence() const { return m_playing; } // -1 when none plays
    int playingStep() const { return m_playing < 0 ? -1 : m_playStep; }
    const BoardFlash &flash() const { return m_flash; }

    int acknowledgeCount() const { return m_acks; }           // 0xFF acknowledges sent
    int wrongAcknowledgeCount() const { return m_wrongAcks; } // wrong bytes sent instead
    int withheldAcknowledgeCount() const { return m_withheldAcks; }
    int unexpectedByteCount() const { return m_unexpected; }
    // Bytes the flood fault has sent; they are counted only, not kept in
    // sentBytes(). Byte n, counted over all floods, is n modulo 255.
    qint64 floodBytesSent() const { return m_floodBytes; }
    // What the board did, one short line per event, oldest first (the last 2000).
    const QStringList &eventLog() const { return m_log; }

Q_SIGNALS:
    void bytesReceived(const QByteArray &bytes);
    void bytesSent(const QByteArray &bytes);
    void positionChanged(int channel, int value);
    void pcControlChanged(bool on);
    void playingChanged(int sequence);
    void stepPlayed(int sequence, int step);
    void flashChanged();
    void acknowledgeSent(int count);
    void unexpectedByte(int value);
    void faultChanged(const seq::sim::FaultSetting &fault);
    void eventLogged(const QString &line);
    void vanished();

private:
    enum class RxState { Idle, Position, PlayIndex, ProgramHeader, ProgramImage };
    enum class TxKind : std::uint8_t { Data, Ack, WrongAck };
    enum class TxAfter : std::uint8_t { Nothing, Reset, Vanish };
    struct TxByte {
        std::uint8_t byte;
        TxKind kind;
        TxAfter after;
        qint64 dueNs;
    };

    // Line side (BoardSimulator.cpp).
    bool registerLink();
    void unregisterLink();
    void onReadable();
    void receivePending();
    void receiveChunk(const QByteArray &bytes, qint64 firstDoneNs, qint64 stepNs);
    void queue(const QByteArray &bytes, int delayMs, TxKind kind, TxAfter last = TxAfter::Nothing);
    void flushSend();
    void closeDevice();
    // The flood fault (BoardFlood.cpp).
    void updateFlood();
    void stopFlood();
    void floodSome();

    // Board side (BoardProtocol.cpp).
    void consume(std::uint8_t byte);
    void command(std::uint8_t byte);
    void programByte(std::uint8_t byte);
    bool midTransfer();
    void finishProgram();
    void erase();
    void answerRead();
    bool acknowledge();
    QByteArray garbage() const;
    void setPosition(int channel, int value);
    void setPcControl(bool on);
    void play(int sequence);
    void showPlayStep();
    void stopPlaying(bool logIt);
    void reset(const QString &why);
    void unexpected(std::uint8_t byte);
    void logEvent(const QString &line);

    BoardOptions m_options;
    QString m_error;
    QString m_devicePath;
    QString m_linkPath;
    int m_master = -1;
    int m_slave = -1;
    bool m_gone = false;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;

    // Receiving: when paced, bytes are taken from the terminal only as fast as
    // the line could have carried them; the rest waits in the terminal. The
    // board's timers fire at their moment to the nanosecond.
    MonotonicTimer m_receiveTimer;
    qint64 m_rxLineFreeNs = 0;
    bool m_rxBacklog = false;

    // Sending: bytes wait here until their time on the line has come.
    MonotonicTimer m_sendTimer;
    std::deque<TxByte> m_txQueue;
    qint64 m_txLastDueNs = 0;

    // The flood fault writes through a descriptor of its own on the master.
    int m_floodFd = -1;
    std::unique_ptr<QSocketNotifier> m_floodNotifier;
    QTimer m_floodTimer;
    qint64 m_floodStartNs = 0;
    qint64 m_floodBytes = 0;
    qint64 m_floodBytesAtStart = 0;

    // Settings.
    FaultSetting m_fault;
    int m_faultAcks = 0;       // acknowledges let through since the fault was set
    bool m_faultSpent = false; // a one-shot fault has happened
    int m_answerDelayMs = 0;
    bool m_paced = false;

    // The board.
    RxState m_rx = RxState::Idle;
    int m_rxChannel = 0;
    int m_transferBytes = 0;  // bytes of the running program exchange
    QByteArray m_programData; // header, then image
    int m_programTotal = 0;
    int m_programAcks = 0;
    BoardFlash m_flash;
    std::array<std::uint8_t, kBoardChannels> m_positions{};
    bool m_pcControl = false;
    int m_playing = -1;
    int m_playStep = 0;
    qint64 m_playNextNs = 0;
    MonotonicTimer m_playTimer;

    // Observations.
    QByteArray m_received;
    QList<qint64> m_receiveTimes;
    QByteArray m_sent;
    QList<qint64> m_sendTimes;
    int m_acks = 0;
    int m_wrongAcks = 0;
    int m_withheldAcks = 0;
    int m_unexpected = 0;
    QStringList m_log;
};

} // namespace seq::sim
