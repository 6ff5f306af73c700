/*
 * Synthesizes test sounds with known onset times and scores detected markers against them. Each
 * generator starts from silence, mixes hits or noise into one float buffer and converts it to
 * decoded audio at the end. The onset list is filled as the hits are placed, so it holds the truth
 * without any analysis. All randomness in a sound comes from one seeded engine, so adding,
 * removing or reordering a draw changes everything drawn after it for the same seed.
 */
#include "support/BeatSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace seq::test {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

constexpr int kRate = audio::kDecodeRate;

// The samples are made as floats and kept as the decoder keeps them at the end.
using Samples = std::vector<float>;

Samples silenceOf(qint64 lengthMs)
{
    return Samples(size_t(lengthMs * kRate / 1000), 0.0f);
}

void addNoise(Samples &samples, std::mt19937 &random, double rms)
{
    std::normal_distribution<double> noise(0.0, rms);
    for (float &s : samples)
        s = float(s + noise(random));
}

// Adds `shape(t)` (t in s from the hit) for `lengthS` from `atMs` on.
template <typename Shape> void addHit(Samples &samples, double atMs, double lengthS, Shape shape)
{
    // Hits add to what is there, so they may overlap; frames before the start or past the end of
    // the buffer are dropped.
    const qint64 first = qint64(atMs * kRate / 1000.0);
    const qint64 frames = qint64(lengthS * kRate);
    for (qint64 f = 0; f < frames && first + f < qint64(samples.size()); ++f) {
        if (first + f >= 0)
            samples[size_t(first + f)] += float(shape(double(f) / kRate));
    }
}

} // namespace

BeatSound jitteredClicks(qint64 lengthMs, quint32 seed, double snrDb, qint64 meanGapMs,
                         qint64 jitterMs)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> jitter(-jitterMs, jitterMs);
    Samples samples = silenceOf(lengthMs);
    BeatSound sound;
    constexpr double kAmplitude = 0.8;
    // Adding jitterMs keeps the first click at 100 ms or later: with the defaults it falls between
    // 100 and 400 ms, and later gaps between 250 and 550 ms. jitterMs must stay below meanGapMs,
    // or a gap could be zero or negative.
    for (qint64 at = 100 + jitter(random) + jitterMs; at + 20 < lengthMs;
         at += meanGapMs + jitter(random)) {
        sound.onsetsMs.append(at);
        addHit(samples, double(at), 0.010,
               [](double t) { return kAmplitude * std::sin(kTwoPi * 1000.0 * t); });
    }
    // An infinite ratio leaves the noise out. At 10 dB the click power of 0.32 gives a noise power
    // of 0.032, an RMS of about 0.18. The noise is drawn after the clicks, so the ratio does not
    // move the onsets of a seed.
    if (std::isfinite(snrDb)) {
        const double clickPower = kAmplitude * kAmplitude / 2;
        addNoise(samples, random, std::sqrt(clickPower / std::pow(10.0, snrDb / 10.0)));
    }
    sound.audio = audio::DecodedAudio::fromSamples(samples);
    return sound;
}

BeatSound drumPattern(qint64 lengthMs, quint32 seed, double bpm)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> loose(-4.0, 4.0);
    std::normal_distribution<double> white(0.0, 1.0);
    Samples samples = silenceOf(lengthMs);
    BeatSound sound;
    // At 120 bpm a sixteenth lasts 125 ms.
    const double sixteenthMs = 60000.0 / bpm / 4;

    const auto kick = [](double t) {
        // The pitch falls from 150 to 50 Hz: its phase is the integral.
        const double phase = kTwoPi * (50.0 * t + 100.0 * 0.03 * (1 - std::exp(-t / 0.03)));
        return 0.8 * std::sin(phase) * std::exp(-t / 0.12);
    };
    for (int n = 0;; ++n) {
        const double gridMs = 100.0 + n * sixteenthMs;
        if (gridMs + 300 > double(lengthMs))
            break;
        const int place = n % 16;
        // n % 32 > 16 picks the second bar of each pair: the extra kick falls on n = 19, the open
        // hat on n = 30.
        const bool kicks = place == 0 || place == 8 || place == 10 || (place == 3 && n % 32 > 16);
        const bool snares = place == 4 || place == 12 || (place == 15 && unit(random) < 0.3);
        const bool hats = place % 2 == 0 || unit(random) < 0.25;
        const bool open = place == 14 && n % 32 > 16;
        if (!kicks && !snares && !hats)
            continue;
        const double atMs = gridMs + loose(random);
        // One onset per moment, however many drums share it, at the loosened time they start and
        // not at the grid.
        sound.onsetsMs.append(std::llround(atMs));
        if (kicks)
            addHit(samples, atMs, 0.5, kick);
        if (snares) {
            const double level = 0.35 + 0.15 * unit(random);
            addHit(samples, atMs, 0.3, [&](double t) {
                return level * (0.6 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05) +
                                white(random) * std::exp(-t / 0.07));
            });
        }
        if (hats) {
            // Bright: the difference of white noise.
            const double level = (place % 4 == 0 ? 0.18 : 0.1) * (0.7 + 0.6 * unit(random));
            const double decay = open ? 0.12 : 0.02;
            // Kept outside the shape because each frame needs the noise value of the frame before;
            // addHit calls it in frame order.
            double last = 0;
            addHit(samples, atMs, open ? 0.4 : 0.1, [&](double t) {
                const double next = white(random);
                const double bright = next - last;
                last = next;
                return level * bright * std::exp(-t / decay);
            });
        }
    }
    addNoise(samples, random, 0.8 * std::pow(10.0, -50.0 / 20.0));
    sound.audio = audio::DecodedAudio::fromSamples(samples);
    return sound;
}

audio::DecodedAudio whiteNoise(qint64 lengthMs, quint32 seed, double level)
{
    std::mt19937 random(seed);
    Samples samples = silenceOf(lengthMs);
    addNoise(samples, random, level);
    return audio::DecodedAudio::fromSamples(samples);
}

OnsetScore scoreOnsets(const QList<qint64> &truth, const QList<qint64> &found, qint64 withinMs)
{
    OnsetScore score{truth.size(), found.size(), 0};
    // Both in order: walk them together, pairing each onset with the
    // nearest free marker within reach.
    qsizetype next = 0;
    for (qint64 onset : truth) {
        // A marker too early for this onset is too early for all later ones, so it is never
        // revisited. This needs both lists ascending.
        while (next < found.size() && found[next] < onset - withinMs)
            ++next;
        // The earliest marker in reach is used up: for an onset at 100 with markers 95 and 104, 95
        // matches and 104 stays free for the next onset.
        if (next < found.size() && std::abs(found[next] - onset) <= withinMs) {
            ++score.matched;
            ++next;
        }
    }
    return score;
}

} // namespace seq::test
