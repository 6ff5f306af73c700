#pragma once

// A click track for the audio tests: a 16-bit PCM WAV (or FLAC) file of
// silence with a short loud burst (a 1-kHz tone) at each onset, so decoding,
// the envelope and the clock can be checked against moments known to the
// sample. The file is written block by block, so an hour of it costs no
// more memory than a second.

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace seq::test {

struct ClickTrack {
    int sampleRate = 44100;
    int channels = 1;
    qint64 lengthMs = 1000;
    QList<qint64> onsetsMs{100, 400, 700};
    int clickMs = 10;
    double amplitude = 0.8;

    qint64 frames() const { return lengthMs * sampleRate / 1000; }
    // The samples of frames [first, first + count), channels interleaved.
    std::vector<qint16> block(qint64 first, qint64 count) const;

    // Writes the WAV file to `path`; returns whether it was written whole.
    bool write(const QString &path) const;
    // Writes it as a FLAC file (each block of 4096 frames stored as it is,
    // or as one value where it is silent) whose header claims
    // `claimedFrames` (none: the real length).
    bool writeFlac(const QString &path, std::optional<qint64> claimedFrames = std::nullopt) const;
};

// The moments (ms) where `samples` (at `sampleRate`) rise above `threshold`
// after at least `quietMs` below it.
QList<qint64> onsetsOf(const float *samples, qsizetype count, int sampleRate,
                       double threshold = 0.2, int quietMs = 50);

} // namespace seq::test
