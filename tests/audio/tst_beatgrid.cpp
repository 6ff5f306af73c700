// The beat grid: its beats both ways from the first one with every fourth a
// bar's first, the beat nearest a time within a reach, and the tempo of Tap
// Tempo from the median space between taps, in runs that a pause restarts.

#include "audio/BeatGrid.h"

#include <QTest>

using namespace seq::audio;

Q_DECLARE_METATYPE(seq::audio::BeatGrid)

class TestBeatGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beatsRunBothWaysFromTheFirst();
    void nearestBeat_data();
    void nearestBeat();
    void tempoOfTaps_data();
    void tempoOfTaps();
    void aPauseStartsAnotherRun();
};

void TestBeatGrid::beatsRunBothWaysFromTheFirst()
{
    const BeatGrid grid{100, 250}; // 600 ms a beat
    using Beat = BeatGrid::Beat;
    QCOMPARE(grid.beatsBetween(-1000, 2700), (QList<Beat>{{-950, false},
                                                          {-350, false},
                                                          {250, true},
                                                          {850, false},
                                                          {1450, false},
                                                          {2050, false},
                                                          {2650, true}}));
    // A fraction of a millisecond a beat does not add up.
    const BeatGrid odd{140, 0}; // 428.571... ms
    const QList<Beat> beats = odd.beatsBetween(59000, 61000);
    QVERIFY(beats.contains(Beat{60000, true})); // beat 140, the first of bar 36
    // None without a tempo, none where there would be too many to draw.
    QVERIFY(BeatGrid{}.beatsBetween(0, 10000).isEmpty());
    QVERIFY(grid.beatsBetween(0, 600000, 100).isEmpty());
    QCOMPARE(grid.beatsBetween(0, 60000, 100).size(), 100);
}

void TestBeatGrid::nearestBeat_data()
{
    QTest::addColumn<BeatGrid>("grid");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("within");
    QTest::addColumn<qint64>("expected"); // -1: none
    const BeatGrid grid{120, 40};         // beats at 40, 540, 1040 ...
    QTest::newRow("on a beat") << grid << qint64(1040) << qint64(10) << qint64(1040);
    QTest::newRow("just after") << grid << qint64(1048) << qint64(10) << qint64(1040);
    QTest::newRow("just before") << grid << qint64(532) << qint64(10) << qint64(540);
    QTest::newRow("beyond reach") << grid << qint64(800) << qint64(10) << qint64(-1);
    QTest::newRow("before the first") << grid << qint64(-455) << qint64(10) << qint64(-460);
    QTest::newRow("half way: the earlier") << grid << qint64(290) << qint64(250) << qint64(40);
    QTest::newRow("no grid") << BeatGrid{} << qint64(0) << qint64(1000) << qint64(-1);
}

void TestBeatGrid::nearestBeat()
{
    QFETCH(BeatGrid, grid);
    QFETCH(qint64, ms);
    QFETCH(qint64, within);
    QFETCH(qint64, expected);
    QCOMPARE(grid.nearest(ms, within).value_or(-1), expected);
}

void TestBeatGrid::tempoOfTaps_data()
{
    QTest::addColumn<QList<double>>("taps");
    QTest::addColumn<double>("bpm");
    QTest::newRow("three taps: none yet") << QList<double>{0, 500, 1000} << 0.0;
    QTest::newRow("four even taps") << QList<double>{0, 500, 1000, 1500} << 120.0;
    QTest::newRow("one late tap moves it little")
        << QList<double>{0, 500, 1090, 1500, 2000} << 120.0;
    QTest::newRow("an even count of spaces: between the middle two")
        << QList<double>{0, 590, 1190, 1795, 2405} << 99.6;
    QTest::newRow("to a tenth") << QList<double>{0, 428.6, 857.1, 1285.7} << 140.0;
    QTest::newRow("taps on one moment") << QList<double>{7, 7, 7, 7} << 0.0;
}

void TestBeatGrid::tempoOfTaps()
{
    QFETCH(QList<double>, taps);
    QFETCH(double, bpm);
    QCOMPARE(seq::audio::tempoOfTaps(taps), bpm);
}

void TestBeatGrid::aPauseStartsAnotherRun()
{
    TapRun taps;
    QVERIFY(!taps.tap(0));
    QVERIFY(!taps.tap(500));
    QVERIFY(!taps.tap(1000));
    QCOMPARE(taps.tap(1500).value_or(0), 120.0);
    const int run = taps.run();
    QCOMPARE(taps.tap(2100).value_or(0), 120.0); // the median holds
    QCOMPARE(taps.run(), run);
    // A pause longer than two seconds: a new run, which needs its four taps.
    QVERIFY(!taps.tap(2100 + TapRun::kLongestGapMs + 1));
    QCOMPARE(taps.run(), run + 1);
    QCOMPARE(taps.taps().size(), 1);
    // So does a tap before the last (the play went back).
    taps.tap(5000);
    taps.tap(900);
    QCOMPARE(taps.run(), run + 2);
}

QTEST_GUILESS_MAIN(TestBeatGrid)
#include "tst_beatgrid.moc"
