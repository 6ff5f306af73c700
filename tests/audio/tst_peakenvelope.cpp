// The peak envelope: at every zoom a column shows the lowest and highest
// sample under it, clicks land in the columns of their time (the offset
// moves them), columns without audio are flat, and the coarse levels agree
// with the samples they stand for.

#include "audio/PeakEnvelope.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace seq::audio;

namespace {

// A sample as the decoded sound keeps it (in 16 bits).
float kept(float sample)
{
    return DecodedAudio::fromStored(DecodedAudio::toStored(sample));
}

// `ms` of silence at the decode rate with a click (+0.9 then -0.7) at each onset.
std::shared_ptr<const DecodedAudio> clicks(qint64 ms, const QList<qint64> &onsets)
{
    std::vector<float> samples(size_t(ms * kDecodeRate / 1000), 0.0f);
    for (qint64 onset : onsets) {
        const size_t at = size_t(onset * kDecodeRate / 1000);
        samples[at] = 0.9f;
        samples[at + 1] = -0.7f;
    }
    return std::make_shared<DecodedAudio>(DecodedAudio::fromSamples(samples));
}

// The columns (of `count`) whose peaks are not flat.
QList<int> loudColumns(const std::vector<Peak> &peaks)
{
    QList<int> loud;
    for (size_t c = 0; c < peaks.size(); ++c)
        if (peaks[c].high > 0.5f || peaks[c].low < -0.5f)
            loud.append(int(c));
    return loud;
}

} // namespace

class TestPeakEnvelope : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksLandInTheirColumns_data();
    void clicksLandInTheirColumns();
    void everyZoomAgreesWithTheSamples_data();
    void everyZoomAgreesWithTheSamples();
    void nothingWithoutAudio();
};

void TestPeakEnvelope::clicksLandInTheirColumns_data()
{
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("offsetMs");
    QTest::addColumn<QList<int>>("loud");
    // A 10-s sound with clicks at 1 s, 5 s and 9.5 s.
    QTest::newRow("whole, 100 px") << 0.0 << 10000.0 << 100 << 0.0 << QList<int>{10, 50, 95};
    QTest::newRow("whole, 1000 px") << 0.0 << 10000.0 << 1000 << 0.0 << QList<int>{100, 500, 950};
    QTest::newRow("offset 2 s") << 0.0 << 20000.0 << 200 << 2000.0 << QList<int>{30, 70, 115};
    QTest::newRow("offset -1 s") << 0.0 << 10000.0 << 100 << -1000.0 << QList<int>{0, 40, 85};
    QTest::newRow("scrolled, 1 ms per px") << 4900.0 << 5100.0 << 200 << 0.0 << QList<int>{100};
    // 0.005 ms per column: the click's two samples fill columns 200..208.
    QTest::newRow("zoomed in past the samples")
        << 999.0025 << 1001.0025 << 400 << 0.0
        << QList<int>{200, 201, 202, 203, 204, 205, 206, 207, 208};
    QTest::newRow("before the sound") << -5000.0 << -1000.0 << 50 << 0.0 << QList<int>{};
}

void TestPeakEnvelope::clicksLandInTheirColumns()
{
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    QFETCH(int, columns);
    QFETCH(double, offsetMs);
    QFETCH(QList<int>, loud);
    const PeakEnvelope envelope(clicks(10000, {1000, 5000, 9500}));
    const std::vector<Peak> peaks = envelope.columns(fromMs, toMs, columns, offsetMs);
    QCOMPARE(int(peaks.size()), columns);
    QCOMPARE(loudColumns(peaks), loud);
    for (int c : loud) {
        // Each click's column holds both of its samples unless it falls on a border.
        QVERIFY(peaks[size_t(c)].high == kept(0.9f) || peaks[size_t(c)].low == kept(-0.7f));
    }
}

void TestPeakEnvelope::everyZoomAgreesWithTheSamples_data()
{
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::addColumn<int>("columns");
    QTest::newRow("samples") << 100.0 << 101.0 << 30;
    // 126 samples a column: the finest buckets (64) and the samples at the edges.
    QTest::newRow("finest level") << 0.0 << 2000.0 << 700;
    QTest::newRow("middle level") << 250.0 << 2500.0 << 97;
    QTest::newRow("coarsest levels") << 0.0 << 3000.0 << 3;
}

void TestPeakEnvelope::everyZoomAgreesWithTheSamples()
{
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    QFETCH(int, columns);
    std::vector<float> samples;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < 3 * kDecodeRate; ++i)
        samples.push_back(kept(value(random) * float(std::sin(i / 5000.0))));
    const PeakEnvelope envelope(std::make_shared<DecodedAudio>(DecodedAudio::fromSamples(samples)));
    QVERIFY(envelope.levels() > 5);
    const std::vector<Peak> peaks = envelope.columns(fromMs, toMs, columns, 0);
    const double framesPerColumn = (toMs - fromMs) / columns * kDecodeRate / 1000.0;
    // The borders of a column are rounded to whole samples.
    const double slack = 1;
    for (int c = 0; c < columns; ++c) {
        const double first = fromMs * kDecodeRate / 1000.0 + c * framesPerColumn;
        const auto begin = samples.begin();
        const auto inner =
            std::minmax_element(begin + qsizetype(first),
                                begin + qsizetype(std::max(first + 1, first + framesPerColumn)));
        const auto outer = std::minmax_element(
            begin + qsizetype(std::max(0.0, first - slack)),
            begin + qsizetype(std::min(double(samples.size()), first + framesPerColumn + slack)));
        const Peak peak = peaks[size_t(c)];
        QVERIFY2(peak.high >= *inner.second && peak.high <= *outer.second,
                 qPrintable(QString::number(c)));
        QVERIFY2(peak.low <= *inner.first && peak.low >= *outer.first,
                 qPrintable(QString::number(c)));
    }
}

void TestPeakEnvelope::nothingWithoutAudio()
{
    const PeakEnvelope none;
    QVERIFY(none.isEmpty());
    const std::vector<Peak> peaks = none.columns(0, 1000, 10, 0);
    QCOMPARE(peaks, std::vector<Peak>(10));
    const PeakEnvelope empty(std::make_shared<DecodedAudio>());
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.columns(0, 1000, 4, 0), std::vector<Peak>(4));
    QCOMPARE(PeakEnvelope(clicks(100, {})).columns(100, 0, 4, 0), std::vector<Peak>(4));
}

QTEST_GUILESS_MAIN(TestPeakEnvelope)
#include "tst_peakenvelope.moc"
