// The main window over the virtual board: what slider moves, typed offsets,
// the step walk, "Reset" and a double-click on the list put on the line once
// the user has picked the board's entry of the port selector.

#include "support/BoardFixture.h"
#include "support/Bytes.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "data/Position.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace seq;

namespace {

using seq::test::bytes;

// Channels 0 to 7 take the codes 8 to 15, but 8 to 11 take 40 to 43, so the codes do not run on:
// channel 3 gives 11, channel 9 gives 41. The expected bytes below are built from this.
int channelCode(int channel)
{
    return channel < 8 ? 8 + channel : 32 + channel;
}

// One test's board, data and window. Members are destroyed in reverse order, so `d` has to stay
// above `w`: the window is built on it, and the tests change it behind the window's back.
struct Bench {
    test::BoardFixture board; // first: the board registers in its own folder
    Declaration d;
    std::unique_ptr<Form1> w;
    test::RecordingMessenger messages;

    // Starts the board and a shown window; with `pick`, the user picks the
    // board's entry of the port selector.
    bool start(bool pick = true)
    {
        if (!board.start())
            return false;
        w = std::make_unique<Form1>(d);
        w->setMessenger(&messages);
        w->show();
        w->activateWindow();
        // The tests that type need keyboard focus, which a widget only gets in the active window.
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        // The parameter hides the method of the same name, hence `this->`.
        return !pick || this->pick();
    }
    // Does what a user's choice does and tells whether the port opened. Ports count from 1 and
    // selector entries from 0, so port 1 is index 0.
    bool pick()
    {
        const int entry = board.commPort();
        test::ui(*w).ComboPort->setCurrentIndex(entry - 1);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so it
        // is emitted by hand.
        Q_EMIT test::ui(*w).ComboPort->activated(entry - 1);
        // Forgets whatever opening the port put on the line, so that received() starts empty for
        // the test.
        board.board().clearHistory();
        return test::Form1Access::port(*w).PortOpen();
    }
    QByteArray received() { return board.board().receivedBytes(); }

    // The bytes SendStep writes for list row `row` with `channels` shown.
    QByteArray stepBytes(int row, int channels) const
    {
        // Two bytes a channel, code then position, in rising channel order: four channels make 8
        // bytes.
        QByteArray result;
        for (int c = 0; c < channels; ++c)
            result += bytes({channelCode(c), d.edit.EditBuffer[row][c]});
        return result;
    }
    void loadSteps(int rows)
    {
        // The rows are written straight into the data, so the list has to be told to load them
        // again.
        test::fillSequence(d, 0, rows);
        test::stepList(*w).reloadShownSequence();
    }
    // In viewport coordinates, as the double-clicks sent to the list's viewport need.
    QPoint rowPoint(int row)
    {
        return test::ui(*w)
            .ListSequence->visualRect(test::ui(*w).ListSequence->model()->index(row, 0))
            .center();
    }
};

} // namespace

