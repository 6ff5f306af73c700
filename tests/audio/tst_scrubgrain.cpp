// The grain played while scrubbing: the sound from the cursor's moment on (the
// offset moves it), kGrainMs long or cut at the sound's end, none outside the
// sound, its ends faded so that neither clicks; and the grain player plays
// nothing without an output.

#include "audio/ScrubGrain.h"

#include <QAudioDevice>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace seq::audio;

namespace {

// One second at the decode rate where sample i holds a value that tells i.
DecodedAudio ramp()
{
    std::vector<float> samples(static_cast<size_t>(kDecodeRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f + float(i) / float(2 * kDecodeRate);
    return DecodedAudio::fromSamples(samples);
}

constexpr qint64 framesOf(double ms)
{
    return qint64(ms * kDecodeRate / 1000);
}

} // namespace

class TestScrubGrain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theGrainIsTheSoundUnderTheCursor_data()
    {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<double>("cursorMs");
        QTest::addColumn<qint64>("firstFrame"); // -1: no grain
        QTest::addColumn<qint64>("frames");
        QTest::newRow("inside") << qint64(0) << 400.0 << framesOf(400) << framesOf(kGrainMs);
        QTest::newRow("moved by the offset")
            << qint64(250) << 400.0 << framesOf(150) << framesOf(kGrainMs);
        QTest::newRow("at the start") << qint64(0) << 0.0 << qint64(0) << framesOf(kGrainMs);
        QTest::newRow("cut at the end")
            << qint64(0) << 970.0 << framesOf(970) << qint64(kDecodeRate) - framesOf(970);
        QTest::newRow("before the sound") << qint64(250) << 100.0 << qint64(-1) << qint64(0);
        QTest::newRow("after the sound") << qint64(0) << 1000.0 << qint64(-1) << qint64(0);
    }
    void theGrainIsTheSoundUnderTheCursor()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(double, cursorMs);
        QFETCH(qint64, firstFrame);
        QFETCH(qint64, frames);
        const DecodedAudio audio = ramp();
        const std::vector<float> grain = grainAt(audio, offsetMs, cursorMs);
        QCOMPARE(qint64(grain.size()), frames);
        if (firstFrame < 0)
            return;
        // Past the fades, the samples themselves.
        const qint64 fade = std::min(framesOf(kFadeMs), frames / 2);
        for (qint64 i = fade; i < frames - fade; ++i)
            QCOMPARE(grain[size_t(i)], audio.sampleAt(firstFrame + i));
    }

    // A full-scale sound: the grain starts and ends at silence and its gain
    // never jumps, at either end and however short the grain is.
    void itsEndsAreFaded_data()
    {
        QTest::addColumn<double>("cursorMs");
        QTest::newRow("whole grain") << 500.0;
        QTest::newRow("shorter than two fades") << 995.0;
    }
    void itsEndsAreFaded()
    {
        QFETCH(double, cursorMs);
        const DecodedAudio audio =
            DecodedAudio::fromSamples(std::vector<float>(size_t(kDecodeRate), 1.0f));
        const std::vector<float> grain = grainAt(audio, 0, cursorMs);
        QVERIFY(grain.size() > 2);
        QCOMPARE(grain.front(), 0.0f);
        QVERIFY(std::abs(grain.back()) < 0.01f);
        const qint64 fade = std::min<qint64>(framesOf(kFadeMs), qint64(grain.size()) / 2);
        const float largestStep = float(std::numbers::pi / 2 / double(fade)) + 1e-4f;
        for (size_t i = 1; i < grain.size(); ++i) {
            QVERIFY2(
                std::abs(grain[i] - grain[i - 1]) <= largestStep,
                qPrintable(
                    QStringLiteral("at %1: %2 after %3").arg(i).arg(grain[i]).arg(grain[i - 1])));
            QVERIFY(grain[i] >= 0.0f && grain[i] <= 1.0f);
        }
        QCOMPARE(grain[grain.size() / 2], 1.0f);
    }

    void withoutOutputNothingPlays()
    {
        GrainPlayer player;
        player.useDevice(QAudioDevice());
        const DecodedAudio audio = ramp();
        QVERIFY(!player.play(grainAt(audio, 0, 100), audio.sampleRate));
        QVERIFY(!player.play({}, audio.sampleRate));
    }
};

QTEST_GUILESS_MAIN(TestScrubGrain)
#include "tst_scrubgrain.moc"
