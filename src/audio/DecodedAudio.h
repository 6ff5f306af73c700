#pragma once

// A sound file decoded for the audio track: one channel of float samples
// (the channels of the file mixed down) at one rate.

#include <QtGlobal>

#include <vector>

namespace seq::audio {

// Every file is decoded to this rate, whatever its own: the track, its
// envelope and its playback all count in it.
inline constexpr int kDecodeRate = 44100;

struct DecodedAudio {
    std::vector<float> samples; // -1..1
    int sampleRate = kDecodeRate;

    qint64 frames() const { return qint64(samples.size()); }
    // The length, in ms (rounded down).
    qint64 durationMs() const { return sampleRate > 0 ? frames() * 1000 / sampleRate : 0; }
    // The sample at time `ms` of the audio (which may lie outside it).
    qint64 frameAt(double ms) const { return qint64(ms * sampleRate / 1000.0); }
};

} // namespace seq::audio
