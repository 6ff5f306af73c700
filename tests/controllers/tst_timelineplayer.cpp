// "Play" of the timeline without the window: which steps go out and when
// (the first at once, each next one on the timer's tick, with the tick's
// interval the step's duration), Loop, Stop, playing with no port, and that
// playing changes nothing of the work.

#include "controllers/ChannelControls.h"
#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "data/StepListModel.h"
#include "emulation/StepPlayer.h"
#include "emulation/StepTimer.h"
#include "link/BoardCommands.h"
#include "support/ChannelFakes.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <limits>
#include <optional>
#include <QSignalSpy>
#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

class HandTimer : public StepTimer {
public:
    int interval() const override { return interval_; }
    void setInterval(int milliseconds) override { interval_ = milliseconds; }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    int interval_ = 0;
    bool enabled_ = false;
};

class Board : public BoardCommands {
public:
    bool PortOpen() const override { return open; }
    bool requirePort() override
    {
        ++asked; // playing never asks: with no port it plays the picture
        return open;
    }
    void sendByte(std::uint8_t) override { ++bytes; }
    void CommandStop() override { ++bytes; }
    bool open = true;
    int asked = 0;
    int bytes = 0;
};

// The steps as the PC emulator plays them, through the channel panel's one write.
class Steps : public StepPlayer {
public:
    explicit Steps(ChannelControls &channels)
        : channels_(channels)
    {
    }
    void nextStep() override { ++others; }
    void ShowStep(int) override { ++others; }
    void SendStep(int step) override { channels_.SendStep(step); }
    int others = 0;

private:
    ChannelControls &channels_;
};

class RecordingChanges : public WorkChanges {
public:
    void aboutToChange(const QString &what) override { opened << what; }
    void changed() override {}
    QStringList opened;
};

struct Rig {
    Declaration d;
    FakeChannelPanel view;
    RecordingChannelOutput output;
    test::RowList list{d.store, d.edit};
    RecordingChanges changes;
    ChannelControls channels{list, d.config, view, output};
    TimelineController timeline{d.config, list, view, channels, changes};
    Steps steps{channels};
    Board board;
    HandTimer timer;
    TimelinePlayer player{timeline, steps, board, &timer};

    // Four steps: step k at position 10 + k on channel 0, lasting 100 * (k + 1) ms.
    explicit Rig(int count = 4)
    {
        DefaultConfig(d.config);
        LoadedSteps loaded;
        for (int k = 0; k < count; ++k)
            loaded << qMakePair(QList<int>{10 + k}, 100 * (k + 1));
        loadSteps(list, loaded);
        timeline.workChanged();
    }
    // The steps that went out, told by channel 0's position.
    QList<int> sent() const
    {
        QList<int> out;
        for (const RecordingChannelOutput::Step &step : output.steps)
            out << int(step.positions[0]) - 10;
        return out;
    }
};

} // namespace

class TestTimelinePlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playsFromTheSelectedStep_data()
    {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<int>("playingAfter"); // -1: stopped
        QTest::newRow("from step 1 to the end") << 1 << false << 3 << QList<int>{1, 2, 3} << -1;
        QTest::newRow("none selected: from step 0") << -1 << false << 1 << QList<int>{0, 1} << 1;
        QTest::newRow("the last step, then the end") << 3 << false << 1 << QList<int>{3} << -1;
        QTest::newRow("Loop starts again at step 0")
            << 2 << true << 3 << QList<int>{2, 3, 0, 1} << 1;
    }
    void playsFromTheSelectedStep()
    {
        QFETCH(int, selected);
        QFETCH(bool, loop);
        QFETCH(int, ticks);
        QFETCH(QList<int>, sent);
        QFETCH(int, playingAfter);
        Rig rig;
        rig.list.setSelectedIndex(selected);
        rig.player.setLoop(loop);
        QSignalSpy played(&rig.player, &TimelinePlayer::stepPlayed);
        rig.player.play();
        // The first step at once, held for its own duration.
        QCOMPARE(rig.sent(), sent.mid(0, 1));
        QVERIFY(rig.timer.enabled());
        QCOMPARE(rig.timer.interval(), 100 * (sent.first() + 1));
        for (int i = 0; i < ticks; ++i) {
            rig.player.tick();
            if (rig.player.isPlaying())
                QCOMPARE(rig.timer.interval(), 100 * (rig.player.step() + 1));
        }
        QCOMPARE(rig.sent(), sent);
        QCOMPARE(played.size(), sent.size());
        QCOMPARE(rig.player.step(), playingAfter);
        QCOMPARE(rig.player.isPlaying(), playingAfter >= 0);
        QCOMPARE(rig.timer.enabled(), playingAfter >= 0);
        QCOMPARE(rig.output.positions.size(), 0); // one write per step, no slider moves
        QCOMPARE(rig.steps.others, 0);
    }

    // With a sound playing, each next step is timed to begin when the sound
    // reaches it; without one, or where the sound is far off (it starts over
    // with a loop), the steps keep their durations.
    void stepsFollowTheSound_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<double>("soundLeadMs"); // the sound ahead of the steps by
        QTest::addColumn<QList<int>>("intervals");
        QTest::newRow("no sound") << false << 0.0 << QList<int>{100, 200, 300, 400};
        QTest::newRow("sound on time") << true << 0.0 << QList<int>{100, 200, 300, 400};
        QTest::newRow("sound ahead") << true << 30.0 << QList<int>{100, 170, 270, 370};
        QTest::newRow("sound behind") << true << -12.4 << QList<int>{100, 212, 312, 412};
        QTest::newRow("sound far off") << true << 900.0 << QList<int>{100, 200, 300, 400};
    }
    void stepsFollowTheSound()
    {
        QFETCH(bool, sound);
        QFETCH(double, soundLeadMs);
        QFETCH(QList<int>, intervals);
        Rig rig;
        rig.player.setLoop(true);
        // The sound's position: where the step due now begins, plus the lead.
        rig.player.setClock([&]() -> std::optional<double> {
            if (!sound)
                return std::nullopt;
            const int next = (rig.player.step() + 1) % rig.timeline.model().stepCount();
            return rig.timeline.model().stepStartMs(next) + soundLeadMs;
        });
        rig.player.play();
        QList<int> seen{rig.timer.interval()};
        for (int i = 0; i < 3; ++i) {
            rig.player.tick();
            seen << rig.timer.interval();
        }
        QCOMPARE(seen, intervals);
        // Looped back to step 0: the sound starts over with it, no correction.
        rig.player.tick();
        QCOMPARE(rig.player.step(), 0);
        QCOMPARE(rig.timer.interval(), 100);
        QCOMPARE(rig.sent(), (QList<int>{0, 1, 2, 3, 0}));
    }

    // A sound started with the play is not heard at once: the first step
    // waits for it, polled, and goes when it is heard; the sound starts on
    // playingChanged, before the first step. Stop while waiting sends nothing.
    void theFirstStepWaitsForTheSound()
    {
        Rig rig;
        rig.list.setSelectedIndex(1);
        std::optional<double> untilMs = std::numeric_limits<double>::infinity();
        rig.player.setSoundPending([&] { return untilMs; });
        QList<int> sentWhenPlaying;
        connect(&rig.player, &TimelinePlayer::playingChanged, this, [&](bool playing) {
            if (playing)
                sentWhenPlaying = rig.sent();
        });
        rig.player.play();
        QVERIFY(sentWhenPlaying.isEmpty());
        QVERIFY(rig.player.isPlaying());
        QCOMPARE(rig.player.step(), 1);
        QVERIFY(rig.sent().isEmpty());
        QVERIFY(rig.timer.enabled());
        QCOMPARE(rig.timer.interval(), TimelinePlayer::kPendingPollMs);
        QCOMPARE(rig.player.cursorMs(), double(rig.timeline.model().stepStartMs(1)));
        rig.player.tick();
        untilMs = 2.0; // known now, not there yet
        rig.player.tick();
        QVERIFY(rig.sent().isEmpty());
        untilMs = 0.0;
        rig.player.tick();
        QCOMPARE(rig.sent(), QList<int>{1});
        QCOMPARE(rig.timer.interval(), 200); // the step's own duration
        untilMs = std::nullopt;
        rig.player.tick();
        QCOMPARE(rig.sent(), (QList<int>{1, 2}));

        // Stopped while it waits: nothing goes out.
        rig.player.stop();
        untilMs = std::numeric_limits<double>::infinity();
        rig.player.play();
        rig.player.stop();
        untilMs = 0.0;
        rig.player.tick();
        QCOMPARE(rig.sent(), (QList<int>{1, 2}));
    }

    // While a sound plays, the cursor is where the sound is.
    void theCursorFollowsTheSound()
    {
        Rig rig;
        std::optional<double> soundMs;
        rig.player.setClock([&] { return soundMs; });
        rig.player.play();
        soundMs = 57.5;
        QCOMPARE(rig.player.cursorMs(), 57.5);
        soundMs = 5000.0; // past the end: held there
        QCOMPARE(rig.player.cursorMs(), double(rig.timeline.model().totalMs()));
        soundMs = std::nullopt; // none: the step's own time
        const double ownMs = rig.player.cursorMs();
        QVERIFY(ownMs >= 0.0 && ownMs <= 100.0);
    }

    void playingChangesNothing()
    {
        Rig rig;
        rig.list.setSelectedIndex(1);
        const QStringList rows = [&] {
            QStringList texts;
            for (int k = 0; k < rig.list.rowCount(); ++k)
                texts << rig.list.rowText(k);
            return texts;
        }();
        const auto buffer = rig.d.edit.EditBuffer;
        rig.d.store.SequencesChanged = false; // as after a save
        rig.player.setLoop(true);
        rig.player.play();
        for (int i = 0; i < 6; ++i)
            rig.player.tick();
        rig.player.stop();
        QVERIFY(rig.changes.opened.isEmpty());
        QVERIFY(!bool(rig.d.store.SequencesChanged));
        QCOMPARE(rig.list.selectedIndex(), 1);
        QVERIFY(rig.d.edit.EditBuffer == buffer);
        for (int k = 0; k < rig.list.rowCount(); ++k)
            QCOMPARE(rig.list.rowText(k), rows[k]);
    }

    void stopAndToggle()
    {
        Rig rig;
        QSignalSpy changed(&rig.player, &TimelinePlayer::playingChanged);
        rig.player.toggle();
        QVERIFY(rig.player.isPlaying());
        rig.player.play(); // already playing: nothing sent again
        QCOMPARE(rig.sent(), QList<int>{0});
        rig.player.toggle();
        QVERIFY(!rig.player.isPlaying());
        QVERIFY(!rig.timer.enabled());
        QCOMPARE(rig.player.step(), -1);
        rig.player.tick(); // a late tick after Stop
        QCOMPARE(rig.sent(), QList<int>{0});
        QCOMPARE(changed.size(), 2);
    }

    void withNoPortItPlaysThePictureAlone()
    {
        Rig rig;
        rig.board.open = false;
        rig.player.play();
        QVERIFY(rig.player.isPlaying());
        QVERIFY(!rig.player.toBoard());
        rig.player.tick();
        QCOMPARE(rig.player.step(), 1);
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.board.asked, 0); // no "No Connection Available!"
        rig.board.open = true;        // a port opened meanwhile: the next step goes out
        rig.player.tick();
        QVERIFY(rig.player.toBoard());
        QCOMPARE(rig.sent(), QList<int>{2});
    }

    void anEmptySequenceDoesNotPlay()
    {
        Rig rig(0);
        rig.player.play();
        QVERIFY(!rig.player.isPlaying());
        QVERIFY(!rig.timer.enabled());
    }

    void aShortenedSequenceEndsThePlay()
    {
        Rig rig;
        rig.list.setSelectedIndex(2);
        rig.player.setLoop(false);
        rig.player.play();
        loadSteps(rig.list, {{{10}, 100}, {{11}, 200}, {{12}, 300}});
        rig.timeline.workChanged();
        rig.player.tick(); // step 3 is gone
        QVERIFY(!rig.player.isPlaying());
        QCOMPARE(rig.sent(), QList<int>{2});
    }

    void theCursorStaysInTheStepPlayed()
    {
        Rig rig;
        rig.list.setSelectedIndex(2);
        rig.player.play();
        const double at = rig.player.cursorMs();
        QVERIFY(at >= 300 && at <= 600); // step 2 spans 300 .. 600 ms
        QTest::qWait(20);
        QVERIFY(rig.player.cursorMs() > at);
    }
    // follow(): the same steps in the same time, none sent; at the end it
    // holds on the last step, "Loop" or not, until stop().
    void followingSendsNothingAndHoldsAtTheEnd_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("without Loop") << false;
        QTest::newRow("with Loop") << true;
    }
    void followingSendsNothingAndHoldsAtTheEnd()
    {
        QFETCH(bool, loop);
        Rig rig;
        rig.player.setLoop(loop);
        rig.timeline.selectStep(2);
        QSignalSpy played(&rig.player, &TimelinePlayer::stepPlayed);
        rig.player.follow();
        QVERIFY(rig.player.isPlaying());
        QVERIFY(!rig.player.sends());
        QVERIFY(!rig.player.toBoard());
        QCOMPARE(rig.timer.interval_, 300);
        rig.player.tick();
        QCOMPARE(rig.player.step(), 3);
        QCOMPARE(rig.timer.interval_, 400);
        rig.player.tick(); // the end
        QVERIFY(rig.player.isPlaying());
        QCOMPARE(rig.player.step(), 3);
        QVERIFY(!rig.timer.enabled_);
        QCOMPARE(played.size(), 2);
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.board.bytes, 0);
        rig.player.stop();
        QVERIFY(!rig.player.isPlaying());
        // A play after it sends again.
        rig.player.play();
        QVERIFY(rig.player.sends());
        QCOMPARE(rig.sent(), QList<int>{2});
    }
};

QTEST_MAIN(TestTimelinePlayer)
#include "tst_timelineplayer.moc"
