/*
 * Synthesises repeatable speech-like test sounds and saves them as WAV files. One seeded generator
 * supplies the sines' frequencies and phases, then the noise floor sample by sample. speech only
 * picks the start times and leaves the sound itself to syllables, which returns them with the
 * audio so that a test knows where each burst lies.
 */
#include "support/SpeechSounds.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace seq::test {

Syllables syllables(qint64 lengthMs, const QList<qint64> &startsMs, qint64 burstMs, quint32 seed)
{
    QRandomGenerator random(seed);
    constexpr int kRate = audio::kDecodeRate;
    constexpr int kSines = 24;
    std::vector<double> step(kSines);
    std::vector<double> phase(kSines);
    for (int i = 0; i < kSines; ++i) {
        const double hz = 400.0 + 2000.0 * random.generateDouble();
        step[std::size_t(i)] = 2.0 * std::numbers::pi * hz / kRate;
        phase[std::size_t(i)] = 2.0 * std::numbers::pi * random.generateDouble();
    }
    const qint64 frames = lengthMs * kRate / 1000;
    std::vector<float> samples(static_cast<std::size_t>(frames));
    // A sum of 24 unit sines of random phase has an RMS near sqrt(12), about 3.46, so this factor
    // of about 0.072 gives bursts an RMS near 0.25.
    const double amplitude = 0.5 / std::sqrt(kSines / 2.0) / 2.0;
    qsizetype next = 0;
    for (qint64 f = 0; f < frames; ++f) {
        const qint64 ms = f * 1000 / kRate;
        // Moves past bursts that have ended, so startsMs must be in ascending order. With a start
        // of 200 and a burst of 200, ms 200 to 399 sound and 400 moves on.
        while (next < startsMs.size() && startsMs[next] + burstMs <= ms)
            ++next;
        double x = 0.003 * (2.0 * random.generateDouble() - 1.0); // the floor
        if (next < startsMs.size() && ms >= startsMs[next]) {
            double sum = 0;
            for (int i = 0; i < kSines; ++i)
                sum += std::sin(phase[std::size_t(i)] + step[std::size_t(i)] * double(f));
            x += amplitude * sum;
        }
        samples[std::size_t(f)] = float(x);
    }
    return {audio::DecodedAudio::fromSamples(samples), startsMs, burstMs};
}

Syllables speech(qint64 lengthMs, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<qint64> starts;
    // The step is 410 to 659 ms, start to start. The limit leaves over 100 ms after the last
    // burst; a length of 500 ms or less gets none.
    for (qint64 at = 200; at + 300 < lengthMs; at += 260 + random.bounded(150, 400))
        starts << at;
    return syllables(lengthMs, starts, 200, seed);
}

bool writeWav(const QString &path, const audio::DecodedAudio &audio)
{
    const auto le32 = [](QByteArray &out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto le16 = [](QByteArray &out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const quint32 data = quint32(audio.frames() * 2);
    QByteArray bytes("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1000 frames give 2000 data bytes, a size of
    // 2036 and a file of 2044.
    le32(bytes, 36 + data);
    bytes.append("WAVEfmt ");
    le32(bytes, 16);
    le16(bytes, 1); // PCM
    le16(bytes, 1); // mono
    le32(bytes, quint32(audio.sampleRate));
    le32(bytes, quint32(audio.sampleRate * 2));
    le16(bytes, 2);
    le16(bytes, 16);
    bytes.append("data");
    le32(bytes, data);
    for (qint64 f = 0; f < audio.frames(); ++f)
        le16(bytes, quint16(audio.storedAt(f)));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace seq::test
