// The gamepad in the main window: the "Gamepad" dialog of the "Advanced"
// menu (no gamepad, a gamepad that comes and goes, the mapping kept in the
// settings) and the gamepad moving the sliders as a hand does, over the real
// serial port to the virtual board. SDL's virtual joystick plays the gamepad.

#include "gamepad/GamepadInput.h"
#include "support/ui/EmulatorBench.h"
#include "support/VirtualGamepad.h"
#include "ui/DialogGamepad.h"
#include "ui/Form1Gamepad.h"
#include "ui/InstrumentControls.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using test::kWaitMs;

namespace {

QAction *gamepadAction(Form1 &w)
{
    auto *menu = w.findChild<QMenu *>(QStringLiteral("MenuAdvanced"));
    return menu ? menu->findChild<QAction *>(QStringLiteral("Gamepad")) : nullptr;
}

DialogGamepad *openDialog(Form1 &w)
{
    QAction *action = gamepadAction(w);
    if (!action)
        return nullptr;
    action->trigger();
    auto *dialog = w.findChild<DialogGamepad *>(QStringLiteral("DialogGamepad"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Where the dialog's picture goes, to look at as a user does.
QString grabPath(const QString &name)
{
    const QString dir = QStringLiteral(SERVO_TEST_BUILD_DIR "/screens");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class TestGamepadDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no gamepad the dialog says so; one that comes is named, and when
    // it goes the dialog says so again.
    void saysWhetherAGamepadIsThere()
    {
        Declaration d;
        Form1 w(d);
        GamepadInput *input = attachGamepad(w, nullptr);
        QVERIFY2(input->available(), qPrintable(input->errorString()));
        QAction *action = gamepadAction(w);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)));

        DialogGamepad *dialog = openDialog(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Gamepad"));
        QCOMPARE(dialog->status()->text(),
                 QStringLiteral("No gamepad is connected. Plug one in: it is used as soon as it "
                                "is there."));

        auto pad = std::make_unique<test::VirtualGamepad>();
        QVERIFY(pad->isValid());
        QTRY_VERIFY_WITH_TIMEOUT(input->connected(), kWaitMs);
        QCOMPARE(dialog->status()->text(),
                 QStringLiteral("Gamepad: %1").arg(input->controllerName()));
        pad->setAxis(GamepadAxis::RightX, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->row(GamepadAxis::RightX).level->value(), 30000, kWaitMs);
        QVERIFY(dialog->grab().save(grabPath(QStringLiteral("gamepad-dialog.png"))));

        pad.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!input->connected(), kWaitMs);
        QVERIFY(dialog->status()->text().startsWith(QStringLiteral("No gamepad is connected.")));
        QCOMPARE(dialog->row(GamepadAxis::RightX).level->value(), 0);
    }

    // OK keeps the shown mapping in the settings and gives it to the input;
    // Cancel keeps the mapping as it was; a new window starts from the
    // settings.
    void keepsTheMappingInTheSettings()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        Declaration d;
        {
            Form1 w(d);
            GamepadInput *input = attachGamepad(w, &settings);
            DialogGamepad *dialog = openDialog(w);
            QVERIFY(dialog);
            const DialogGamepad::AxisRow &row = dialog->row(GamepadAxis::LeftTrigger);
            row.channel->setCurrentIndex(row.channel->findData(9));
            row.low->setValue(-10);
            row.high->setValue(20.5);
            row.deadZone->setValue(25);
            row.inverted->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("CommandGamepadOk"))->click();
            QVERIFY(!dialog->isVisible());

            const AxisMapping kept = input->mapping().axis(GamepadAxis::LeftTrigger);
            QCOMPARE(kept.channel, 9);
            QCOMPARE(kept.low, 108);
            QCOMPARE(kept.high, 169);
            QCOMPARE(kept.deadZone, 25);
            QVERIFY(kept.inverted);
            QCOMPARE(settings.value(QStringLiteral("Gamepad/axis4/channel")).toInt(), 9);

            dialog = openDialog(w);
            dialog->row(GamepadAxis::LeftX).channel->setCurrentIndex(0); // None
            dialog->findChild<QPushButton *>(QStringLiteral("CommandGamepadCancel"))->click();
            QCOMPARE(input->mapping().axis(GamepadAxis::LeftX).channel, 0);
        }
        Form1 again(d);
        GamepadInput *input = attachGamepad(again, &settings);
        QCOMPARE(input->mapping().axis(GamepadAxis::LeftTrigger).channel, 9);
        DialogGamepad *dialog = openDialog(again);
        QVERIFY(dialog);
        QCOMPARE(dialog->row(GamepadAxis::LeftTrigger).deadZone->value(), 25);
        dialog->findChild<QPushButton *>(QStringLiteral("CommandGamepadDefaults"))->click();
        QCOMPARE(dialog->shownMapping(), GamepadMapping());
    }

    // A stick moves its channel's slider as a drag does: the boxes follow
    // and the board gets the position; a slider's range holds the stick, and
    // a channel that is not shown is not moved.
    void movesTheSlidersAsAHandDoes()
    {
        test::EmulatorBench bench; // four channels shown, the board picked
        QVERIFY(bench.start(0, 100));
        Form1 &w = *bench.w;
        GamepadInput *input = attachGamepad(w, nullptr);
        test::VirtualGamepad pad;
        QVERIFY(pad.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(input->connected(), kWaitMs);

        pad.setAxis(GamepadAxis::LeftX, 32767); // channel 0 to 255
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(w).CWSlide1[0]->value(), 255, kWaitMs);
        QCOMPARE(test::ui(w).channelBoxes[kChannels]->text(), QStringLiteral("63.5 \u00B0"));
        QTRY_COMPARE_WITH_TIMEOUT(bench.board.board().positions()[0], std::uint8_t(255), kWaitMs);

        // Channel 1 narrowed to 100 .. 150: the stick pushed up stops at 150.
        test::ui(w).CWSlide1[1]->setAxisMaximum(150);
        pad.setAxis(GamepadAxis::LeftY, -32768);
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(w).CWSlide1[1]->value(), 150, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.board.board().positions()[1], std::uint8_t(150), kWaitMs);

        // Channel 5 (the right trigger) is not shown: its slider stays.
        const int before = test::ui(w).CWSlide1[5]->value();
        const QByteArray sent = bench.board.board().receivedBytes();
        pad.setAxis(GamepadAxis::RightTrigger, 32767);
        QTRY_COMPARE_WITH_TIMEOUT(input->axisValue(GamepadAxis::RightTrigger), 32767, kWaitMs);
        QTest::qWait(50);
        QCOMPARE(test::ui(w).CWSlide1[5]->value(), before);
        QCOMPARE(bench.board.board().receivedBytes(), sent);
    }
};

QTEST_MAIN(TestGamepadDialog)
#include "tst_gamepaddialog.moc"