class TestForm1Wire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One channel from each range of codes: 9 is sent as 41, 3 as 11.
    void slidersSendTheirChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::newRow("9 to 130") << 9 << 130;
        QTest::newRow("3 to 100") << 3 << 100;
    }
    void slidersSendTheirChannel()
    {
        QFETCH(int, channel);
        QFETCH(int, value);
        Bench b;
        QVERIFY(b.start());
        test::ui(*b.w).CWSlide1[channel]->setValue(value);
        QVERIFY(b.board.waitForReceived(2));
        QCOMPARE(b.received(), bytes({channelCode(channel), value}));
        QCOMPARE(b.board.board().position(channel), value);
    }

    void userMovesAndHiddenChannelsSendToo()
    {
        Bench b;
        QVERIFY(b.start());
        // The window takes up a changed channel count only with ConfigRefresh(), so the two go
        // together.
        b.d.config.ChannelCount = 4;
        b.w->ConfigRefresh();
        // The user moves slider 2 two steps up with the keyboard.
        QSlider *slider = test::ui(*b.w).CWSlide1[2]->slider();
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Up);
        QTest::keyClick(slider, Qt::Key_Up);
        QVERIFY(b.board.waitForReceived(4));
        // Channel 2 has code 10 and starts at 128. Each key press sends its own pair, so two
        // presses give four bytes and not just the final position.
        QCOMPARE(b.received(), bytes({10, 129, 10, 130}));
        b.board.board().clearHistory();
        test::ui(*b.w).CWSlide1[9]->setValue(130); // hidden, set from code
        QVERIFY(b.board.waitForReceived(2));
        QCOMPARE(b.received(), bytes({41, 130}));
    }

    void typedOffsetMovesTheServo()
    {
        // The box takes an offset from the centre, 128. Typing 200 would mean 328, which is held
        // at 255, and the box is rewritten to 127. The exact comparison also shows that clearing
        // the box and typing the digits send nothing before Return.
        Bench b;
        QVERIFY(b.start());
        TextBox *box = test::ui(*b.w).channelBoxes[0];
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("200"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(b.board.waitForReceived(2));
        QCOMPARE(b.received(), bytes({8, 255}));
        QCOMPARE(box->text(), QStringLiteral("127"));
    }

    void narrowedLimitsMoveTheServo_data()
    {
        QTest::addColumn<int>("start");
        // Maximum and minimum of channel 3, pair after pair: each pair but
        // the last stored by "Update", the last by "OK".
        QTest::addColumn<QList<int>>("limits");
        QTest::addColumn<int>("expected");
        // Limits are offsets from 128: a maximum of 0 is position 128, so a slider at 178 is
        // pulled down to it.
        QTest::newRow("maximum below the slider") << 178 << QList<int>{0, -127} << 128;
        QTest::newRow("maximum below a raised minimum")
            << 178 << QList<int>{127, 50, 0, -127} << 128;
        // When the limits cross, the minimum wins: maximum 118 and minimum 148 leave the slider at
        // 148.
        QTest::newRow("minimum above the maximum") << 128 << QList<int>{-10, 20} << 148;
        QTest::newRow("minimum above a lowered maximum") << 100 << QList<int>{0, 50} << 178;
    }
    void narrowedLimitsMoveTheServo()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, limits);
        QFETCH(int, expected);
        constexpr int channel = 3;
        Bench b;
        QVERIFY(b.start());
        test::ui(*b.w).CWSlide1[channel]->setValue(start);
        // Waits for the start position to arrive, so that a later match comes from the new limits
        // and not from a late first move.
        QTRY_COMPARE(b.board.board().position(channel), start);

        test::ui(*b.w).Configuration->trigger();
        DialogConfig *dialog = test::Form1Access::dialogConfig(*b.w);
        for (qsizetype i = 0; i + 1 < limits.size(); i += 2) {
            dialog->TextConstrains_Up[channel]->setText(QString::number(limits[i]));
            dialog->TextConstrains_Down[channel]->setText(QString::number(limits[i + 1]));
            // With four limits, the first pass clicks "Update" (2 < 4) and the second "OK" (4 < 4
            // fails); with two, "OK" comes at once.
            QTest::mouseClick(i + 2 < limits.size() ? dialog->CommandUpdate : dialog->OKButton,
                              Qt::LeftButton);
        }

        QCOMPARE(test::ui(*b.w).CWSlide1[channel]->value(), expected);
        QCOMPARE(test::ui(*b.w).channelBoxes[channel]->text(), QString::number(expected - 128));
        // The second block of kChannels boxes shows the same offset in degrees, half a degree a
        // unit: 148 is offset 20, ten degrees.
        QCOMPARE(test::ui(*b.w).channelBoxes[channel + kChannels]->text(),
                 halfUnitsText(expected - 128) + degreeSuffix());
        QTRY_COMPARE(b.board.board().position(channel), expected);
        // Only the end is compared, as the history still holds the move to the start position.
        QVERIFY(b.received().endsWith(bytes({channelCode(channel), expected})));
    }

    void walkSendsTheShownChannelsOfTheStep()
    {
        Bench b;
        QVERIFY(b.start());
        b.d.config.ChannelCount = 4;
        b.w->ConfigRefresh();
        b.loadSteps(3);
        test::ui(*b.w).nextStepButton->click(); // no selection: row 0
        QVERIFY(b.board.waitForReceived(8));
        QCOMPARE(b.received(), b.stepBytes(0, 4));
        b.board.board().clearHistory();
        test::ui(*b.w).previousStepButton->click(); // from row 0: the last row
        QVERIFY(b.board.waitForReceived(8));
        QCOMPARE(b.received(), b.stepBytes(2, 4));
        // The label counts from 0 like the rows, so the last of three steps is 2.
        QCOMPARE(test::ui(*b.w).LabelStep->text(), QStringLiteral("Step N° 2"));
    }

    void resetCentresAllTwelveChannels()
    {
        Bench b;
        QVERIFY(b.start());
        b.d.config.ChannelCount = 2;
        b.w->ConfigRefresh();
        test::ui(*b.w).CommandUpdate->click();
        QByteArray expected;
        // All kChannels are expected although two are shown: "Reset" does not follow the channel
        // count, unlike the step walk.
        for (int c = 0; c < kChannels; ++c)
            expected += bytes({channelCode(c), 128});
        QVERIFY(b.board.waitForReceived(expected.size()));
        QCOMPARE(b.received(), expected);
    }

    void doubleClickMovesEveryChannelThenSendsTheStep()
    {
        Bench b;
        QVERIFY(b.start());
        b.d.config.ChannelCount = 5;
        b.w->ConfigRefresh();
        b.loadSteps(4);
        QTest::mouseDClick(test::ui(*b.w).ListSequence->viewport(), Qt::LeftButton, {},
                           b.rowPoint(2));
        // The sliders move first, hidden ones included, and then the step goes out for the five
        // shown channels: 24 + 10 bytes. The shown channels are therefore sent twice.
        const QByteArray expected = b.stepBytes(2, kChannels) + b.stepBytes(2, 5);
        QVERIFY(b.board.waitForReceived(expected.size()));
        QCOMPARE(b.received(), expected);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(b.board.board().position(c), b.d.edit.EditBuffer[2][c]);
    }

    void withThePortClosedNothingIsSentAndTheBoxesFollow()
    {
        Bench b;
        QVERIFY(b.start(false));
        b.loadSteps(2);
        test::ui(*b.w).CWSlide1[6]->setValue(131);
        test::ui(*b.w).CommandUpdate->click();
        test::ui(*b.w).CWSlide1[6]->setValue(131);
        test::ui(*b.w).nextStepButton->click();
        QTest::mouseDClick(test::ui(*b.w).ListSequence->viewport(), Qt::LeftButton, {},
                           b.rowPoint(1));
        // The double-click came last, so row 1 decides the slider and its box, whatever the
        // earlier moves left there.
        QCOMPARE(test::ui(*b.w).CWSlide1[6]->value(), b.d.edit.EditBuffer[1][6]);
        QCOMPARE(test::ui(*b.w).channelBoxes[6]->text(),
                 QString::number(b.d.edit.EditBuffer[1][6] - 128));
        QVERIFY(b.messages.messages.isEmpty());

        // Anything sent before would arrive ahead of this.
        QVERIFY(b.pick());
        test::ui(*b.w).CWSlide1[5]->setValue(77);
        QVERIFY(b.board.waitForReceived(2));
        QCOMPARE(b.received(), bytes({13, 77}));
    }
};

#else

// Has the same name as the class above, so one QTEST_MAIN serves both builds, and the run reports
// a skip instead of having no test.
class TestForm1Wire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestForm1Wire)
#include "tst_form1wire.moc"
