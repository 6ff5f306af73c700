// The markers: kept sorted without duplicates through adds, removes and
// moves, the snap that prefers a near marker to the 20-ms grid, and adding
// many at once none nearer than a distance to another.

#include "audio/AudioMarkers.h"

#include <QTest>

using namespace seq::audio;

// The markers are plain values in milliseconds, so every test builds its own set and needs neither
// files nor an event loop. The comment at the head of each row table names the markers that its
// test function creates; the two have to change together.
class TestAudioMarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsKeepThemSorted();
    void shiftedTheyKeepThoseBeforeTheStart();
    void addingApartDoublesNone_data();
    void addingApartDoublesNone();
    void snapping_data();
    void snapping();
    void stepEdgesSnapToMarkers_data();
    void stepEdgesSnapToMarkers();
};

// One set goes through all the edits, so each expected list builds on the one before.
void TestAudioMarkers::editsKeepThemSorted()
{
    // The constructor takes times in any order, drops the one before the start and keeps 300 once.
    AudioMarkers markers({900, -5, 300, 300, 0});
    QCOMPARE(markers.times(), (QList<qint64>{0, 300, 900}));
    QVERIFY(markers.add(500));
    QVERIFY(!markers.add(500));
    // A time before the start is refused when added, whereas a move to one, further down, stops at
    // 0.
    QVERIFY(!markers.add(-1));
    QCOMPARE(markers.times(), (QList<qint64>{0, 300, 500, 900}));
    // Markers are named by their time, not by an index: this moves the one at 0 ms to 1000 and
    // sorts it in last.
    QVERIFY(markers.move(0, 1000));
    QCOMPARE(markers.times(), (QList<qint64>{300, 500, 900, 1000}));
    QVERIFY(markers.move(300, 900)); // onto another: they become one
    QCOMPARE(markers.times(), (QList<qint64>{500, 900, 1000}));
    QVERIFY(markers.move(500, -40)); // not before the start
    QCOMPARE(markers.times(), (QList<qint64>{0, 900, 1000}));
    QVERIFY(!markers.move(123, 456));
    // Only the exact time removes a marker; 1 ms beside it is not enough.
    QVERIFY(!markers.remove(901));
    QVERIFY(markers.remove(900));
    QCOMPARE(markers.times(), (QList<qint64>{0, 1000}));
}

void TestAudioMarkers::shiftedTheyKeepThoseBeforeTheStart()
{
    const AudioMarkers markers({100, 500, 900});
    const AudioMarkers earlier = markers.shifted(-300);
    // Unlike the constructor, a shift keeps times before the start: 100 - 300 stays as -200.
    // Dropping it would make the shift impossible to undo.
    QCOMPARE(earlier.times(), (QList<qint64>{-200, 200, 600}));
    // Moved back, all are there again.
    QCOMPARE(earlier.shifted(300), markers);
}

void TestAudioMarkers::addingApartDoublesNone_data()
{
    QTest::addColumn<QList<qint64>>("adding");
    QTest::addColumn<QList<qint64>>("added");
    // Markers at 100 and 500; nothing within 10 ms of one is added.
    QTest::newRow("far from all") << QList<qint64>{300, 700} << QList<qint64>{300, 700};
    // The distance itself still counts as near: 90 and 110 are exactly 10 ms from 100.
    QTest::newRow("within 10 ms, either side") << QList<qint64>{90, 110, 495} << QList<qint64>{};
    QTest::newRow("just beyond") << QList<qint64>{89, 111} << QList<qint64>{89, 111};
    // 306 is left out, being 6 ms from 300. 311 is only 5 ms from 306 but 11 from 300, and only
    // times that were accepted count.
    QTest::newRow("near each other: the first")
        << QList<qint64>{300, 306, 311} << QList<qint64>{300, 311};
    QTest::newRow("before the start") << QList<qint64>{-20, 0} << QList<qint64>{0};
}

