#include "audio/BandLoudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace seq::audio {

namespace {

constexpr qint64 kWarmUpMs = 50;

// One second-order section, direct form I, coefficients as the audio EQ
// cookbook gives them for a Butterworth pair (Q = 1/sqrt 2).
class Section {
public:
    static Section lowPass(double hz, int rate) { return Section(hz, rate, false); }
    static Section highPass(double hz, int rate) { return Section(hz, rate, true); }

    double run(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    Section(double hz, int rate, bool high)
    {
        const double w = 2.0 * std::numbers::pi * hz / double(rate);
        const double alpha = std::sin(w) / std::numbers::sqrt2; // sin w / 2Q
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double edge = high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
        b0_ = edge / a0;
        b1_ = (high ? -2.0 * edge : 2.0 * edge) / a0;
        b2_ = edge / a0;
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

} // namespace

std::vector<float> bandLevelsDb(const DecodedAudio &audio, SoundBand band, qint64 fromMs,
                                qint64 toMs)
{
    const qint64 count = std::max<qint64>(toMs - fromMs, 0);
    std::vector<float> levels(std::size_t(count), kSilentDb);
    const int rate = audio.sampleRate;
    if (count == 0 || rate <= 0 || audio.isEmpty())
        return levels;

    std::vector<Section> sections;
    if (band.lowHz > 0 && band.lowHz < rate * 0.45) {
        sections.push_back(Section::highPass(band.lowHz, rate));
        sections.push_back(Section::highPass(band.lowHz, rate));
    }
    if (band.highHz > 0 && band.highHz < rate * 0.45) {
        sections.push_back(Section::lowPass(band.highHz, rate));
        sections.push_back(Section::lowPass(band.highHz, rate));
    }

    // The energy of each millisecond from the warm-up to half a window past
    // the end, and how many samples it holds.
    const int half = kLevelWindowMs / 2;
    const qint64 firstMs = fromMs - half;
    const qint64 lastMs = toMs + half; // one past
    const qint64 startMs = std::max<qint64>(std::min(firstMs - kWarmUpMs, audio.durationMs()), 0);
    const qint64 bins = lastMs - firstMs;
    std::vector<double> energy(std::size_t(bins) + 1, 0.0); // prefix sums
    std::vector<double> samples(std::size_t(bins) + 1, 0.0);
    qint64 frame = audio.frameAt(double(startMs));
    const qint64 frames = audio.frames();
    for (qint64 ms = startMs; ms < lastMs && frame < frames; ++ms) {
        const qint64 end = std::min(audio.frameAt(double(ms + 1)), frames);
        double sum = 0;
        for (; frame < end; ++frame) {
            double x = audio.sampleAt(frame);
            for (Section &s : sections)
                x = s.run(x);
            sum += x * x;
        }
        if (ms >= firstMs) {
            const std::size_t bin = std::size_t(ms - firstMs);
            energy[bin + 1] = sum;
        }
    }
    // Each millisecond counts as many samples as the rate gives it, in the
    // sound or not: time outside it is silence.
    for (qint64 b = 0; b < bins; ++b) {
        const qint64 ms = firstMs + b;
        samples[std::size_t(b) + 1] =
            double(audio.frameAt(double(ms + 1)) - audio.frameAt(double(ms)));
    }
    for (std::size_t b = 1; b < energy.size(); ++b) {
        energy[b] += energy[b - 1];
        samples[b] += samples[b - 1];
    }
    for (qint64 i = 0; i < count; ++i) {
        // Milliseconds i - half .. i + half - 1 of the part.
        const std::size_t from = std::size_t(i);
        const std::size_t to = std::size_t(i + kLevelWindowMs);
        const double n = samples[to] - samples[from];
        const double mean = n > 0 ? (energy[to] - energy[from]) / n : 0.0;
        // Full scale is a square wave of 1: 0 dB; a full-scale sine -3 dB.
        levels[std::size_t(i)] =
            mean > 1e-12 ? std::max(float(10.0 * std::log10(mean)), kSilentDb) : kSilentDb;
    }
    return levels;
}

} // namespace seq::audio
