#pragma once

// What the sound server really plays: its default sink's monitor recorded
// with `parec` (PulseAudio's recorder, a few ms of latency) in a thread of its
// own, so that a busy event loop does not make the sound seem late. Every
// block of samples is stamped on the monotonic clock (the board's and the
// player's) when it arrives, and the onsets of loud sounds in it are found as
// they come: a sample above the threshold after at least `quietMs` below it
// is an onset. It was heard no later than any block's arrival less the
// samples between it and that block's end (the samples come at the sink's
// steady rate): the least of those over the blocks within 2 s of it is its
// time, so that a block the machine let parec or this thread take in late
// does not make the sound seem late either.
//
// Used by the audio-sync benchmark and the end-to-end play test; both need a
// server (scripts/pulse-null-sink starts a private one with a null sink).

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace seq::test {

class MonitorRecorder {
public:
    static constexpr int kRate = 48000;

    explicit MonitorRecorder(double threshold = 0.3, int quietMs = 100);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Why nothing can be recorded here (no parec, no server, no output), or
    // empty when it can.
    static QString unavailableReason();

    // Starts recording; false (errorString() says why) when parec does not run.
    bool start(int timeoutMs = 5000);
    void stop();
    QString errorString() const;

    // When each onset was heard so far, in ns on the monotonic clock.
    QList<qint64> onsetsNs() const;
    qint64 recordedFrames() const;

private:
    void record();
    void take(const QByteArray &bytes, qint64 arrivedNs);

    const double threshold_;
    const qint64 quietFrames_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> started_ = 0; // 1 running, -1 failed
    mutable QMutex mutex_;
    QByteArray partial_; // the bytes of a sample split between two blocks
    qint64 recorded_ = 0;
    qint64 quiet_ = 0;
    struct Block {
        qint64 endFrame;  // the samples recorded up to the end of the block
        qint64 arrivedNs; // when it arrived
    };
    QList<Block> blocks_;
    QList<qint64> onsetFrames_; // the sample of each onset

    QString error_;
};

} // namespace seq::test
