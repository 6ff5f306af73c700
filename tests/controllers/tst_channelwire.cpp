// What the channel panel, the step walk, "Reset" and the double-click put on
// the line, over the real serial port and a pseudo-terminal to the virtual
// board.

#include "support/BoardFixture.h"
#include "support/Bytes.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "controllers/ChannelControls.h"
#include "controllers/LinkChannelOutput.h"
#include "controllers/SequenceNavigation.h"
#include "controllers/StepEditing.h"
#include "data/StepListModel.h"
#include "link/Link.h"
#include "support/ChannelFakes.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"

using namespace seq;

namespace {

using seq::test::bytes;

// Channel code and position of every channel in `positions`, in order.
QByteArray positionBytes(const QList<QPair<int, int>> &positions)
{
    QByteArray result;
    // Channels 0 to 7 have codes 8 to 15 and the channels from 8 on start at 40, so the codes are
    // not contiguous: channel 7 gives 15, channel 8 gives 40 and channel 9 gives 41.
    for (const auto &[channel, value] : positions)
        result += bytes({channel < 8 ? 8 + channel : 32 + channel, value});
    return result;
}

// The controllers over the link's sender on a port open to the virtual board.
struct Rig {
    test::BoardFixture board; // first: the board registers in its own folder
    Declaration d;
    test::FakeChannelPanel view;
    test::RecordingMessenger messenger;
    // The members are built in this order and each takes references to earlier ones, from the
    // board's port up to the navigation. Moving one above what it refers to would hand out an
    // object not yet constructed.
    Link link{board.port(), messenger};
    LinkChannelOutput output{link};
    test::RowList list{d.store, d.edit};
    ChannelControls channels{list, d.config, view, output};
    StepEditing editing{d.store, list, view, channels};
    SequenceNavigation navigation{d.store, d.edit, d.config, list, view, channels};

    Rig()
    {
        DefaultConfig(d.config);
        // Closes the loop from the fake panel to the controller, so that a slider set in a test
        // travels on to the line. It captures this, so a Rig has to stay where it was built.
        view.onSlider = [this](int c, int v) { channels.onSliderValueChanged(c, v); };
    }
    // The board has to be running before the port is opened. With false the port stays closed and
    // only the board's start counts.
    bool start(bool open = true) { return board.start() && (!open || board.openPort()); }
    QByteArray received() { return board.board().receivedBytes(); }

    // Two rows; step s channel c at 60 + 10 s + c.
    void twoSteps()
    {
        list.appendRow(QStringLiteral("a"));
        list.appendRow(QStringLiteral("b"));
        for (int s = 0; s < 2; ++s) {
            // Step 1 channel 3 gets 60 + 10 + 3 = 73, and the step's duration is 241.
            std::array<int, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[c] = 60 + 10 * s + c;
            test::setStepNumbers(list, s, positions, 240 + s);
        }
    }
    // Reads the edit buffer itself, so the expected bytes follow what the list stored. Only the
    // first `channels` channels are taken.
    QList<QPair<int, int>> stepPositions(int step, int channels) const
    {
        QList<QPair<int, int>> result;
        for (int c = 0; c < channels; ++c)
            result.append({c, d.edit.EditBuffer[step][c]});
        return result;
    }
};

} // namespace

