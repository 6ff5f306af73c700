// Onset detection on generated sounds whose onsets are known to the sample:
// jittered clicks in noise at 10 dB SNR and drum patterns are found within
// 10 ms with few false onsets, at the default sensitivity; the edge cases
// (silence, clipping, a sound shorter than a step, noise without onsets)
// give no or few onsets; a lower sensitivity keeps a part of the onsets;
// a long sound analysed in parts finds what it would whole; the tempo of a
// drum pattern is suggested, none for noise.

#include "audio/OnsetDetection.h"
#include "support/BeatSounds.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace seq;
using namespace seq::audio;
using namespace seq::test;

Q_DECLARE_METATYPE(seq::test::BeatSound)
Q_DECLARE_METATYPE(seq::audio::DecodedAudio)

namespace {

QString described(const OnsetScore &score)
{
    return QStringLiteral("%1 of %2 onsets found within 10 ms, %3 of %4 markers false")
        .arg(score.matched)
        .arg(score.truth)
        .arg(score.found - score.matched)
        .arg(score.found);
}

} // namespace

class TestOnsetDetection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onsetsAreFoundOnTime_data();
    void onsetsAreFoundOnTime();
    void aLongSoundInPartsFindsTheSame();
    void theTempoIsSuggested_data();
    void theTempoIsSuggested();
    void edgeCasesGiveFewOnsets_data();
    void edgeCasesGiveFewOnsets();
};

void TestOnsetDetection::onsetsAreFoundOnTime_data()
{
    QTest::addColumn<BeatSound>("sound");
    for (quint32 seed : {1u, 2u})
        QTest::addRow("clicks at 10 dB SNR, seed %u", seed) << jitteredClicks(20000, seed);
    QTest::newRow("drums at 120 BPM") << drumPattern(20000, 1);
    QTest::newRow("clicks without noise")
        << jitteredClicks(20000, 3, std::numeric_limits<double>::infinity());
    QTest::newRow("drums at 150 BPM") << drumPattern(20000, 7, 150);
    QTest::newRow("drums at 80 BPM") << drumPattern(20000, 8, 80);
    // Driven four times too loud and clipped at full scale.
    BeatSound clipped = drumPattern(20000, 9);
    std::vector<float> loud = clipped.audio.samples(0, clipped.audio.frames());
    for (float &s : loud)
        s = std::clamp(4.0f * s, -1.0f, 1.0f);
    clipped.audio = DecodedAudio::fromSamples(loud);
    QTest::newRow("drums clipped") << clipped;
}

void TestOnsetDetection::onsetsAreFoundOnTime()
{
    QFETCH(BeatSound, sound);
    const OnsetAnalysis analysis(sound.audio);
    const OnsetScore score =
        scoreOnsets(sound.onsetsMs, analysis.onsetsAt(OnsetAnalysis::kDefaultSensitivity));
    QVERIFY2(score.recall() >= 0.95, qPrintable(described(score)));
    QVERIFY2(score.falseShare() <= 0.05, qPrintable(described(score)));
    // Less sensitive finds fewer, never others.
    const QList<qint64> fewer = analysis.onsetsAt(OnsetAnalysis::kDefaultSensitivity / 2);
    QVERIFY(fewer.size() <= score.found);
    for (qint64 ms : fewer)
        QVERIFY(analysis.onsetsAt(OnsetAnalysis::kDefaultSensitivity).contains(ms));
}

// Over a minute the sound is analysed in parts side by side (where the
// machine has the cores): its first half-minute, analysed whole, has the
// same onsets, the one across the parts' seam included.
void TestOnsetDetection::aLongSoundInPartsFindsTheSame()
{
    const BeatSound sound = drumPattern(62000, 31);
    const DecodedAudio start =
        DecodedAudio::fromSamples(sound.audio.samples(0, sound.audio.frameAt(34000)));
    // Every peak before the end of the shorter, where it stands the same.
    const auto before = [](const OnsetAnalysis &analysis, double ms) {
        QList<QPair<double, double>> kept;
        for (const OnsetAnalysis::Peak &peak : analysis.peaks()) {
            if (peak.ms < ms)
                kept.append({peak.ms, peak.standing});
        }
        return kept;
    };
    const QList<QPair<double, double>> whole = before(OnsetAnalysis(sound.audio), 32000);
    QVERIFY(whole.size() > 150);
    QCOMPARE(whole, before(OnsetAnalysis(start), 32000));
}

