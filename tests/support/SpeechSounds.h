#pragma once

// Generated "syllables" for the motion-from-sound tests and benchmark:
// bursts of band-limited noise (sines of random phase spread over 400 to
// 2400 Hz) at known moments, over a noise floor 50 dB down. Seeded, so a
// failure repeats.

#include "audio/DecodedAudio.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace seq::test {

struct Syllables {
    audio::DecodedAudio audio;
    QList<qint64> startsMs;
    qint64 burstMs = 0;
};

// Bursts of `burstMs` at `startsMs` in a sound of `lengthMs`, peak about 0.5.
Syllables syllables(qint64 lengthMs, const QList<qint64> &startsMs, qint64 burstMs, quint32 seed);

// `lengthMs` of 200-ms syllables with gaps of 210 .. 460 ms, as speech
// comes.
Syllables speech(qint64 lengthMs, quint32 seed);

// Writes `audio` as a 16-bit mono PCM WAV file; whether it was written whole.
bool writeWav(const QString &path, const audio::DecodedAudio &audio);

} // namespace seq::test
