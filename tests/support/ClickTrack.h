#pragma once

// A click track for the audio tests: a 16-bit PCM WAV file of silence with a
// short loud burst (a 1-kHz tone) at each onset, so decoding, the envelope
// and the clock can be checked against moments known to the sample.

#include <QList>
#include <QString>

namespace seq::test {

struct ClickTrack {
    int sampleRate = 44100;
    int channels = 1;
    qint64 lengthMs = 1000;
    QList<qint64> onsetsMs{100, 400, 700};
    int clickMs = 10;
    double amplitude = 0.8;

    // Writes the WAV file to `path`; returns whether it was written whole.
    bool write(const QString &path) const;
};

// The moments (ms) where `samples` (at `sampleRate`) rise above `threshold`
// after at least `quietMs` below it.
QList<qint64> onsetsOf(const float *samples, qsizetype count, int sampleRate,
                       double threshold = 0.2, int quietMs = 50);

} // namespace seq::test
