#pragma once

// The sound under the scrub cursor: while the time cursor is dragged along
// the timeline's strip, a short grain of the sound from the cursor's moment
// on is played, so that a user can find a beat or a syllable by ear.
//
// grainAt() cuts the grain: kGrainMs of the sound from the moment on, its
// ends faded over kFadeMs (half a raised cosine) so that neither end clicks;
// at the sound's end it is shorter, outside the sound there is none.
// GrainPlayer plays one grain at a time through the audio output (a new one
// replaces the one playing), and nothing where there is no output.

#include "audio/DecodedAudio.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QElapsedTimer>
#include <QObject>

#include <optional>
#include <vector>

class QAudioSink;

namespace seq::audio {

inline constexpr int kGrainMs = 60;
inline constexpr int kFadeMs = 8;

// The grain of `audio` (its start at `offsetMs` on the timeline) at
// `timelineMs`; empty when the moment lies outside the sound.
std::vector<float> grainAt(const DecodedAudio &audio, qint64 offsetMs, double timelineMs);

class GrainPlayer : public QObject {
    Q_OBJECT
public:
    // A new grain no sooner than this after the last one: a fast drag plays
    // grains one after another rather than cutting each one off at once.
    static constexpr int kShortestGapMs = kGrainMs / 2;

    explicit GrainPlayer(QObject *parent = nullptr);
    ~GrainPlayer() override;

    // Plays through `device` rather than the default output (a null
    // device: none, nothing is played).
    void useDevice(const QAudioDevice &device) { device_ = device; }

    // Plays `samples` at `sampleRate`; false when nothing was played (no
    // output, no samples, or the last grain began too short a time ago).
    bool play(const std::vector<float> &samples, int sampleRate);
    void stop();

private:
    std::optional<QAudioDevice> device_; // none chosen: the default output
    QBuffer buffer_;
    QAudioSink *sink_ = nullptr;
    QElapsedTimer sinceLast_;
};

} // namespace seq::audio
