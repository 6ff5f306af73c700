#pragma once

// A sound file decoded for the audio track: one channel (the channels of the
// file mixed down) of 16-bit samples at one rate, the form a show needs for
// its waveform, its scrub grains and its playback; an hour takes 318 MB.
//
// The samples are kept in blocks of kBlockFrames, so that the sound grows as
// the decoder delivers it and is never copied whole, whatever length a
// file's header claims. A sample reads as a float -1..1 (full scale is
// +-32767, so -1, 0 and 1 read exactly as they were written).

#include <QtGlobal>

#include <algorithm>
#include <span>
#include <vector>

namespace seq::audio {

// Every file is decoded to this rate, whatever its own: the track, its
// envelope and its playback all count in it.
inline constexpr int kDecodeRate = 44100;

class DecodedAudio {
public:
    static constexpr int kBlockBits = 16;
    static constexpr qint64 kBlockFrames = qint64(1) << kBlockBits;

    // A sample -1..1 as it is kept (rounded to 16 bits, clipped; not a
    // number is silence), and back.
    static qint16 toStored(float sample)
    {
        if (!(sample > -1.0f))
            return sample <= -1.0f ? qint16(-32767) : qint16(0);
        if (sample >= 1.0f)
            return qint16(32767);
        const float scaled = sample * 32767.0f;
        return qint16(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
    }
    static float fromStored(qint16 stored) { return float(stored) / 32767.0f; }

    // The sound of `samples` (-1..1).
    static DecodedAudio fromSamples(std::span<const float> samples)
    {
        DecodedAudio audio;
        for (float sample : samples)
            audio.append(sample);
        return audio;
    }

    int sampleRate = kDecodeRate;

    qint64 frames() const { return frames_; }
    bool isEmpty() const { return frames_ == 0; }
    // The length, in ms (rounded down).
    qint64 durationMs() const { return sampleRate > 0 ? frames_ * 1000 / sampleRate : 0; }
    // The sample at time `ms` of the audio (which may lie outside it).
    qint64 frameAt(double ms) const { return qint64(ms * sampleRate / 1000.0); }

    // The sample of `frame` (0 <= frame < frames()), -1..1.
    float sampleAt(qint64 frame) const { return fromStored(storedAt(frame)); }
    qint16 storedAt(qint64 frame) const
    {
        return blocks_[size_t(frame >> kBlockBits)][size_t(frame & (kBlockFrames - 1))];
    }
    // The samples of the frames [first, first + count), which lie in the sound.
    std::vector<float> samples(qint64 first, qint64 count) const
    {
        std::vector<float> out(size_t(std::max<qint64>(count, 0)));
        for (qint64 i = 0; i < count; ++i)
            out[size_t(i)] = sampleAt(first + i);
        return out;
    }
    // The blocks in order: each holds kBlockFrames samples but the last.
    const std::vector<std::vector<qint16>> &blocks() const { return blocks_; }

    void append(float sample) { appendMixed(&sample, 1, 1); }
    // Appends `frames` frames of `channels` interleaved samples, mixed down.
    void appendMixed(const float *interleaved, qint64 frames, int channels)
    {
        while (frames > 0) {
            if (blocks_.empty() || blocks_.back().size() == size_t(kBlockFrames)) {
                blocks_.emplace_back();
                blocks_.back().reserve(size_t(kBlockFrames));
            }
            std::vector<qint16> &block = blocks_.back();
            const qint64 had = qint64(block.size());
            const qint64 count = std::min(frames, kBlockFrames - had);
            block.resize(size_t(had + count));
            qint16 *out = block.data() + had;
            for (qint64 f = 0; f < count; ++f, interleaved += channels) {
                float sum = interleaved[0];
                for (int c = 1; c < channels; ++c)
                    sum += interleaved[c];
                out[f] = toStored(sum / float(channels));
            }
            frames_ += count;
            frames -= count;
        }
    }
    // The bytes the samples hold (what the sound costs).
    qint64 bytes() const { return qint64(blocks_.size()) * kBlockFrames * qint64(sizeof(qint16)); }

private:
    std::vector<std::vector<qint16>> blocks_;
    qint64 frames_ = 0;
};

} // namespace seq::audio
