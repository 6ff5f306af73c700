// How the virtual board's dials follow a commanded position: at a servo's
// speed (60 degrees in 0.15 s), straight to the target and no further.

#include "board-sim/window/ServoMotion.h"

#include <QTest>

using namespace seq::sim;

// Checks that a servo turns at a fixed speed towards its target and stops exactly there. The
// table-driven tests pin the position-to-angle formula and single advances; the later ones chain
// several calls on one servo. Each case sets a target, lets time pass through advance() and reads
// back position, angle and moving state. No clock is involved: the seconds passed in are the only
// time the servo knows.
class TestServoMotion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The angle is (position - 128) / 2, so 127.25 gives -0.75 / 2 = -0.375. The range is lopsided
    // because 128 units lie below the centre and only 127 above it.
    void anglesOfPositions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("angle");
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
        // 0.318 s * 800 units/s = 254.4, just short of 255. One millisecond more gives 255.2,
        // which is held at the target.
        QTest::newRow("a full swing is not over at 0.318 s") << 0 << 255 << 0.318 << 254.4 << true;
        QTest::newRow("a full swing is over at 0.319 s") << 0 << 255 << 0.319 << 255.0 << false;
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
        // Setting a target alone makes the servo count as moving, before any time has passed.
        QCOMPARE(servo.isMoving(), from != to);
        QCOMPARE(servo.advance(seconds), moving);
        // Products such as 0.318 * 800 are not exact in binary, hence the small tolerance.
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
        // Each frame moves 8 units, so ten frames lead from 128 down to 48.
        for (int i = 0; i < 10; ++i)
            QVERIFY(servo.advance(0.01));
        QVERIFY(qAbs(servo.position() - 48.0) < 1e-9);
        QCOMPARE(servo.angle(), angleOfPosition(servo.position()));
        // Steps of 12.8 units cover the remaining 48 in four calls. The fourth is cut short at the
        // target and returns false, which ends the loop.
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
        servo.setTarget(128);
        QCOMPARE(servo.position(), 208.0);
        QVERIFY(servo.advance(0.05));
        QCOMPARE(servo.position(), 168.0);
        QVERIFY(!servo.advance(0.05));
        QCOMPARE(servo.position(), 128.0);
    }

    void jumpPlacesTheHornAtOnce()
    {
        ServoMotion servo(128);
        servo.setTarget(10);
        // The jump replaces the target as well as the position; otherwise the servo would turn
        // back towards 10.
        servo.jumpTo(200);
        QCOMPARE(servo.position(), 200.0);
        QCOMPARE(servo.target(), 200);
        QVERIFY(!servo.isMoving());
    }
};

QTEST_APPLESS_MAIN(TestServoMotion)
#include "tst_servomotion.moc"
