#pragma once

// The peak envelope of decoded audio: the lowest and highest sample of each
// bucket, kept at several resolutions (each level's buckets four times as
// long as the level's below), so that a view at any zoom reads a handful of
// buckets per column whatever the length of the sound. The peaks are kept
// as the samples are, in 16 bits, and the finest buckets are 64 samples
// long (a column narrower than that reads the samples themselves): all
// levels together take a twenty-fourth of what the samples take, 13 MB for
// an hour.
//
// Times are those of the timeline, in ms: the audio starts at `offsetMs` on
// it (negative offsets start it before the timeline's zero).

#include "audio/DecodedAudio.h"

#include <memory>
#include <vector>

namespace seq::audio {

struct Peak {
    float low = 0;
    float high = 0;
    friend bool operator==(const Peak &, const Peak &) = default;
};

// A peak as the envelope keeps it, in the samples' own 16 bits.
struct StoredPeak {
    qint16 low = 0;
    qint16 high = 0;
};

class PeakEnvelope {
public:
    // Samples per bucket on the finest level, and the growth from level to level.
    static constexpr int kFinestBucket = 64;
    static constexpr int kGrowth = 4;

    PeakEnvelope() = default;
    explicit PeakEnvelope(std::shared_ptr<const DecodedAudio> audio);

    bool isEmpty() const { return !audio_ || audio_->isEmpty(); }
    const std::shared_ptr<const DecodedAudio> &audio() const { return audio_; }
    int levels() const { return int(levels_.size()); }

    // The peaks of `columns` equal columns that cover the timeline from
    // `fromMs` to `toMs`; a column where there is no audio is {0, 0}.
    std::vector<Peak> columns(double fromMs, double toMs, int columns, double offsetMs) const;

private:
    // The peak of the frames [first, last) read from `level` (-1: the samples).
    StoredPeak peakOf(qint64 first, qint64 last, int level) const;

    std::shared_ptr<const DecodedAudio> audio_;
    std::vector<std::vector<StoredPeak>> levels_;
};

} // namespace seq::audio
