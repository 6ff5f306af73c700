#pragma once

// How loud one band of a sound is, millisecond by millisecond: what a jaw
// that speaks the sound follows.
//
// The sound is filtered to the band (two second-order Butterworth sections
// each side, 24 dB an octave: a high-pass at the band's low edge and a
// low-pass at its high edge; an edge at 0 Hz or at half the rate and above
// is left out, so the whole band filters nothing). The level of millisecond
// m is the RMS of the filtered sound over the 10 ms centred on it, in dB of
// full scale (a full-scale sine reads -3 dB); silence reads kSilentDb. The
// filter starts 50 ms before the part asked for, so that the part's first
// milliseconds read as they would in the middle of the sound; time outside
// the sound is silence.

#include "audio/DecodedAudio.h"

#include <QtGlobal>

#include <vector>

namespace seq::audio {

struct SoundBand {
    double lowHz = 300;
    double highHz = 3000;

    // A voice's band (300 to 3000 Hz), and the whole band (music).
    static SoundBand voice() { return {300, 3000}; }
    static SoundBand whole() { return {0, 0}; }
    // Whether nothing is filtered (no low edge, no high edge below the top).
    bool isWhole() const { return lowHz <= 0 && highHz <= 0; }
    bool operator==(const SoundBand &) const = default;
};

inline constexpr float kSilentDb = -120.0f;
// The window each level is taken over.
inline constexpr int kLevelWindowMs = 10;

// The levels (dBFS) of the band over the milliseconds fromMs .. toMs - 1 of
// the sound (any of them may lie outside it).
std::vector<float> bandLevelsDb(const DecodedAudio &audio, SoundBand band, qint64 fromMs,
                                qint64 toMs);

} // namespace seq::audio
