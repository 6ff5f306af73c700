/*
 * Writes a WAV file with tone bursts at known moments, and finds such moments again in decoded
 * samples. The writer builds the whole track in memory, then puts a 44-byte header and the samples
 * in the file.
 */
#include "support/ClickTrack.h"

#include <QDataStream>
#include <QFile>

#include <cmath>
#include <numbers>
#include <vector>

namespace seq::test {

bool ClickTrack::write(const QString &path) const
{
    // Multiplied before dividing to keep the precision: 100 ms at 44100 Hz is frame 4410.
    const qint64 frames = lengthMs * sampleRate / 1000;
    std::vector<qint16> samples(size_t(frames * channels), 0);
    const qint64 clickFrames = qint64(clickMs) * sampleRate / 1000;
    for (qint64 onset : onsetsMs) {
        const qint64 first = onset * sampleRate / 1000;
        // A click that runs past the end of the track is cut off there.
        for (qint64 f = 0; f < clickFrames && first + f < frames; ++f) {
            const double value =
                amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(f) / sampleRate);
            for (int c = 0; c < channels; ++c)
                samples[size_t((first + f) * channels + c)] = qint16(std::lround(value * 32767));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(samples.size() * sizeof(qint16));
    out.writeRawData("RIFF", 4);
    // The size leaves out the first 8 bytes: the other 36 header bytes plus the data, so 88200
    // data bytes give 88236.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(sampleRate)
        << quint32(sampleRate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint16 s : samples)
        out << s;
    // Flushing brings out write errors that the file's buffer would otherwise hide.
    return out.status() == QDataStream::Ok && file.flush();
}

QList<qint64> onsetsOf(const float *samples, qsizetype count, int sampleRate, double threshold,
                       int quietMs)
{
    QList<qint64> onsets;
    const qsizetype quietFrames = qsizetype(quietMs) * sampleRate / 1000;
    // Lets a sound at the very first sample count as an onset.
    qsizetype quiet = quietFrames; // the start counts as quiet
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > threshold) {
            if (quiet >= quietFrames)
                onsets.append(qint64(i) * 1000 / sampleRate);
            // The tone swings through zero within a burst, but those short gaps stay far below the
            // 2205 quiet frames that 50 ms takes at 44100 Hz, so one burst gives one onset.
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

} // namespace seq::test
