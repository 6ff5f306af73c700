/*
 * Computes beat times from a tempo and a first beat, for a range or for the beat nearest a time,
 * and goes the other way from taps to a tempo. A beat is the first beat plus k spacings, with k
 * negative before it. TapRun collects taps and hands its current run to tempoOfTaps() after each
 * one.
 */
#include "audio/BeatGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace seq::audio {

double BeatGrid::beatMs() const
{
    return isOn() ? 60000.0 / tempoBpm : 0.0;
}

QList<BeatGrid::Beat> BeatGrid::beatsBetween(double fromMs, double toMs, int most) const
{
    QList<Beat> beats;
    const double spacing = beatMs();
    if (spacing <= 0 || !(toMs >= fromMs) || (toMs - fromMs) / spacing > most)
        return beats;
    const auto first = qint64(std::ceil((fromMs - double(firstBeatMs)) / spacing));
    for (qint64 k = first;; ++k) {
        // Multiplying from the first beat, rather than adding the spacing each time, keeps
        // rounding errors from building up.
        const double at = double(firstBeatMs) + double(k) * spacing;
        if (at > toMs)
            break;
        beats.append({std::llround(at), k % kBeatsPerBar == 0});
    }
    return beats;
}

std::optional<qint64> BeatGrid::nearest(qint64 ms, qint64 withinMs) const
{
    const double spacing = beatMs();
    if (spacing <= 0)
        return std::nullopt;
    const double k = std::floor((double(ms) - double(firstBeatMs)) / spacing);
    const qint64 before = std::llround(double(firstBeatMs) + k * spacing);
    const qint64 after = std::llround(double(firstBeatMs) + (k + 1) * spacing);
    // A tie goes to the earlier: at 120 BPM from 0, 250 lies as near to 0 as to 500 and gives 0.
    const qint64 best = after - ms < ms - before ? after : before;
    if (std::abs(best - ms) <= withinMs)
        return best;
    return std::nullopt;
}

double tempoOfTaps(const QList<double> &tapsMs)
{
    if (tapsMs.size() < BeatGrid::kLeastTaps)
        return 0;
    std::vector<double> spaces;
    for (qsizetype i = 1; i < tapsMs.size(); ++i)
        spaces.push_back(tapsMs[i] - tapsMs[i - 1]);
    std::sort(spaces.begin(), spaces.end());
    const std::size_t half = spaces.size() / 2;
    const double median = spaces.size() % 2 ? spaces[half] : (spaces[half - 1] + spaces[half]) / 2;
    if (median <= 0)
        return 0;
    // Rounds to a tenth: a median of 507 ms gives 1183.4, then 1183, then 118.3 BPM.
    return std::min(BeatGrid::kMostBpm, std::round(600000.0 / median) / 10.0);
}

std::optional<double> TapRun::tap(double ms)
{
    if (taps_.isEmpty() || ms < taps_.last() || ms - taps_.last() > kLongestGapMs) {
        taps_.clear();
        ++run_;
    }
    taps_.append(ms);
    const double tempo = tempoOfTaps(taps_);
    if (tempo > 0)
        return tempo;
    return std::nullopt;
}

} // namespace seq::audio