void TestOnsetDetection::theTempoIsSuggested_data()
{
    QTest::addColumn<BeatSound>("sound");
    QTest::addColumn<double>("bpm"); // 0: none
    QTest::newRow("drums at 120 BPM") << drumPattern(12000, 21) << 120.0;
    QTest::newRow("drums at 96 BPM") << drumPattern(12000, 22, 96) << 96.0;
    QTest::newRow("drums at 150 BPM") << drumPattern(12000, 23, 150) << 150.0;
    QTest::newRow("drums at 80 BPM") << drumPattern(12000, 25, 80) << 80.0;
    QTest::newRow("noise") << BeatSound{whiteNoise(12000, 24), {}} << 0.0;
}

void TestOnsetDetection::theTempoIsSuggested()
{
    QFETCH(BeatSound, sound);
    QFETCH(double, bpm);
    const std::optional<double> tempo = OnsetAnalysis(sound.audio).tempoBpm();
    if (bpm == 0) {
        QCOMPARE(tempo, std::nullopt);
        return;
    }
    QVERIFY(tempo);
    QVERIFY2(std::abs(*tempo - bpm) <= 1.0, qPrintable(QString::number(*tempo)));
}

void TestOnsetDetection::edgeCasesGiveFewOnsets_data()
{
    QTest::addColumn<DecodedAudio>("audio");
    QTest::addColumn<int>("most");
    const auto tone = [](qint64 ms, double amplitude) {
        std::vector<float> samples(size_t(ms * kDecodeRate / 1000));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(std::clamp(
                amplitude * std::sin(2 * std::numbers::pi * 440.0 * double(i) / kDecodeRate), -1.0,
                1.0));
        return samples;
    };
    const DecodedAudio silence =
        DecodedAudio::fromSamples(std::vector<float>(size_t(5 * kDecodeRate), 0.0f));
    QTest::newRow("silence") << silence << 0;
    QTest::newRow("no samples") << DecodedAudio{} << 0;
    QTest::newRow("a held tone") << DecodedAudio::fromSamples(tone(5000, 0.5)) << 0;
    QTest::newRow("a tone clipped into a square")
        << DecodedAudio::fromSamples(tone(5000, 20.0)) << 0;
    QTest::newRow("white noise") << whiteNoise(10000, 11) << 1;
    QTest::newRow("loud white noise, clipped") << whiteNoise(10000, 12, 2.0) << 1;
    QTest::newRow("white noise at -70 dB") << whiteNoise(10000, 13, 0.0003) << 0;
    // Shorter than a step: a click 5 ms into 15 ms, and into 20 ms.
    for (qint64 ms : {15, 20}) {
        std::vector<float> brief = tone(ms, 0.0);
        for (size_t f = size_t(5 * kDecodeRate / 1000); f < brief.size(); ++f)
            brief[f] = float(0.8 * std::sin(2 * std::numbers::pi * 1000.0 * double(f) / 44100));
        QTest::addRow("a click in %lld ms", ms) << DecodedAudio::fromSamples(brief) << 1;
    }
}

void TestOnsetDetection::edgeCasesGiveFewOnsets()
{
    QFETCH(DecodedAudio, audio);
    QFETCH(int, most);
    const QList<qint64> onsets = OnsetAnalysis(audio).onsetsAt(OnsetAnalysis::kDefaultSensitivity);
    QVERIFY2(onsets.size() <= most, qPrintable(QStringLiteral("%1 onsets").arg(onsets.size())));
    for (qint64 ms : onsets)
        QVERIFY(ms >= 0 && ms <= audio.durationMs());
}

QTEST_GUILESS_MAIN(TestOnsetDetection)
#include "tst_onsetdetection.moc"
