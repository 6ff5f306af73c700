/*
 * Runs real timers in a Qt event loop and judges them by the gaps between recorded due times. In
 * the schedule tests a handler on tick appends lastDueNs() to a list, may change the interval, and
 * switches the timer off after the wanted number of ticks. Meanwhile the test body waits for that
 * exact count, up to five seconds, then compares neighbouring entries in nanoseconds. The handler
 * has to stop the timer itself, as a further tick could push the list past the awaited count.
 */
#include "emulation/HiTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace seq;

// The schedule is checked on the timer's own record of when each tick was
// due, which does not depend on how busy the machine is.
class TestHiTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsDisabledWithTwentyMilliseconds()
    {
        HiTimer timer;
        QVERIFY(!timer.enabled());
        QCOMPARE(timer.interval(), 20);
        QSignalSpy ticks(&timer, &HiTimer::tick);
        QTest::qWait(60);
        QCOMPARE(ticks.count(), 0);
    }

    void handlerTimeDoesNotAccumulate()
    {
        HiTimer timer;
        QList<qint64> due;
        connect(&timer, &HiTimer::tick, this, [&] {
            due << timer.lastDueNs();
            QThread::msleep(4); // a slow handler
            // Setting the interval anew in every tick must not restart the count: the gap stays 30
            // ms, not 34 ms with the handler's 4 ms added.
            timer.setInterval(30);
            if (due.size() == 6)
                timer.setEnabled(false);
        });
        timer.setInterval(30);
        timer.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 6, 5000);
        for (int i = 1; i < due.size(); ++i)
            QCOMPARE(due[i] - due[i - 1], qint64(30) * 1000000);
        QVERIFY(!timer.enabled());
    }

    void intervalSetInTheTickAppliesFromItsDueTime()
    {
        HiTimer timer;
        QList<qint64> due;
        // The first tick sets 30, so the second is due 30 ms after it; then come gaps of 10, 50
        // and 20 ms, and the fifth tick stops the timer.
        const QList<int> steps = {30, 10, 50, 20};
        connect(&timer, &HiTimer::tick, this, [&] {
            due << timer.lastDueNs();
            if (due.size() <= steps.size())
                timer.setInterval(steps[due.size() - 1]);
            else
                timer.setEnabled(false);
        });
        timer.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 5, 5000);
        for (int i = 1; i < due.size(); ++i)
            QCOMPARE(due[i] - due[i - 1], qint64(steps[i - 1]) * 1000000);
    }

    void nonPositiveIntervalsHoldTwentyMilliseconds_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("0") << 0;
        QTest::newRow("-500") << -500;
    }
    void nonPositiveIntervalsHoldTwentyMilliseconds()
    {
        QFETCH(int, interval);
        HiTimer timer;
        timer.setInterval(interval);
        QList<qint64> due;
        connect(&timer, &HiTimer::tick, this, [&] {
            due << timer.lastDueNs();
            if (due.size() == 3)
                timer.setEnabled(false);
        });
        timer.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 3, 5000);
        QCOMPARE(due[2] - due[1], qint64(20) * 1000000);
        // The getter still returns the value as set, 0 or -500; only the schedule falls back to 20
        // ms.
        QCOMPARE(timer.interval(), interval);
    }

    void disablingInsideTheTickStopsIt()
    {
        HiTimer timer;
        QSignalSpy ticks(&timer, &HiTimer::tick);
        connect(&timer, &HiTimer::tick, this, [&] { timer.setEnabled(false); });
        timer.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 5000);
        // Four default intervals, long enough for a timer still running to show another tick.
        QTest::qWait(80);
        QCOMPARE(ticks.count(), 1);
    }

    void aBlockedLoopCausesNoBurst()
    {
        HiTimer timer;
        QList<qint64> due;
        connect(&timer, &HiTimer::tick, this, [&] {
            due << timer.lastDueNs();
            if (due.size() == 1)
                QThread::msleep(300); // far longer than a short stall
            if (due.size() == 3)
                timer.setEnabled(false);
        });
        timer.setInterval(10);
        timer.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 3, 5000);
        // The 300 ms stall spans thirty periods of 10 ms. They are dropped, not caught up: the
        // second tick is due after the stall and the third a normal 10 ms later.
        QCOMPARE(due[2] - due[1], qint64(10) * 1000000);
        QVERIFY(due[1] - due[0] >= qint64(300) * 1000000);
    }
};

QTEST_MAIN(TestHiTimer)
#include "tst_hitimer.moc"