void TestAudioMarkers::addingApartDoublesNone()
{
    QFETCH(QList<qint64>, adding);
    QFETCH(QList<qint64>, added);
    AudioMarkers markers({100, 500});
    // Asking first changes nothing: addApart then still adds the same times and returns how many.
    QCOMPARE(markers.apartFrom(adding, 10), added);
    QCOMPARE(markers.addApart(adding, 10), int(added.size()));
    QList<qint64> all = added;
    all << 100 << 500;
    // Building a set from the joined list sorts it, so the order of the rows does not matter.
    QCOMPARE(markers, AudioMarkers(all));
}

void TestAudioMarkers::snapping_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("within");
    QTest::addColumn<qint64>("snapped");
    // Markers at 105, 333 and 340.
    QTest::newRow("onto a marker") << qint64(112) << qint64(10) << qint64(105);
    QTest::newRow("just within") << qint64(95) << qint64(10) << qint64(105);
    // 94 is 11 ms from 105, so the grid decides: (94 + 10) / 20 * 20 is 100.
    QTest::newRow("just beyond: the grid") << qint64(94) << qint64(10) << qint64(100);
    QTest::newRow("the nearer of two") << qint64(338) << qint64(10) << qint64(340);
    QTest::newRow("as near: the earlier") << qint64(336) << qint64(10) << qint64(333);
    QTest::newRow("grid, rounding up") << qint64(250) << qint64(10) << qint64(260);
    QTest::newRow("grid, rounding down") << qint64(249) << qint64(10) << qint64(240);
    QTest::newRow("no distance: the grid") << qint64(112) << qint64(0) << qint64(120);
    QTest::newRow("before the start") << qint64(-7) << qint64(5) << qint64(0);
}

void TestAudioMarkers::snapping()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, within);
    QFETCH(qint64, snapped);
    const AudioMarkers markers({105, 333, 340});
    QCOMPARE(markers.snapped(ms, within), snapped);
    // Without markers only the grid is left. Adding 10 before the integer division rounds to the
    // nearest 20, with halves going up: 250 gives 260. Times before the start are first raised to
    // 0.
    QCOMPARE(AudioMarkers().snapped(ms, within), (std::max<qint64>(0, ms) + 10) / 20 * 20);
}

void TestAudioMarkers::stepEdgesSnapToMarkers_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<double>("duration");
    QTest::addColumn<qint64>("within");
    // A length counted from the step's start, not a time on the track.
    QTest::addColumn<qint64>("snapped"); // -1: no marker near, the 20-ms snap applies
    // Markers at 105, 333 and 1010.
    QTest::newRow("edge onto a marker") << qint64(300) << 37.4 << qint64(8) << qint64(33);
    // The edge at 1004 is 6 ms from the marker at 1010, so the length is 1010 - 990 = 20, though
    // neither end is on the 20-ms grid.
    QTest::newRow("start off the grid") << qint64(990) << 14.0 << qint64(8) << qint64(20);
    QTest::newRow("too far") << qint64(300) << 60.0 << qint64(8) << qint64(-1);
    // The edge at 108 is near 105, but ending there would give a length of 0.
    QTest::newRow("marker at the start: not a length")
        << qint64(105) << 3.0 << qint64(8) << qint64(-1);
    // The edge at 111 is 6 ms from 105, which would make the length -5.
    QTest::newRow("marker before the start") << qint64(110) << 1.0 << qint64(8) << qint64(-1);
}

void TestAudioMarkers::stepEdgesSnapToMarkers()
{
    QFETCH(qint64, start);
    QFETCH(double, duration);
    QFETCH(qint64, within);
    QFETCH(qint64, snapped);
    const AudioMarkers markers({105, 333, 1010});
    const std::optional<qint64> result = markers.durationToMarker(start, duration, within);
    // -1 can stand for no result because a length found is greater than 0.
    QCOMPARE(result.value_or(-1), snapped);
}

QTEST_GUILESS_MAIN(TestAudioMarkers)
#include "tst_audiomarkers.moc"
