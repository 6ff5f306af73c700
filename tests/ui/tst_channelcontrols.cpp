// The channel panel: typed offsets, the slider read-outs, ShowStep and
// SendStep, on the real window; what goes to the board, on the controller.

#include "controllers/ChannelControls.h"
#include "support/ChannelFakes.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

using namespace seq;
using seq::test::FakeChannelPanel;
using seq::test::RecordingChannelOutput;
using seq::test::RowList;

namespace {

// A shown, active main window, so that boxes take the focus and lose it.
struct Window : test::WindowRig {
    // The window is shown and active before a test body starts, because the offset boxes take a
    // typed value when they lose the focus, and only a box that had the focus can lose it.
    Window() { QVERIFY(show(true)); }

    // Types `keys` into an emptied box that has the focus.
    void type(TextBox *box, const QString &keys)
    {
        // The focus comes first and the old text goes before the keys, so the box holds nothing
        // but what the keys leave in it. With empty `keys` it stays blank, which is how the
        // "empty" row gets its input.
        box->setFocus();
        QVERIFY(box->hasFocus());
        box->clear();
        QTest::keyClicks(box, keys);
    }
};

// A controller over plain fakes, to see what it sends.
struct Controller {
    // The order of these members matters: `list` is built from `d`, and `channels` from all four
    // above it, so `channels` has to come last. It is then also the first to be destroyed.
    Declaration d;
    FakeChannelPanel view;
    RecordingChannelOutput output;
    RowList list{d.store, d.edit};
    ChannelControls channels{list, d.config, view, output};

    Controller()
    {
        DefaultConfig(d.config);
        // Closes the loop a real slider would close: a value set on the fake panel comes back to
        // the controller as a slider event. Without it, setSliderValue() would record nothing in
        // `output`.
        view.onSlider = [this](int c, int v) { channels.onSliderValueChanged(c, v); };
    }
};

// Gives each channel its own position, 3 apart, so that a swapped or skipped channel shows up.
// With a first position of 100, channel 0 gets 100 and channel 11 gets 133.
void fillStep(StepListModel &list, int step, int firstPosition, int duration)
{
    std::array<int, kChannels> positions{};
    for (int c = 0; c < kChannels; ++c)
        positions[c] = firstPosition + 3 * c;
    test::setStepNumbers(list, step, positions, duration);
}

} // namespace

