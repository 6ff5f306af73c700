// The gamepad's axes to channel positions: the mapping's arithmetic, its
// place in the settings, and a gamepad that comes, moves and goes, played by
// SDL's virtual joystick (no device, no window).

#include "gamepad/GamepadInput.h"
#include "support/VirtualGamepad.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;

namespace {

constexpr int kWaitMs = 5000;

} // namespace

class TestGamepadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positionOfAnAxis_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("deadZone");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("position");

        QTest::newRow("stick at rest") << 1 << 255 << 8 << false << false << 0 << 128;
        QTest::newRow("stick right out") << 1 << 255 << 8 << false << false << 32767 << 255;
        QTest::newRow("stick left out") << 1 << 255 << 8 << false << false << -32768 << 1;
        QTest::newRow("stick inside the dead zone")
            << 1 << 255 << 8 << false << false << 2500 << 128;
        // Half-way beyond the dead zone of 20 %: 60 % of the travel is 0.5
        // of what lies beyond, so three quarters along the range.
        QTest::newRow("stick beyond the dead zone")
            << 0 << 200 << 20 << false << false << 19661 << 150;
        QTest::newRow("stick inverted") << 1 << 255 << 0 << true << false << 32767 << 1;
        QTest::newRow("stick on a narrow range")
            << 100 << 140 << 0 << false << false << -32768 << 100;
        QTest::newRow("stick on a narrow range, rest")
            << 100 << 140 << 0 << false << false << 0 << 120;
        QTest::newRow("trigger at rest") << 1 << 255 << 8 << false << true << 0 << 1;
        QTest::newRow("trigger pressed") << 1 << 255 << 8 << false << true << 32767 << 255;
        QTest::newRow("trigger half, no dead zone")
            << 0 << 200 << 0 << false << true << 16384 << 100;
        QTest::newRow("trigger inverted at rest") << 1 << 255 << 8 << true << true << 0 << 255;
        QTest::newRow("range the other way round")
            << 200 << 50 << 0 << false << true << 32767 << 50;
    }

    void positionOfAnAxis()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, deadZone);
        QFETCH(bool, inverted);
        QFETCH(bool, trigger);
        QFETCH(int, raw);
        QFETCH(int, position);
        AxisMapping m;
        m.channel = 0;
        m.low = low;
        m.high = high;
        m.deadZone = deadZone;
        m.inverted = inverted;
        QCOMPARE(m.position(raw, trigger), position);
    }

    // The mapping comes back from the settings as it was kept; settings that
    // keep none, or keep nonsense, give the defaults and values in bounds.
    void mappingKeptInTheSettings()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        QCOMPARE(GamepadMapping::load(settings), GamepadMapping());
        QCOMPARE(GamepadMapping().axis(GamepadAxis::RightTrigger).channel, 5);
        QVERIFY(GamepadMapping().axis(GamepadAxis::LeftY).inverted);

        GamepadMapping mapping;
        AxisMapping m;
        m.channel = 11;
        m.low = 40;
        m.high = 90;
        m.deadZone = 15;
        m.inverted = true;
        mapping.setAxis(GamepadAxis::RightX, m);
        mapping.setAxis(GamepadAxis::LeftX, AxisMapping{}); // drives none
        mapping.save(settings);
        settings.sync();
        QSettings again(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        QCOMPARE(GamepadMapping::load(again), mapping);

        again.setValue(QStringLiteral("Gamepad/axis2/channel"), 40);
        again.setValue(QStringLiteral("Gamepad/axis2/deadZone"), 300);
        again.setValue(QStringLiteral("Gamepad/axis2/low"), -5);
        const AxisMapping kept = GamepadMapping::load(again).axis(GamepadAxis::RightX);
        QCOMPARE(kept.channel, -1);
        QCOMPARE(kept.deadZone, 90);
        QCOMPARE(kept.low, 0);
    }

    // Plugged in, moved, unplugged and plugged in again: the input follows
    // the gamepad, and each move that changes a mapped channel's position
    // is announced once.
    void followsAGamepadThatComesAndGoes()
    {
        GamepadInput input;
        QVERIFY2(input.available(), qPrintable(input.errorString()));
        QSignalSpy connection(&input, &GamepadInput::connectionChanged);
        QSignalSpy moved(&input, &GamepadInput::channelMoved);
        input.poll();
        QVERIFY(!input.connected());

        auto pad = std::make_unique<test::VirtualGamepad>();
        QVERIFY(pad->isValid());
        QTRY_VERIFY_WITH_TIMEOUT(input.connected(), kWaitMs);
        QCOMPARE(connection.size(), 1);
        QCOMPARE(connection.first().first().toBool(), true);
        QVERIFY(!input.controllerName().isEmpty());

        pad->setAxis(GamepadAxis::LeftX, 32767);
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 1, kWaitMs);
        QCOMPARE(moved.last(), (QList<QVariant>{0, 255}));
        QCOMPARE(input.axisValue(GamepadAxis::LeftX), 32767);

        pad->setAxis(GamepadAxis::LeftY, -32768); // pushed up: inverted, so raised
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 2, kWaitMs);
        QCOMPARE(moved.last(), (QList<QVariant>{1, 255}));

        // A trigger pressed fully (the joystick's -32768 .. 32767 is the
        // controller's 0 .. 32767).
        pad->setAxis(GamepadAxis::RightTrigger, 32767);
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 3, kWaitMs);
        QCOMPARE(moved.last(), (QList<QVariant>{5, 255}));

        // Within the dead zone of the position already sent: nothing new.
        pad->setAxis(GamepadAxis::LeftX, 32700);
        QTest::qWait(5 * GamepadInput::kPollMs);
        QCOMPARE(moved.size(), 3);

        // An axis that drives no channel moves nothing.
        GamepadMapping mapping;
        mapping.setAxis(GamepadAxis::RightX, AxisMapping{});
        input.setMapping(mapping);
        pad->setAxis(GamepadAxis::RightX, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(input.axisValue(GamepadAxis::RightX), 20000, kWaitMs);
        QCOMPARE(moved.size(), 3);

        // Unplugged: the channels stay where the gamepad left them.
        pad.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!input.connected(), kWaitMs);
        QCOMPARE(connection.size(), 2);
        QCOMPARE(connection.last().first().toBool(), false);
        QCOMPARE(moved.size(), 3);

        test::VirtualGamepad again;
        QTRY_VERIFY_WITH_TIMEOUT(input.connected(), kWaitMs);
        QCOMPARE(connection.size(), 3);
        again.setAxis(GamepadAxis::RightY, 32767); // pulled down: inverted, lowered
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 4, kWaitMs);
        QCOMPARE(moved.last(), (QList<QVariant>{3, 1}));
    }
};

QTEST_GUILESS_MAIN(TestGamepadInput)
#include "tst_gamepadinput.moc"
