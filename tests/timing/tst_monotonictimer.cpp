// The single-shot timer on the monotonic clock: it never fires before its
// moment, a moment already past fires at once, and stop and a new start
// replace what was armed.

#include "timing/MonotonicTimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace seq;

namespace {
constexpr qint64 kMs = 1'000'000;
}

class TestMonotonicTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firesOnceAndNotBeforeItsMoment_data()
    {
        QTest::addColumn<qint64>("aheadNs");
        QTest::newRow("a fraction of a millisecond") << qint64(300'000);
        QTest::newRow("a few milliseconds and a fraction") << qint64(3 * kMs + 400'000);
        QTest::newRow("already past") << qint64(-5 * kMs);
    }
    void firesOnceAndNotBeforeItsMoment()
    {
        QFETCH(qint64, aheadNs);
        MonotonicTimer timer;
        QList<qint64> fired;
        connect(&timer, &MonotonicTimer::timeout, this, [&] { fired << MonotonicTimer::nowNs(); });
        const qint64 due = MonotonicTimer::nowNs() + aheadNs;
        timer.start(due);
        QVERIFY(timer.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 1, 5000);
        QVERIFY(fired[0] >= due);
        QVERIFY(!timer.isActive());
        QTest::qWait(20);
        QCOMPARE(fired.size(), 1);
    }

    void stopAndRestartReplaceTheMoment()
    {
        MonotonicTimer timer;
        QSignalSpy fired(&timer, &MonotonicTimer::timeout);
        timer.start(MonotonicTimer::nowNs() + 2 * kMs);
        timer.stop();
        QVERIFY(!timer.isActive());
        QTest::qWait(30);
        QCOMPARE(fired.count(), 0);

        // A later start replaces an earlier moment: only the later one fires.
        const qint64 later = MonotonicTimer::nowNs() + 25 * kMs;
        timer.start(MonotonicTimer::nowNs() + 1 * kMs);
        timer.start(later);
        qint64 at = 0;
        connect(&timer, &MonotonicTimer::timeout, this, [&] { at = MonotonicTimer::nowNs(); });
        QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 5000);
        QVERIFY(at >= later);
    }
};

QTEST_GUILESS_MAIN(TestMonotonicTimer)
#include "tst_monotonictimer.moc"