// Tests on Window check what the widgets show; tests on Controller check what is sent. The same
// arithmetic runs through both: slider value = offset + 128, and angle = half the offset.
// `channelBoxes` holds the offset boxes first and the angle box of channel c at c + kChannels.
class TestChannelControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedOffsetIsValidatedAndMovesTheSlider_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("enter"); // false: click another control instead
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("angle");

        // An offset outside the limits is pulled to the nearest one: 200 becomes 127, the slider
        // goes to 127 + 128 = 255 and the angle reads 127 / 2 = 63.5.
        QTest::newRow("above the limit") << 0 << "200" << true << "127" << 255 << "63.5 °";
        // The range is symmetric, so the lowest slider value reached is 1, not 0.
        QTest::newRow("below the limit") << 0 << "-128" << true << "-127" << 1 << "-63.5 °";
        QTest::newRow("at the limit") << 0 << "-127" << true << "-127" << 1 << "-63.5 °";
        QTest::newRow("empty") << 0 << "" << true << "0" << 128 << "0 °";
        QTest::newRow("enter") << 0 << "12" << true << "12" << 140 << "6 °";
        QTest::newRow("focus lost") << 0 << "12" << false << "12" << 140 << "6 °";
        QTest::newRow("negative, focus lost") << 7 << "-5" << false << "-5" << 123 << "-2.5 °";
        QTest::newRow("channel 11") << 11 << "33" << true << "33" << 161 << "16.5 °";
        // Read as decimal despite the leading zeros: 42 + 128 = 170.
        QTest::newRow("leading zeros") << 3 << "0042" << true << "42" << 170 << "21 °";
        // Only the digits 1, 2 and 3 get into the box, which makes 123 and a slider value of 251.
        QTest::newRow("letters point space dropped")
            << 0 << "1a2.3 xZ," << true << "123" << 251 << "61.5 °";
        QTest::newRow("lone minus") << 0 << "-" << true << "0" << 128 << "0 °";
        // The minus is not dropped here, or the result would be 123. The text as a whole is no
        // number and counts as 0.
        QTest::newRow("minus after digits") << 0 << "12-3" << false << "0" << 128 << "0 °";
        // Too long for a 64-bit integer, yet it must end at the limit like any large number, not
        // at 0 like text that is no number.
        QTest::newRow("huge") << 2 << "999999999999999999999999" << true << "127" << 255
                              << "63.5 °";
        QTest::newRow("huge negative")
            << 2 << "-999999999999999999999999" << true << "-127" << 1 << "-63.5 °";
    }
    void typedOffsetIsValidatedAndMovesTheSlider()
    {
        QFETCH(int, box);
        QFETCH(QString, keys);
        QFETCH(bool, enter);
        QFETCH(QString, shown);
        QFETCH(int, slider);
        QFETCH(QString, angle);

        Window f;
        f.type(test::ui(f.w).channelBoxes[box], keys);
        // Both ways of finishing an entry must give the same result. The click goes to a box other
        // than the one under test, since clicking the same box would leave the focus where it is.
        if (enter)
            QTest::keyClick(test::ui(f.w).channelBoxes[box], Qt::Key_Return);
        else
            QTest::mouseClick(test::ui(f.w).channelBoxes[box == 0 ? 1 : 0], Qt::LeftButton);

        QCOMPARE(test::ui(f.w).channelBoxes[box]->text(), shown);
        QCOMPARE(test::ui(f.w).CWSlide1[box]->value(), slider);
        QCOMPARE(test::ui(f.w).channelBoxes[box + kChannels]->text(), angle);
        // The text is corrected silently, with no message to the user.
        QVERIFY(f.messenger.messages.isEmpty());
        for (int c = 0; c < kChannels; ++c) {
            if (c != box)
                QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 128);
        }
    }

    void typedOffsetKeepsToTheChannelsOwnLimits_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("slider");
        // Channel 4 is limited to -20..50 here, so 60 becomes 50 and the slider goes to 178.
        QTest::newRow("above") << "60"
                               << "50" << 178;
        QTest::newRow("at the maximum") << "50"
                                        << "50" << 178;
        QTest::newRow("below") << "-30"
                               << "-20" << 108;
        QTest::newRow("at the minimum") << "-20"
                                        << "-20" << 108;
        QTest::newRow("inside") << "7"
                                << "7" << 135;
    }
    void typedOffsetKeepsToTheChannelsOwnLimits()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, slider);
        Window f;
        // Set after the window is up and without a ConfigRefresh(), so the limits have to be
        // looked up in the configuration when the entry is finished.
        f.d.config.ConstraintMax[4] = 50;
        f.d.config.ConstraintMin[4] = -20;
        f.type(test::ui(f.w).channelBoxes[4], keys);
        // Key_Enter is the keypad's key; the test above uses Key_Return.
        QTest::keyClick(test::ui(f.w).channelBoxes[4], Qt::Key_Enter);
        QCOMPARE(test::ui(f.w).channelBoxes[4]->text(), shown);
        QCOMPARE(test::ui(f.w).CWSlide1[4]->value(), slider);
    }

    void angleBoxesTakeNoKey()
    {
        Window f;
        TextBox *angle = test::ui(f.w).angleBox(2);
        angle->setFocus();
        QTest::keyClicks(angle, QStringLiteral("12-a"));
        QTest::keyClick(angle, Qt::Key_Backspace);
        QTest::keyClick(angle, Qt::Key_Return);
        QTest::mouseClick(test::ui(f.w).channelBoxes[0], Qt::LeftButton); // and lose the focus
        QCOMPARE(angle->text(), QStringLiteral("0 °"));
        QCOMPARE(test::ui(f.w).CWSlide1[2]->value(), 128);
        QCOMPARE(test::ui(f.w).channelBoxes[2]->text(), QStringLiteral("0"));
    }

    void backspaceEditsAnOffsetBox()
    {
        Window f;
        f.type(test::ui(f.w).channelBoxes[0], QStringLiteral("125"));
        QTest::keyClick(test::ui(f.w).channelBoxes[0], Qt::Key_Backspace);
        QTest::keyClick(test::ui(f.w).channelBoxes[0], Qt::Key_Return);
        QCOMPARE(test::ui(f.w).channelBoxes[0]->text(), QStringLiteral("12"));
        QCOMPARE(test::ui(f.w).CWSlide1[0]->value(), 140);
    }

    void sliderRewritesBothBoxes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("angle");
        QTest::newRow("129") << 129 << "1"
                             << "0.5 °";
        QTest::newRow("127") << 127 << "-1"
                             << "-0.5 °";
        QTest::newRow("1") << 1 << "-127"
                           << "-63.5 °";
        QTest::newRow("255") << 255 << "127"
                             << "63.5 °";
        QTest::newRow("200") << 200 << "72"
                             << "36 °";
    }
    void sliderRewritesBothBoxes()
    {
        QFETCH(int, value);
        QFETCH(QString, offset);
        QFETCH(QString, angle);
        Window f;
        test::ui(f.w).CWSlide1[6]->setValue(value);
        QCOMPARE(test::ui(f.w).channelBoxes[6]->text(), offset);
        QCOMPARE(test::ui(f.w).channelBoxes[6 + kChannels]->text(), angle);
    }

    void userMoveOfASliderRewritesItsBoxes()
    {
        Window f;
        test::ui(f.w).CWSlide1[2]->slider()->setFocus();
        // The key goes to the inner QSlider, as a user's would, while the test above sets the
        // value from code. One step up from the middle is 129.
        QTest::keyClick(test::ui(f.w).CWSlide1[2]->slider(), Qt::Key_Up);
        QCOMPARE(test::ui(f.w).CWSlide1[2]->value(), 129);
        QCOMPARE(test::ui(f.w).channelBoxes[2]->text(), QStringLiteral("1"));
        QCOMPARE(test::ui(f.w).channelBoxes[14]->text(), QStringLiteral("0.5 °"));
    }

    void showStepSetsAllTwelveSlidersTheDurationAndTheLabel()
    {
        Window f;
        // Only four channels are shown after the refresh, but ShowStep must still set the hidden
        // ones, as the loop over kChannels checks.
        f.d.config.ChannelCount = 4;
        f.w.ConfigRefresh();
        fillStep(test::stepList(f.w), 2, 100, 340);
        test::Form1Access::channelControls(f.w).ShowStep(2);
        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 100 + 3 * c);
            QCOMPARE(test::ui(f.w).channelBoxes[c]->text(), QString::number(100 + 3 * c - 128));
        }
        // Channel 11 is at 100 + 33 = 133, an offset of 5 and so an angle of 2.5.
        QCOMPARE(test::ui(f.w).channelBoxes[11 + kChannels]->text(),
                 QStringLiteral("2.5 °")); // hidden channel
        QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), 340);
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° 2"));
    }

    void sendStepLeavesTheSlidersAndBoxes()
    {
        Window f;
        // The positions run from 90 to 123 and none is 128, so any slider that SendStep moved
        // would be noticed.
        fillStep(test::stepList(f.w), 5, 90, 60);
        test::Form1Access::channelControls(f.w).SendStep(5);
        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(test::ui(f.w).CWSlide1[c]->value(), 128);
            QCOMPARE(test::ui(f.w).channelBoxes[c]->text(), QStringLiteral("0"));
        }
        QCOMPARE(test::ui(f.w).CWNumEditTimeStep->value(), 60);
        QCOMPARE(test::ui(f.w).LabelStep->text(), QStringLiteral("Step N° 5"));
    }

    void showAndSendStepNeedAStep()
    {
        Controller f;
        // A text no step would produce, so that a rewritten label is seen.
        f.view.stepLabel = QStringLiteral("unchanged");
        f.channels.ShowStep(-1);
        f.channels.SendStep(-1);
        f.channels.SendStep(kSteps);
        QVERIFY(f.view.sliderEvents.isEmpty());
        QVERIFY(f.output.order.isEmpty());
        QCOMPARE(f.view.stepLabel, QStringLiteral("unchanged"));
    }

    // ---- What goes to the board ------------------------------------------

    void sliderEventSendsItsChannelEvenWhenHidden_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::newRow("9 to 130") << 9 << 130;
        QTest::newRow("3 to 100") << 3 << 100;
        QTest::newRow("11 to 1") << 11 << 1;
    }
    void sliderEventSendsItsChannelEvenWhenHidden()
    {
        QFETCH(int, channel);
        QFETCH(int, value);
        Controller f;
        // Every channel in the rows lies beyond the two shown.
        f.d.config.ChannelCount = 2;
        f.view.setSliderValue(channel, value);
        QCOMPARE(f.output.positions, (QList<RecordingChannelOutput::Position>{{channel, value}}));
        QVERIFY(f.output.steps.isEmpty());
    }

    void enterSendsThePositionOnce()
    {
        Controller f;
        f.view.boxes[5] = QStringLiteral("-40");
        // 13 is the character code of Return. The offset -40 gives position 88.
        QVERIFY(!f.channels.onBoxKeyPress(5, 13));
        // Finishing the entry also moves the slider, which sends by itself, so the list must hold
        // exactly one position and not two.
        QCOMPARE(f.output.positions, (QList<RecordingChannelOutput::Position>{{5, 88}}));
        QCOMPARE(f.view.boxes[5 + kChannels], QStringLiteral("-20 °"));
    }

    void showStepSendsEveryChannelOneByOne()
    {
        Controller f;
        f.d.config.ChannelCount = 4;
        fillStep(f.list, 0, 110, 20);
        f.channels.ShowStep(0);
        // All twelve are sent although four are shown. Channel 6 lands on 110 + 18 = 128, the
        // middle, and is expected like the others.
        QCOMPARE(f.output.positions.size(), kChannels);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(f.output.positions[c], (RecordingChannelOutput::Position{c, 110 + 3 * c}));
        QVERIFY(f.output.steps.isEmpty());
    }

    void sendStepSendsTheShownChannelsInOneMessage()
    {
        Controller f;
        f.d.config.ChannelCount = 4;
        fillStep(f.list, 7, 120, 20);
        f.channels.SendStep(7);
        QVERIFY(f.output.positions.isEmpty());
        QCOMPARE(f.output.steps.size(), 1);
        // The count tells how many channels are shown, while the positions beside it are filled
        // for all twelve, hidden ones included.
        QCOMPARE(f.output.steps[0].channelCount, 4);
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(int(f.output.steps[0].positions[c]), 120 + 3 * c);
        // Sending must not go through the sliders, since each slider event would send a position
        // of its own besides the step.
        QVERIFY(f.view.sliderEvents.isEmpty());
    }
};

QTEST_MAIN(TestChannelControls)
#include "tst_channelcontrols.moc"
