/*
 * Builds a pyramid of low/high pairs over the samples and answers peak queries from it. The
 * constructor folds the samples into the finest level, then each level into a coarser one until a
 * single bucket is left. columns() picks one level for a whole view and asks peakOf() for each
 * column that meets the sound; peakOf() reads whole buckets there and steps down to finer levels,
 * at last to the samples, for the ragged ends. The levels are filled only during construction, and
 * the queries just read them.
 */
#include "audio/PeakEnvelope.h"

#include <algorithm>
#include <cmath>

namespace seq::audio {

namespace {

// The range must hold at least one entry, as the first is read before `last` is looked at.
StoredPeak merged(const StoredPeak *first, const StoredPeak *last)
{
    StoredPeak peak = *first;
    for (const StoredPeak *p = first + 1; p < last; ++p) {
        peak.low = std::min(peak.low, p->low);
        peak.high = std::max(peak.high, p->high);
    }
    return peak;
}

} // namespace

PeakEnvelope::PeakEnvelope(std::shared_ptr<const DecodedAudio> audio)
    : audio_(std::move(audio))
{
    // Without samples there are no levels at all, so queries must test isEmpty() before they read
    // one.
    if (isEmpty())
        return;
    // A block holds whole buckets: none reaches across two blocks.
    static_assert(DecodedAudio::kBlockFrames % kFinestBucket == 0);
    std::vector<StoredPeak> finest;
    // The extra one is room for a last bucket that is not full.
    finest.reserve(size_t(audio_->frames() / kFinestBucket + 1));
    for (const std::vector<qint16> &block : audio_->blocks()) {
        for (size_t start = 0; start < block.size(); start += kFinestBucket) {
            const auto first = block.begin() + qsizetype(start);
            const auto last =
                block.begin() + qsizetype(std::min(block.size(), start + kFinestBucket));
            const auto [low, high] = std::minmax_element(first, last);
            finest.push_back({*low, *high});
        }
    }
    levels_.push_back(std::move(finest));
    // 1000 samples give 16 buckets, then 4, then 1, where it stops.
    while (levels_.back().size() > 1) {
        // This reference points into levels_, so the new level is finished before push_back, which
        // may move the vectors.
        const std::vector<StoredPeak> &below = levels_.back();
        std::vector<StoredPeak> level;
        level.reserve(below.size() / kGrowth + 1);
        for (size_t start = 0; start < below.size(); start += kGrowth)
            level.push_back(merged(below.data() + start,
                                   below.data() + std::min(below.size(), start + kGrowth)));
        levels_.push_back(std::move(level));
    }
}

StoredPeak PeakEnvelope::peakOf(qint64 first, qint64 last, int level) const
{
    if (level < 0) {
        // The samples themselves, block by block.
        StoredPeak peak{audio_->storedAt(first), audio_->storedAt(first)};
        const std::vector<std::vector<qint16>> &blocks = audio_->blocks();
        for (qint64 from = first; from < last;) {
            const std::vector<qint16> &block = blocks[size_t(from >> DecodedAudio::kBlockBits)];
            // Clearing the low bits gives the block's first frame, which works because a block's
            // length is a power of two.
            const qint64 blockStart = from & ~(DecodedAudio::kBlockFrames - 1);
            const qint64 to = std::min(last, blockStart + DecodedAudio::kBlockFrames);
            const auto [low, high] = std::minmax_element(block.begin() + (from - blockStart),
                                                         block.begin() + (to - blockStart));
            peak.low = std::min(peak.low, *low);
            peak.high = std::max(peak.high, *high);
            from = to;
        }
        return peak;
    }
    // The whole buckets of the level, and the parts before and after them
    // from the level below, so that no column reaches into its neighbours.
    qint64 bucket = kFinestBucket;
    for (int l = 0; l < level; ++l)
        bucket *= kGrowth;
    // The start is rounded up and the end down: frames 100 to 400 with buckets of 64 give buckets
    // 2 to 5 (frames 128 to 384), leaving 100 to 128 and 384 to 400 to the level below.
    const qint64 wholeFrom = (first + bucket - 1) / bucket;
    const qint64 wholeTo = last / bucket;
    // With no whole bucket inside, merged() would have nothing to start from; the finer level
    // takes the whole range, and level -1 ends the recursion.
    if (wholeFrom >= wholeTo)
        return peakOf(first, last, level - 1);
    const std::vector<StoredPeak> &peaks = levels_[size_t(level)];
    StoredPeak peak = merged(peaks.data() + wholeFrom, peaks.data() + wholeTo);
    const auto widen = [&peak](StoredPeak part) {
        peak.low = std::min(peak.low, part.low);
        peak.high = std::max(peak.high, part.high);
    };
    if (first < wholeFrom * bucket)
        widen(peakOf(first, wholeFrom * bucket, level - 1));
    if (wholeTo * bucket < last)
        widen(peakOf(wholeTo * bucket, last, level - 1));
    return peak;
}

std::vector<Peak> PeakEnvelope::columns(double fromMs, double toMs, int columns,
                                        double offsetMs) const
{
    std::vector<Peak> result(size_t(std::max(columns, 0)));
    if (isEmpty() || columns <= 0 || !(toMs > fromMs))
        return result;
    const qint64 frames = audio_->frames();
    const double framesPerColumn = (toMs - fromMs) / columns * audio_->sampleRate / 1000.0;
    // The coarsest level whose buckets still fit a column.
    int level = -1;
    double bucket = kFinestBucket;
    // `bucket` is the length at the next level to try: 300 frames per column accept 64 and 256 but
    // not 1024, so level 1 is used if it exists.
    while (level + 1 < levels() && bucket <= framesPerColumn) {
        ++level;
        bucket *= kGrowth;
    }
    const double firstFrame = (fromMs - offsetMs) * audio_->sampleRate / 1000.0;
    for (int c = 0; c < columns; ++c) {
        const double start = firstFrame + c * framesPerColumn;
        const double end = start + framesPerColumn;
        if (end <= 0 || start >= double(frames))
            continue;
        const qint64 first = std::max<qint64>(0, qint64(std::floor(start)));
        // A column narrower than a sample still reads one, so peakOf() never gets an empty range:
        // 10.2 to 10.7 reads frame 10.
        const qint64 last = std::min<qint64>(frames, std::max(first + 1, qint64(std::floor(end))));
        const StoredPeak peak = peakOf(first, last, level);
        result[size_t(c)] = {DecodedAudio::fromStored(peak.low),
                             DecodedAudio::fromStored(peak.high)};
    }
    return result;
}

} // namespace seq::audio
