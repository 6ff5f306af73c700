#pragma once

// Generated sounds for the onset detection's tests and benchmark, each with
// the moments (ms) its onsets start: a click track with jittered intervals
// in white noise at a given signal-to-noise ratio, and a drum pattern of
// kick, snare and hi-hat-like sounds. Seeded, so a failure repeats.

#include "audio/DecodedAudio.h"

#include <QList>
#include <QtGlobal>

namespace seq::test {

struct BeatSound {
    audio::DecodedAudio audio;
    QList<qint64> onsetsMs;
};

// Clicks (10-ms 1-kHz tone bursts of amplitude 0.8, as ClickTrack writes)
// every `meanGapMs`, each gap jittered by up to `jitterMs` either way, in
// white noise `snrDb` below a click's power (none: no noise).
BeatSound jitteredClicks(qint64 lengthMs, quint32 seed, double snrDb = 10.0, qint64 meanGapMs = 400,
                         qint64 jitterMs = 150);

// Bars of sixteenths at `bpm`: kick (a falling sine, 150 to 50 Hz), snare
// (a tone and noise), closed hi-hat (bright noise, accents varied) and an
// open hat now and then, every hit a few ms off the grid, and a noise
// floor 50 dB down. The onsets are the grid moments where anything hits.
BeatSound drumPattern(qint64 lengthMs, quint32 seed, double bpm = 120.0);

// White noise of RMS `level`, without onsets (it starts at the start).
audio::DecodedAudio whiteNoise(qint64 lengthMs, quint32 seed, double level = 0.3);

// How well `found` matches `truth` (both in ms): onsets of `truth` with a
// marker within `withinMs` (each marker matches one onset at most), and
// markers that match none.
struct OnsetScore {
    qsizetype truth = 0;
    qsizetype found = 0;
    qsizetype matched = 0;
    double recall() const { return truth > 0 ? double(matched) / double(truth) : 1.0; }
    double falseShare() const { return found > 0 ? double(found - matched) / double(found) : 0.0; }
};
OnsetScore scoreOnsets(const QList<qint64> &truth, const QList<qint64> &found,
                       qint64 withinMs = 10);

} // namespace seq::test
