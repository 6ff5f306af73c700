// Where a dragged step edge lands: onto the nearest target of any source
// within reach (markers, beats), then onto the board's 20-ms grid by its time
// from the start, so that no edge is more than 10 ms from where it was aimed.

#include "timeline/EdgeSnap.h"

#include <QList>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace seq;

namespace {

// Targets at fixed times, as a marker list or a beat grid gives them.
class FixedTargets : public EdgeTargets {
public:
    explicit FixedTargets(QList<qint64> times)
        : times_(std::move(times))
    {
    }
    std::optional<qint64> nearestTarget(qint64 ms, qint64 withinMs) const override
    {
        std::optional<qint64> best;
        for (const qint64 t : times_)
            if (std::llabs(t - ms) <= withinMs &&
                (!best || std::llabs(t - ms) < std::llabs(*best - ms)))
                best = t;
        return best;
    }

private:
    QList<qint64> times_;
};

} // namespace

class TestEdgeSnap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edges_data()
    {
        QTest::addColumn<QList<qint64>>("markers");
        QTest::addColumn<QList<qint64>>("beats");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<double>("aimed");
        QTest::addColumn<double>("within");
        QTest::addColumn<int>("duration");
        const QList<qint64> none;
        QTest::newRow("no target: the nearest grid point")
            << none << none << qint64(500) << 1234.0 << 10.0 << 740;
        QTest::newRow("a marker 4 ms past a grid point")
            << QList<qint64>{1504} << none << qint64(1000) << 1500.0 << 10.0 << 500;
        QTest::newRow("a marker 1 ms before one")
            << QList<qint64>{1999} << none << qint64(1504) << 2005.0 << 10.0 << 496;
        QTest::newRow("the marker, not the aim, picks the grid point")
            << QList<qint64>{1511} << none << qint64(1000) << 1502.0 << 10.0 << 520;
        QTest::newRow("a marker beyond reach")
            << QList<qint64>{1530} << none << qint64(1000) << 1500.0 << 10.0 << 500;
        QTest::newRow("a beat nearer than the marker")
            << QList<qint64>{1497} << QList<qint64>{1511} << qint64(1000) << 1505.0 << 10.0 << 520;
        QTest::newRow("a tie goes to the marker")
            << QList<qint64>{1488} << QList<qint64>{1512} << qint64(1000) << 1500.0 << 15.0 << 480;
        QTest::newRow("a step off the grid still ends on it")
            << none << none << qint64(505) << 1012.0 << 10.0 << 515;
        QTest::newRow("never before the start")
            << none << none << qint64(505) << 400.0 << 10.0 << 0;
        QTest::newRow("a target at the start is none")
            << QList<qint64>{500} << none << qint64(500) << 503.0 << 10.0 << 0;
        QTest::newRow("at most the last grid point within 32767 ms")
            << none << none << qint64(505) << 40000.0 << 10.0 << 32755;
        QTest::newRow("a target too far is none")
            << QList<qint64>{500 + 32770} << none << qint64(500) << 33268.0 << 10.0 << 32760;
    }
    void edges()
    {
        QFETCH(QList<qint64>, markers);
        QFETCH(QList<qint64>, beats);
        QFETCH(qint64, start);
        QFETCH(double, aimed);
        QFETCH(double, within);
        QFETCH(int, duration);
        const FixedTargets markerTargets(markers);
        const FixedTargets beatTargets(beats);
        const int got = snappedEdgeDuration({start, aimed, within}, {&markerTargets, &beatTargets});
        QCOMPARE(got, duration);
        if (got > 0)
            QCOMPARE((start + got) % 20, qint64(0));
    }

    // Every edge aimed anywhere lands on the grid within 10 ms of its
    // target (or of the aim when no target is in reach).
    void neverMoreThan10MsFromTheTarget()
    {
        for (qint64 marker = 1001; marker < 1100; ++marker) {
            const FixedTargets markers({marker});
            const int got = snappedEdgeDuration({1000, double(marker) + 3, 10}, {&markers});
            QVERIFY(std::llabs(1000 + got - marker) <= 10);
            QCOMPARE((1000 + got) % 20, qint64(0));
        }
    }
};

QTEST_GUILESS_MAIN(TestEdgeSnap)
#include "tst_edgesnap.moc"
