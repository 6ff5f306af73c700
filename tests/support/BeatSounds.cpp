#include "support/BeatSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace seq::test {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

audio::DecodedAudio silenceOf(qint64 lengthMs)
{
    audio::DecodedAudio audio;
    audio.samples.assign(size_t(lengthMs * audio.sampleRate / 1000), 0.0f);
    return audio;
}

void addNoise(audio::DecodedAudio &audio, std::mt19937 &random, double rms)
{
    std::normal_distribution<double> noise(0.0, rms);
    for (float &s : audio.samples)
        s = float(s + noise(random));
}

// Adds `shape(t)` (t in s from the hit) for `lengthS` from `atMs` on.
template <typename Shape>
void addHit(audio::DecodedAudio &audio, double atMs, double lengthS, Shape shape)
{
    const qint64 first = audio.frameAt(atMs);
    const qint64 frames = qint64(lengthS * audio.sampleRate);
    for (qint64 f = 0; f < frames && first + f < audio.frames(); ++f) {
        if (first + f >= 0)
            audio.samples[size_t(first + f)] += float(shape(double(f) / audio.sampleRate));
    }
}

} // namespace

BeatSound jitteredClicks(qint64 lengthMs, quint32 seed, double snrDb, qint64 meanGapMs,
                         qint64 jitterMs)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> jitter(-jitterMs, jitterMs);
    BeatSound sound{silenceOf(lengthMs), {}};
    constexpr double kAmplitude = 0.8;
    for (qint64 at = 100 + jitter(random) + jitterMs; at + 20 < lengthMs;
         at += meanGapMs + jitter(random)) {
        sound.onsetsMs.append(at);
        addHit(sound.audio, double(at), 0.010,
               [](double t) { return kAmplitude * std::sin(kTwoPi * 1000.0 * t); });
    }
    if (std::isfinite(snrDb)) {
        const double clickPower = kAmplitude * kAmplitude / 2;
        addNoise(sound.audio, random, std::sqrt(clickPower / std::pow(10.0, snrDb / 10.0)));
    }
    return sound;
}

BeatSound drumPattern(qint64 lengthMs, quint32 seed, double bpm)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> loose(-4.0, 4.0);
    std::normal_distribution<double> white(0.0, 1.0);
    BeatSound sound{silenceOf(lengthMs), {}};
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
        const bool kicks = place == 0 || place == 8 || place == 10 || (place == 3 && n % 32 > 16);
        const bool snares = place == 4 || place == 12 || (place == 15 && unit(random) < 0.3);
        const bool hats = place % 2 == 0 || unit(random) < 0.25;
        const bool open = place == 14 && n % 32 > 16;
        if (!kicks && !snares && !hats)
            continue;
        const double atMs = gridMs + loose(random);
        sound.onsetsMs.append(std::llround(atMs));
        if (kicks)
            addHit(sound.audio, atMs, 0.5, kick);
        if (snares) {
            const double level = 0.35 + 0.15 * unit(random);
            addHit(sound.audio, atMs, 0.3, [&](double t) {
                return level * (0.6 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05) +
                                white(random) * std::exp(-t / 0.07));
            });
        }
        if (hats) {
            // Bright: the difference of white noise.
            const double level = (place % 4 == 0 ? 0.18 : 0.1) * (0.7 + 0.6 * unit(random));
            const double decay = open ? 0.12 : 0.02;
            double last = 0;
            addHit(sound.audio, atMs, open ? 0.4 : 0.1, [&](double t) {
                const double next = white(random);
                const double bright = next - last;
                last = next;
                return level * bright * std::exp(-t / decay);
            });
        }
    }
    addNoise(sound.audio, random, 0.8 * std::pow(10.0, -50.0 / 20.0));
    return sound;
}

audio::DecodedAudio whiteNoise(qint64 lengthMs, quint32 seed, double level)
{
    std::mt19937 random(seed);
    audio::DecodedAudio audio = silenceOf(lengthMs);
    addNoise(audio, random, level);
    return audio;
}

OnsetScore scoreOnsets(const QList<qint64> &truth, const QList<qint64> &found, qint64 withinMs)
{
    OnsetScore score{truth.size(), found.size(), 0};
    // Both in order: walk them together, pairing each onset with the
    // nearest free marker within reach.
    qsizetype next = 0;
    for (qint64 onset : truth) {
        while (next < found.size() && found[next] < onset - withinMs)
            ++next;
        if (next < found.size() && std::abs(found[next] - onset) <= withinMs) {
            ++score.matched;
            ++next;
        }
    }
    return score;
}

} // namespace seq::test
