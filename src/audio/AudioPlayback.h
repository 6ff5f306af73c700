#pragma once

// The show's clock while it plays: the position of the audio output.
//
// start() plays the decoded sound from a moment of the timeline through a
// QAudioSink fed from memory (silence where the timeline runs before or after
// the sound), and positionMs() is that moment plus what the output has played
// since (processedUSecs()): the sequence follows this one clock, never a
// second one beside it. Without an output device, or when the output fails,
// it says once "No audio output: playing without sound" and counts on the
// monotonic clock instead, so the servos and the picture still play.
//
// The output's position is read every few ms while it plays and smoothed by
// a PlaybackClock. An output that starts reports progress before anything is
// heard (a sound server takes in its buffer at once, then may take over a
// second to begin), so the sound is fed with kLeadInMs of silence before its
// start, more than such a buffer holds: the clock starts only once the output
// has played past that silence, when what it reports is what is heard.

#include "audio/DecodedAudio.h"
#include "audio/PlaybackClock.h"

#include <QAudioDevice>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QAudioSink;

namespace seq::audio {

class AudioFeed;

class AudioPlayback : public QObject {
    Q_OBJECT
public:
    // The silence played before the start; longer than the output's buffer.
    static constexpr int kLeadInMs = 250;
    // The most an output takes in before it plays (Qt's sink buffer: 145 ms
    // on PulseAudio), with a margin.
    static constexpr int kLeadInBufferMs = 200;

    explicit AudioPlayback(QObject *parent = nullptr);
    ~AudioPlayback() override;

    static QString noOutputText();

    // The sound to play (nothing: silence), starting at `offsetMs` on the
    // timeline. Takes effect at the next start().
    void setAudio(std::shared_ptr<const DecodedAudio> audio, qint64 offsetMs);

    // Plays through `device` rather than the system's default output (a
    // null device: none, the monotonic clock).
    void useDevice(const QAudioDevice &device);

    // Plays from `timelineMs`, replacing a play under way.
    void start(qint64 timelineMs);
    void stop();
    bool isPlaying() const { return playing_; }
    // Whether the clock is the audio output's (false: the monotonic clock).
    bool hasOutput() const { return sink_ != nullptr; }
    // While the output has been started but what it plays is not heard yet
    // (a sound server may take from a few ms to over a second to begin): how
    // long until the start is heard, in ms, or infinity while that is not
    // known; nothing once it is heard (or with no output).
    std::optional<double> msToStart() const;

    // Where the show is on the timeline, in ms; while stopped, where it stopped.
    double positionMs() const;

Q_SIGNALS:
    // Said once per player, the first time it has to play without sound.
    void notice(const QString &text);

private:
    void fallBack();

    std::shared_ptr<const DecodedAudio> audio_;
    qint64 offsetMs_ = 0;
    std::optional<QAudioDevice> device_; // none chosen: the default output
    std::unique_ptr<AudioFeed> feed_;
    QAudioSink *sink_ = nullptr; // a child while playing through it
    bool playing_ = false;
    bool noticed_ = false;
    qint64 startMs_ = 0;
    qint64 startNs_ = 0;
    double stoppedAtMs_ = 0;
    // Fed with the output's position whenever the position is read, and
    // every few ms by readings_ while the output plays, so that its rate is
    // steered by fresh readings however seldom the position is asked for.
    mutable PlaybackClock clock_;
    QTimer readings_;
};

} // namespace seq::audio
