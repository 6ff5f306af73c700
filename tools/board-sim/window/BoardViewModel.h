#pragma once

// What the virtual board's window shows, without widgets: the twelve servos as
// they turn towards their commanded positions, the board's mode, what its flash
// holds, a short readable log of what it was told, and the "CommN" entry of the
// editor that opens it. It follows a BoardSimulator through its signals and
// never changes it.

#include "board-sim/BoardFlash.h"
#include "timeline/ServoMotion.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>

class QFileSystemWatcher;

namespace seq::sim {

class BoardSimulator;

class BoardViewModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { Idle, PcControl, Playing };

    struct LogEntry {
        QTime time;
        QString text;
    };

    // Log entries kept (the window shows the newest ones).
    static constexpr int kLogEntries = 200;
    // Received bytes shown as "last bytes".
    static constexpr int kLastBytes = 12;

    explicit BoardViewModel(BoardSimulator &board, QObject *parent = nullptr);
    ~BoardViewModel() override;

    // ---- Servos --------------------------------------------------------------
    const ServoMotion &servo(int channel) const { return m_servos.at(channel); }
    // How fast one channel's servo turns (seconds per 60 degrees; 0 or less
    // keeps it as it is). The horn stays where it is.
    void setServoSpeed(int channel, double secondsPer60Degrees);
    bool anyMoving() const;
    // Lets `seconds` of motion pass at once (the window's timer does this as
    // time goes by).
    void advance(double seconds);
    // Stops or resumes following real time; stopped, only advance() moves.
    void setAnimated(bool animated);
    bool isAnimated() const { return m_animated; }

    // ---- Mode ----------------------------------------------------------------
    Mode mode() const;
    bool pcControl() const;
    QString modeText() const; // "Playing sequence 3 · Step N° 2 (5 steps)", "PC control on"

    // ---- Flash ---------------------------------------------------------------
    int flashBytesUsed() const;
    static constexpr int flashCapacity() { return kFlashCapacity; }
    int stepCount(int sequence) const;
    int playingSequence() const;
    QString flashText() const; // "1792 of 24064 bytes (7.4 %)"

    // ---- Link ----------------------------------------------------------------
    QString devicePath() const;
    QString linkName() const;
    int commEntry() const { return m_commEntry; } // 1..: the editor's "CommN"; 0: none
    QString commText() const;                     // Pick "Comm1" in Servo Sequencer

    // ---- Log -----------------------------------------------------------------
    const std::deque<LogEntry> &log() const { return m_log; }
    QStringList logLines(int newest) const; // "12:03:04  position ch 3 = 100"
    QByteArray lastBytes() const { return m_lastBytes; }
    qint64 bytesReceived() const { return m_bytesIn; }
    QString lastBytesText() const;

Q_SIGNALS:
    // The servos moved (the dials repaint).
    void motionChanged();
    // The mode, the flash, the link or the log changed.
    void stateChanged();

private:
    void onEvent(const QString &line);
    void onBytes(const QByteArray &bytes);
    void onPosition(int channel, int value);
    void tick();
    void refreshCommEntry();
    void watchPortDirectory();

    BoardSimulator &m_board;
    std::array<ServoMotion, kBoardChannels> m_servos;
    bool m_animated = true;
    QTimer m_tick;
    QElapsedTimer m_sinceTick;

    int m_commEntry = 0;
    QFileSystemWatcher *m_watcher = nullptr;

    std::deque<LogEntry> m_log;
    // A run of position messages is kept as one entry, updated as they come.
    struct PositionRun {
        bool open = false;
        bool drag = false; // one channel again and again
        QList<int> channels;
        std::array<int, kBoardChannels> values{};
        qint64 lastNs = 0;
    } m_run;
    QByteArray m_lastBytes;
    qint64 m_bytesIn = 0;
};

} // namespace seq::sim
