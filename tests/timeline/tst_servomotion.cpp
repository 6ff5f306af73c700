// How a servo's horn follows a commanded position (the virtual board's dials
// and the timeline's prediction): at a servo's speed (60 degrees in 0.15 s
// unless set otherwise), straight to the target and no further.

#include "timeline/ServoMotion.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace seq;

// Positions run from 0 to 255, two units to a degree, so a speed of S seconds per 60 degrees moves
// the horn 120 / S units a second. The expected values follow from that figure and from stopping
// at the target.
class TestServoMotion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anglesOfPositions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("angle");
        // The angle is (position - 128) / 2, so 127.25 gives -0.375. The ends differ, -64 against
        // 63.5, since there are 128 positions below the centre and 127 above it.
        QTest::newRow("centre straight up") << 128.0 << 0.0;
        QTest::newRow("one unit is half a degree") << 129.0 << 0.5;
        QTest::newRow("lowest") << 0.0 << -64.0;
        QTest::newRow("highest") << 255.0 << 63.5;
        QTest::newRow("between units") << 127.25 << -0.375;
    }

    void anglesOfPositions()
    {
        QFETCH(double, position);
        QFETCH(double, angle);
        QCOMPARE(angleOfPosition(position), angle);
    }

    void turnsAtServoSpeed_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("moving");
        // 60 degrees in 0.15 s are 120 units in 0.15 s, 800 units a second.
        QTest::newRow("60 degrees take 0.15 s") << 128 << 248 << 0.15 << 248.0 << false;
        QTest::newRow("half way after half the time") << 128 << 248 << 0.075 << 188.0 << true;
        QTest::newRow("downwards") << 255 << 0 << 0.1 << 175.0 << true;
        QTest::newRow("stops at the target") << 100 << 110 << 1.0 << 110.0 << false;
        // The full swing of 255 units takes 255 / 800 = 0.31875 s, so these two rows sit on either
        // side of the arrival: 0.318 s gives 254.4 and still moving, 0.319 s would give 255.2 and
        // is cut to 255.
        QTest::newRow("a full swing is not over at 0.318 s") << 0 << 255 << 0.318 << 254.4 << true;
        QTest::newRow("a full swing is over at 0.319 s") << 0 << 255 << 0.319 << 255.0 << false;
        // Without time the horn stays put, yet advance returns true, because its result tells
        // whether the target is still ahead, not whether anything moved.
        QTest::newRow("no time, no motion") << 128 << 200 << 0.0 << 128.0 << true;
        QTest::newRow("time does not run back") << 128 << 200 << -1.0 << 128.0 << true;
        QTest::newRow("already there") << 77 << 77 << 0.5 << 77.0 << false;
    }

    void turnsAtServoSpeed()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, seconds);
        QFETCH(double, position);
        QFETCH(bool, moving);

        ServoMotion servo(from);
        servo.setTarget(to);
        QCOMPARE(servo.isMoving(), from != to);
        QCOMPARE(servo.advance(seconds), moving);
        QVERIFY2(qAbs(servo.position() - position) < 1e-9,
                 qPrintable(QString::number(servo.position())));
        QCOMPARE(servo.isMoving(), moving);
        QCOMPARE(servo.target(), to);
        QCOMPARE(servo.targetAngle(), angleOfPosition(to));
    }

    // Many small frames add up to the same motion as one long one.
    void framesAddUp()
    {
        ServoMotion servo(128);
        servo.setTarget(0);
        for (int i = 0; i < 10; ++i)
            QVERIFY(servo.advance(0.01));
        QVERIFY(qAbs(servo.position() - 48.0) < 1e-9);
        QCOMPARE(servo.angle(), angleOfPosition(servo.position()));
        // The remaining 48 units go in frames of 12.8: three leave 9.6, and the fourth would pass
        // 0 but stops there, so the loop ends and the position is exactly 0.
        while (servo.advance(0.016)) {
        }
        QCOMPARE(servo.position(), 0.0);
    }

    // A new command turns the servo back from wherever it has got to.
    void aNewTargetTurnsFromWhereItIs()
    {
        ServoMotion servo(128);
        servo.setTarget(255);
        servo.advance(0.1); // 80 units on
        QCOMPARE(servo.position(), 208.0);
        // Only the target changes here; the horn keeps 208 and then comes back 40 units in 0.05 s,
        // reaching 128 at the end of the second call, where advance returns false.
        servo.setTarget(128);
        QCOMPARE(servo.position(), 208.0);
        QVERIFY(servo.advance(0.05));
        QCOMPARE(servo.position(), 168.0);
        QVERIFY(!servo.advance(0.05));
        QCOMPARE(servo.position(), 128.0);
    }

    void speeds_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("unitsPerSecond");
        // unitsPerSecond is 120 / seconds. Times outside 0.05 to 1.0 are clamped to the nearer end
        // and NaN becomes the default, so the divisor stays above zero whatever is asked.
        QTest::newRow("default") << ServoSpeed::kDefault << 0.15 << 800.0;
        QTest::newRow("slow") << 0.3 << 0.3 << 400.0;
        QTest::newRow("fastest") << 0.05 << 0.05 << 2400.0;
        QTest::newRow("slowest") << 1.0 << 1.0 << 120.0;
        QTest::newRow("too fast is the fastest") << 0.01 << 0.05 << 2400.0;
        QTest::newRow("too slow is the slowest") << 3.0 << 1.0 << 120.0;
        QTest::newRow("kept to the microsecond") << 0.1234564 << 0.123456 << 120.0 / 0.123456;
        QTest::newRow("not a number is the default")
            << std::numeric_limits<double>::quiet_NaN() << 0.15 << 800.0;
    }

    void speeds()
    {
        QFETCH(double, asked);
        QFETCH(double, seconds);
        QFETCH(double, unitsPerSecond);
        const ServoSpeed speed(asked);
        QCOMPARE(speed.secondsPer60Degrees(), seconds);
        QCOMPARE(speed.unitsPerSecond(), unitsPerSecond);
        // One unit holds as many ticks as the speed has microseconds, 150000 at 0.15 s, which is
        // why the time is kept to whole microseconds. At 120 / S units a second that makes 120000
        // ticks a millisecond at any speed, so whole milliseconds can be counted in integers
        // without rounding.
        QCOMPARE(speed.ticksPerUnit(), std::llround(seconds * 1e6));
    }

    // 60 degrees take the speed's seconds, whatever the speed.
    void turnsAtTheSpeedSet_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("position");
        QTest::newRow("0.3 s: 60 degrees in 0.3 s") << 0.3 << 0.3 << 248.0;
        QTest::newRow("0.3 s: half way in 0.15 s") << 0.3 << 0.15 << 188.0;
        QTest::newRow("0.05 s: 60 degrees in 0.05 s") << 0.05 << 0.05 << 248.0;
        QTest::newRow("1 s: 6 degrees in 0.1 s") << 1.0 << 0.1 << 140.0;
    }

    void turnsAtTheSpeedSet()
    {
        QFETCH(double, speed);
        QFETCH(double, seconds);
        QFETCH(double, position);
        ServoMotion servo(128, ServoSpeed(speed));
        servo.setTarget(248);
        servo.advance(seconds);
        QCOMPARE(servo.position(), position);
    }

    // Times to the target are exact: rounded up only when there is a remainder.
    void timeToTarget_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("ms");
        QTest::addColumn<qint64>("wholeMs");
        // The time is units * speed * 1000 / 120 ms, here 127 * 1.25 = 158.75, and wholeMs is that
        // time rounded up.
        QTest::newRow("127 units: 158.75 ms need 159")
            << 0.15 << 128 << 255 << 158.75 << qint64(159);
        QTest::newRow("120 units: exactly 150 ms") << 0.15 << 128 << 248 << 150.0 << qint64(150);
        QTest::newRow("downwards the same") << 0.15 << 248 << 128 << 150.0 << qint64(150);
        QTest::newRow("one unit: 1.25 ms need 2") << 0.15 << 128 << 129 << 1.25 << qint64(2);
        QTest::newRow("there already") << 0.15 << 77 << 77 << 0.0 << qint64(0);
        // 0.07 s: 7/12 ms a unit; 12 units are exactly 7 ms.
        QTest::newRow("0.07 s, 12 units: exactly 7 ms") << 0.07 << 100 << 112 << 7.0 << qint64(7);
        // 13 * 7 / 12 = 7.58 ms, rounded up to 8. The row with 12 units is the sharper one: a
        // floating-point result a hair over 7 would be rounded up to 8 as well.
        QTest::newRow("0.07 s, 13 units need 8 ms") << 0.07 << 100 << 113 << 91.0 / 12 << qint64(8);
        QTest::newRow("full swing at 1 s") << 1.0 << 0 << 255 << 2125.0 << qint64(2125);
    }

    void timeToTarget()
    {
        QFETCH(double, speed);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, ms);
        QFETCH(qint64, wholeMs);
        ServoMotion servo(from, ServoSpeed(speed));
        servo.setTarget(to);
        QCOMPARE(servo.msToTarget(), ms);
        QCOMPARE(servo.wholeMsToTarget(), wholeMs);
        QVERIFY(servo.arrivesWithin(wholeMs));
        // wholeMs must be the shortest wait that arrives, so one millisecond less must fall short.
        // A horn already there has no shorter wait to try.
        QVERIFY(wholeMs == 0 || !servo.arrivesWithin(wholeMs - 1));
        // Whole milliseconds one by one land where one long wait lands.
        ServoMotion stepped = servo;
        for (qint64 i = 1; i < wholeMs; ++i)
            QVERIFY(stepped.advanceMs(1));
        if (wholeMs > 0)
            QVERIFY(!stepped.advanceMs(1));
        // Integer ticks are compared, not positions, so that a rounding error too small for
        // QCOMPARE on doubles would still show.
        QCOMPARE(stepped.ticks(), qint64(to) * servo.speed().ticksPerUnit());
    }

    // Part of the way, the remaining time is exact from where the horn stands.
    void timeLeftFromBetweenUnits()
    {
        ServoMotion servo(128); // 1.25 ms a unit
        servo.setTarget(255);
        QVERIFY(servo.advanceMs(100)); // 80 units on
        // 47 units are left at 1.25 ms each, 58.75 ms; one millisecond later it is 46.2 units and
        // 57.75 ms, so the fraction of a unit must be kept.
        QCOMPARE(servo.position(), 208.0);
        QCOMPARE(servo.msToTarget(), 58.75);
        QCOMPARE(servo.wholeMsToTarget(), qint64(59));
        QVERIFY(servo.advanceMs(1)); // 0.8 units on, between units
        QCOMPARE(servo.position(), 208.8);
        QCOMPARE(servo.msToTarget(), 57.75);
        QVERIFY(!servo.arrivesWithin(57));
        QVERIFY(servo.arrivesWithin(58));
        QVERIFY(!servo.advanceMs(58));
        QCOMPARE(servo.position(), 255.0);
    }

    // A new speed keeps the horn where it is and changes the time left.
    void speedChangeKeepsThePlace()
    {
        ServoMotion servo(128);
        servo.setTarget(248);
        servo.advanceMs(75); // half way: 188
        servo.setSpeed(ServoSpeed(0.3));
        QCOMPARE(servo.position(), 188.0);
        // 60 units are left, and at 0.3 s a unit takes 2.5 ms, so 150 ms instead of the 75 ms at
        // the old speed.
        QCOMPARE(servo.msToTarget(), 150.0);
        QCOMPARE(servo.target(), 248);
        servo.advanceMs(1); // 0.4 units a ms at 0.3 s
        QCOMPARE(servo.position(), 188.4);
        // Ticks per unit change from 300000 to 70000, so the stored place has to be rescaled.
        // 188.4 units are 13188000 ticks at the new scale, a whole number, and nothing is lost.
        servo.setSpeed(ServoSpeed(0.07));
        QCOMPARE(servo.position(), 188.4);
        servo.advanceMs(1); // 12/7 units a ms at 0.07 s
        QVERIFY(qAbs(servo.position() - (188.4 + 12.0 / 7)) < 1e-9);
        servo.setSpeed(ServoSpeed(0.05)); // no longer a whole number of ticks
        // At 0.05 s a tick is 1/50000 unit, so rounding to the nearest tick moves the horn by up
        // to 0.00001 unit, which is the wider tolerance used here.
        QVERIFY(qAbs(servo.position() - (188.4 + 12.0 / 7)) < 1e-5);
    }

    void longWaitsEndOnTheTarget()
    {
        ServoMotion servo(0);
        servo.setTarget(255);
        // This wait and the largest qint64 in milliseconds below are too long to convert to ticks:
        // at 120000 ticks a millisecond both exceed 64 bits. They must still end on the target.
        QVERIFY(!servo.advance(1e300));
        QCOMPARE(servo.position(), 255.0);
        servo.setTarget(0);
        QVERIFY(!servo.advanceMs(std::numeric_limits<qint64>::max()));
        QCOMPARE(servo.position(), 0.0);
        servo.setTarget(100);
        // NaN counts as no time: the horn stays at 0 and, with the target at 100, is still
        // reported as moving.
        QVERIFY(servo.advance(std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(servo.position(), 0.0);
    }

    void jumpPlacesTheHornAtOnce()
    {
        ServoMotion servo(128);
        servo.setTarget(10);
        // jumpTo replaces the target 10 as well as the position; otherwise the horn would set off
        // from 200 back to 10.
        servo.jumpTo(200);
        QCOMPARE(servo.position(), 200.0);
        QCOMPARE(servo.target(), 200);
        QVERIFY(!servo.isMoving());
    }
};

QTEST_APPLESS_MAIN(TestServoMotion)
#include "tst_servomotion.moc"
