#include "audio/OnsetDetection.h"

#include "audio/RealSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace seq::audio {

namespace {

// The frame: the power of two nearest to this long; the hop a quarter of it.
constexpr double kFrameMs = 11.6;
constexpr int kHopsPerFrame = 4;
// Each frame is compared with the one half a frame before.
constexpr int kLagHops = kHopsPerFrame / 2;
// The mean flux a peak must rise above: from this long before it to this
// long after it.
constexpr double kMeanBeforeMs = 60.0;
constexpr double kMeanAfterMs = 30.0;
// The stretch of sound whose spread and loudest peak a peak is measured by.
constexpr double kContextMs = 1000.0;
// The spread is at least this share of the loudest peak in the context
// (a clean sound has next to no spread), and at least the floor: a flux
// that small is silence (about a -70 dB click).
constexpr double kLeastSpreadOfLoudest = 1.0 / 300.0;
constexpr double kLeastSpread = 2e-5;
// The standing needed at the least and at the most sensitive.
constexpr double kStandingLeast = 20.0;
constexpr double kStandingMost = 2.5;
// Where in its frame an onset is when the flux peaks there, in frames: the
// flux rises most as the sound fills the front half of the window.
constexpr double kOnsetInFrame = 0.42;

// The tempos offered, the likeliest, and how far above the median likeness
// the best must stand.
constexpr double kSlowestBpm = 60.0;
constexpr double kFastestBpm = 180.0;
constexpr double kLikeliestBpm = 120.0;
constexpr double kTempoStandsOut = 2.0;
// The bell's width: at half an octave from 120 (85 or 170 BPM) a period
// counts 0.61 of its likeness, at an octave 0.14.
constexpr double kTempoBellOctaves = 0.5;

// A sound long enough is analysed in up to kMostParts parts at once, none
// shorter than this many frames (about 30 s).
constexpr qint64 kLeastFramesAPart = 10000;
constexpr qint64 kMostParts = 4;

int frameSizeFor(int sampleRate)
{
    const double wanted = std::max(16.0, kFrameMs * sampleRate / 1000.0);
    return 1 << int(std::lround(std::log2(wanted)));
}

// The median of `values` (reordered).
float medianOf(std::vector<float> &values)
{
    const auto middle = values.begin() + qsizetype(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The flux of frames [first, last) into `flux` (the onset detection
// function); the frames before `first` it compares with are read again.
void fluxInto(const OnsetAnalysis::SampleReader &read, qint64 frames, int size, qint64 first,
              qint64 last, float *flux)
{
    const int hop = size / kHopsPerFrame;
    RealSpectrum spectrum(size);
    const int bins = spectrum.bins();
    std::vector<float> window(static_cast<size_t>(size));
    double sum = 0;
    for (int i = 0; i < size; ++i) {
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / size));
        sum += window[size_t(i)];
    }
    for (float &w : window)
        w = float(w / sum * 2.0); // a full-scale sine peaks at 1

    std::vector<float> samples(static_cast<size_t>(size), 0.0f);
    std::vector<float> windowed(static_cast<size_t>(size));
    // The spectra of the last kLagHops + 1 frames, each widened to the
    // largest of a bin and its two neighbours.
    std::vector<std::vector<float>> widened(kLagHops + 1, std::vector<float>(size_t(bins)));
    std::vector<float> magnitudes(static_cast<size_t>(bins));
    const qint64 from = std::max<qint64>(0, first - kLagHops);
    for (qint64 n = from; n < last; ++n) {
        if (n == from) {
            read(n * hop, int(std::min<qint64>(frames - n * hop, size)), samples.data());
        } else {
            std::copy(samples.begin() + hop, samples.end(), samples.begin());
            read(n * hop + size - hop, hop, samples.data() + size - hop);
        }
        for (int i = 0; i < size; ++i)
            windowed[size_t(i)] = samples[size_t(i)] * window[size_t(i)];
        spectrum.magnitudes(windowed.data(), magnitudes.data());

        std::vector<float> &now = widened[size_t(n % (kLagHops + 1))];
        if (n >= first && n >= kLagHops) {
            const std::vector<float> &before = widened[size_t((n - kLagHops) % (kLagHops + 1))];
            double rise = 0;
            for (int k = 1; k < bins; ++k)
                rise += std::max(0.0f, magnitudes[size_t(k)] - before[size_t(k)]);
            flux[n - first] = float(rise);
        }
        for (int k = 0; k < bins; ++k) {
            const float low = magnitudes[size_t(std::max(0, k - 1))];
            const float high = magnitudes[size_t(std::min(bins - 1, k + 1))];
            now[size_t(k)] = std::max({low, magnitudes[size_t(k)], high});
        }
    }
}

// The flux of every frame, a long sound in parts side by side.
std::vector<float> fluxOf(const OnsetAnalysis::SampleReader &read, qint64 frames, int size)
{
    const int hop = size / kHopsPerFrame;
    const qint64 count = frames >= size ? (frames - size) / hop + 1 : (frames > 0 ? 1 : 0);
    std::vector<float> flux(static_cast<size_t>(count), 0.0f);
    const qint64 parts = std::clamp<qint64>(
        std::min<qint64>(std::thread::hardware_concurrency(), count / kLeastFramesAPart), 1,
        kMostParts);
    std::vector<std::thread> threads;
    for (qint64 p = 1; p < parts; ++p) {
        const qint64 first = count * p / parts;
        const qint64 last = count * (p + 1) / parts;
        threads.emplace_back(fluxInto, std::cref(read), frames, size, first, last,
                             flux.data() + first);
    }
    fluxInto(read, frames, size, 0, count / parts, flux.data());
    for (std::thread &thread : threads)
        thread.join();
    return flux;
}

// The peaks of `flux` (frames `hopMs` apart) that stand out enough for
// the most sensitive.
std::vector<OnsetAnalysis::Peak> peaksOf(const std::vector<float> &flux, double hopMs)
{
    std::vector<OnsetAnalysis::Peak> peaks;
    const qsizetype count = qsizetype(flux.size());
    if (count == 0)
        return peaks;

    std::vector<double> sums(static_cast<size_t>(count) + 1, 0.0);
    for (qsizetype n = 0; n < count; ++n)
        sums[size_t(n) + 1] = sums[size_t(n)] + flux[size_t(n)];

    // Each context's spread (from the median absolute deviation) and
    // loudest peak.
    const qsizetype context = std::max<qsizetype>(1, qsizetype(std::lround(kContextMs / hopMs)));
    const qsizetype contexts = (count + context - 1) / context;
    std::vector<float> spreads(static_cast<size_t>(contexts));
    std::vector<float> loudest(static_cast<size_t>(contexts));
    std::vector<float> values;
    for (qsizetype c = 0; c < contexts; ++c) {
        const auto first = flux.begin() + c * context;
        const auto last = flux.begin() + std::min(count, (c + 1) * context);
        values.assign(first, last);
        loudest[size_t(c)] = *std::max_element(first, last);
        const float median = medianOf(values);
        for (float &v : values)
            v = std::abs(v - median);
        spreads[size_t(c)] = 1.4826f * medianOf(values);
    }

    const qsizetype gap =
        std::max<qsizetype>(1, qsizetype(std::lround(OnsetAnalysis::kShortestGapMs / hopMs)));
    const qsizetype before = qsizetype(std::lround(kMeanBeforeMs / hopMs));
    const qsizetype after = qsizetype(std::lround(kMeanAfterMs / hopMs));
    const double least = OnsetAnalysis::standingNeeded(OnsetAnalysis::kMostSensitive);
    for (qsizetype n = 1; n + 1 < count; ++n) {
        const float value = flux[size_t(n)];
        if (value <= 0)
            continue;
        bool highest = true;
        for (qsizetype m = std::max<qsizetype>(0, n - gap);
             m <= std::min(count - 1, n + gap) && highest; ++m)
            highest = m < n ? flux[size_t(m)] < value : flux[size_t(m)] <= value;
        if (!highest)
            continue;
        const qsizetype from = std::max<qsizetype>(0, n - before);
        const qsizetype to = std::min(count, n + after + 1);
        const double mean = (sums[size_t(to)] - sums[size_t(from)]) / double(to - from);
        const qsizetype c = n / context;
        float near = loudest[size_t(c)];
        if (c > 0)
            near = std::max(near, loudest[size_t(c - 1)]);
        if (c + 1 < contexts)
            near = std::max(near, loudest[size_t(c + 1)]);
        const double spread =
            std::max({double(spreads[size_t(c)]), kLeastSpreadOfLoudest * near, kLeastSpread});
        const double standing = (value - mean) / spread;
        if (standing < least)
            continue;
        // Between the frames, where a parabola through the three peaks.
        const double left = flux[size_t(n - 1)];
        const double right = flux[size_t(n + 1)];
        const double curve = left - 2.0 * value + right;
        const double shift = curve < 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
        const double ms = (double(n) + shift + kOnsetInFrame * kHopsPerFrame) * hopMs;
        peaks.push_back({ms, standing});
    }
    return peaks;
}

// The tempo of `flux` (frames `hopMs` apart): the lag of the largest
// autocorrelation from 60 to 180 beats a minute, weighted by a bell over
// octaves around 120 (kTempoBellOctaves); nothing when that is not kTempoStandsOut times the
// median of the range, or the sound is shorter than four slow beats.
std::optional<double> tempoOf(const std::vector<float> &flux, double hopMs)
{
    const qsizetype shortest = qsizetype(std::floor(60000.0 / kFastestBpm / hopMs));
    const qsizetype longest = qsizetype(std::ceil(60000.0 / kSlowestBpm / hopMs));
    const qsizetype count = qsizetype(flux.size());
    if (shortest < 1 || count < 4 * longest)
        return std::nullopt;
    double mean = 0;
    for (float f : flux)
        mean += f;
    mean /= double(count);
    std::vector<float> centred(flux.size());
    for (qsizetype n = 0; n < count; ++n)
        centred[size_t(n)] = float(std::max(0.0, flux[size_t(n)] - mean));
    std::vector<double> likeness(size_t(longest + 2), 0.0);
    for (qsizetype lag = shortest - 1; lag <= longest + 1; ++lag) {
        double sum = 0;
        for (qsizetype n = 0; n + lag < count; ++n)
            sum += double(centred[size_t(n)]) * centred[size_t(n + lag)];
        const double bpm = 60000.0 / (double(lag) * hopMs);
        const double octaves = std::log2(bpm / kLikeliestBpm) / kTempoBellOctaves;
        likeness[size_t(lag)] = sum / double(count - lag) * std::exp(-0.5 * octaves * octaves);
    }
    qsizetype best = shortest;
    for (qsizetype lag = shortest; lag <= longest; ++lag) {
        if (likeness[size_t(lag)] > likeness[size_t(best)])
            best = lag;
    }
    std::vector<double> range(likeness.begin() + shortest, likeness.begin() + longest + 1);
    const auto middle = range.begin() + qsizetype(range.size() / 2);
    std::nth_element(range.begin(), middle, range.end());
    if (!(likeness[size_t(best)] > kTempoStandsOut * *middle))
        return std::nullopt;
    const double left = likeness[size_t(best - 1)];
    const double right = likeness[size_t(best + 1)];
    const double curve = left - 2.0 * likeness[size_t(best)] + right;
    const double shift = curve < 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
    return 60000.0 / ((double(best) + shift) * hopMs);
}

} // namespace

OnsetAnalysis::OnsetAnalysis(const DecodedAudio &audio)
    : OnsetAnalysis(
          [&audio](qint64 first, int count, float *out) {
              const qint64 frames = audio.frames();
              for (int i = 0; i < count; ++i)
                  out[i] = first + i < frames ? audio.sampleAt(first + i) : 0.0f;
          },
          audio.frames(), audio.sampleRate)
{
}

OnsetAnalysis::OnsetAnalysis(const SampleReader &read, qint64 frames, int sampleRate)
{
    if (sampleRate <= 0 || frames <= 0)
        return;
    const int size = frameSizeFor(sampleRate);
    const double hopMs = 1000.0 * (size / kHopsPerFrame) / sampleRate;
    const std::vector<float> flux = fluxOf(read, frames, size);
    peaks_ = peaksOf(flux, hopMs);
    tempoBpm_ = tempoOf(flux, hopMs);
}

double OnsetAnalysis::standingNeeded(int sensitivity)
{
    const double share = double(std::clamp(sensitivity, kLeastSensitive, kMostSensitive)) /
                         double(kMostSensitive - kLeastSensitive);
    return kStandingLeast * std::pow(kStandingMost / kStandingLeast, share);
}

QList<qint64> OnsetAnalysis::onsetsAt(int sensitivity) const
{
    const double needed = standingNeeded(sensitivity);
    QList<qint64> onsets;
    for (const Peak &peak : peaks_) {
        if (peak.standing >= needed)
            onsets.append(std::max<qint64>(0, std::llround(peak.ms)));
    }
    return onsets;
}

} // namespace seq::audio