// Each test builds its own Rig, so the received bytes start out empty. Bytes arrive
// asynchronously: a test first waits for the number it expects, then compares the whole content,
// which also shows up surplus bytes received by then.
class TestChannelWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sliderMoveSendsCodeThenPosition_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("expected");
        // The rows take both code ranges and the ends of the lower one: 32 + 9 = 41, while 8 + 0 =
        // 8 and 8 + 7 = 15.
        QTest::newRow("9 to 130") << 9 << 130 << bytes({41, 130});
        QTest::newRow("3 to 100") << 3 << 100 << bytes({11, 100});
        QTest::newRow("0 to 1") << 0 << 1 << bytes({8, 1});
        QTest::newRow("7 to 255") << 7 << 255 << bytes({15, 255});
        QTest::newRow("11 to 129") << 11 << 129 << bytes({43, 129});
    }
    void sliderMoveSendsCodeThenPosition()
    {
        QFETCH(int, channel);
        QFETCH(int, value);
        QFETCH(QByteArray, expected);
        Rig rig;
        QVERIFY(rig.start());
        rig.d.config.ChannelCount = 2; // hidden channels send too
        rig.view.setSliderValue(channel, value);
        QVERIFY(rig.board.waitForReceived(2));
        QCOMPARE(rig.received(), expected);
        QCOMPARE(rig.board.board().position(channel), value);
    }

    void typedOffsetReachesTheBoard()
    {
        Rig rig;
        QVERIFY(rig.start());
        // An offset counts from the centre, 128. -200 is limited to -127, which gives position 128
        // - 127 = 1, and the box is rewritten to the limited value.
        rig.view.boxes[4] = QStringLiteral("-200");
        rig.channels.onBoxFocusLost(4);
        QVERIFY(rig.board.waitForReceived(2));
        QCOMPARE(rig.received(), bytes({12, 1}));
        QCOMPARE(rig.view.boxes[4], QStringLiteral("-127"));
    }

    void sendStepSendsTheShownChannelsOnly()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.twoSteps();
        // Four shown channels at two bytes each make the 8 bytes waited for.
        rig.d.config.ChannelCount = 4;
        rig.channels.SendStep(1);
        QVERIFY(rig.board.waitForReceived(8));
        QCOMPARE(rig.received(), positionBytes(rig.stepPositions(1, 4)));
        QCOMPARE(rig.received().size(), 8);
        QVERIFY(rig.view.sliderEvents.isEmpty());
        QCOMPARE(rig.view.duration, 241);
        QCOMPARE(rig.view.stepLabel, QStringLiteral("Step N° 1"));
    }

    void resetCentresEveryChannelOnTheBoard()
    {
        Rig rig;
        QVERIFY(rig.start());
        // Fewer channels shown than there are: the reset must still reach the hidden ones.
        rig.d.config.ChannelCount = 5;
        rig.editing.CommandUpdate();
        QList<QPair<int, int>> centre;
        for (int c = 0; c < kChannels; ++c)
            centre.append({c, 128});
        QVERIFY(rig.board.waitForReceived(2 * kChannels));
        QCOMPARE(rig.received(), positionBytes(centre));
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(rig.board.board().position(c), 128);
    }

    void walkSendsTheNextStep()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.twoSteps();
        rig.list.setSelectedIndex(1);
        rig.editing.nextStep(); // wraps to row 0
        QVERIFY(rig.board.waitForReceived(2 * kChannels));
        QCOMPARE(rig.received(), positionBytes(rig.stepPositions(0, kChannels)));
        // Received bytes accumulate. Without clearing, the next wait would be met at once by the
        // first step's bytes.
        rig.board.board().clearHistory();
        rig.editing.previousStep(); // wraps to row 1
        QVERIFY(rig.board.waitForReceived(2 * kChannels));
        QCOMPARE(rig.received(), positionBytes(rig.stepPositions(1, kChannels)));
    }

    void doubleClickSendsEachChannelThenTheWholeStep()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.twoSteps();
        rig.d.config.ChannelCount = 3;
        rig.list.setSelectedIndex(1);
        rig.navigation.onListDoubleClicked();
        // Two passes in a fixed order: first every channel, hidden ones included, then the three
        // shown ones again, 6 bytes more.
        const QByteArray expected =
            positionBytes(rig.stepPositions(1, kChannels)) + positionBytes(rig.stepPositions(1, 3));
        QVERIFY(rig.board.waitForReceived(expected.size()));
        QCOMPARE(rig.received(), expected);
    }

    void withThePortClosedNothingIsSentAndTheBoxesFollow()
    {
        Rig rig;
        QVERIFY(rig.start(false));
        rig.twoSteps();
        rig.list.setSelectedIndex(0);
        rig.view.setSliderValue(2, 200);
        rig.channels.SendStep(1);
        rig.editing.CommandUpdate();
        rig.navigation.onListDoubleClicked();
        // 62 - 128 = -66, shown as half that in degrees. The double-click brought back the stored
        // step after the slider, step 1 and the reset had changed the panel.
        QCOMPARE(rig.view.boxes[2 + kChannels], QStringLiteral("-33 °")); // channel 2 of step 0: 62
        QCOMPARE(rig.view.stepLabel, QStringLiteral("Step N° 0"));
        QVERIFY(rig.messenger.messages.isEmpty());

        // Whatever had been sent would arrive before this.
        QVERIFY(rig.board.openPort());
        // The line keeps its order, so this move marks the end: if its two bytes, 8 + 5 = 13 and
        // 77, are all there is, nothing was queued while the port was closed.
        rig.view.setSliderValue(5, 77);
        QVERIFY(rig.board.waitForReceived(2));
        QCOMPARE(rig.received(), bytes({13, 77}));
    }
};

#else

// Has the same name as the class above, so the main macro and the moc include serve both builds.
// The test then reports a skip instead of passing silently.
class TestChannelWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_MAIN(TestChannelWire)
#include "tst_channelwire.moc"
