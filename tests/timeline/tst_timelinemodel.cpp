// The timeline's model of a sequence: step times, the commanded and the
// predicted horn positions, and the steps that end before a horn arrives.

#include "support/TimelineSequences.h"
#include "timeline/TimelineModel.h"

#include <QTest>

#include <limits>

using namespace seq;
using Ints = QList<int>;

using test::defaultTimelineChannels;
using test::timelineSequence;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// At the default speed a horn makes 0.8 units a millisecond, or 1.25 ms a unit, and the expected
// numbers below come from that. Channels given no values stay on the centre, 128.
class TestTimelineModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepTimes_data()
    {
        QTest::addColumn<Ints>("durations");
        QTest::addColumn<Ints>("starts");
        QTest::addColumn<Ints>("stored");
        QTest::addColumn<int>("total");
        QTest::newRow("no steps") << Ints{} << Ints{} << Ints{} << 0;
        QTest::newRow("one step") << Ints{400} << Ints{0} << Ints{400} << 400;
        QTest::newRow("each starts where the earlier end")
            << Ints{100, 250, 40} << Ints{0, 100, 350} << Ints{100, 250, 40} << 390;
        QTest::newRow("a step of 0 ms")
            << Ints{100, 0, 50} << Ints{0, 100, 100} << Ints{100, 0, 50} << 150;
        // Durations are clamped when the model is built: -5 becomes 0 and 40000 becomes 32767. The
        // starts follow from the clamped values, so step 2 begins at 0 + 32767.
        QTest::newRow("durations within the store's range")
            << Ints{-5, 40000, 20} << Ints{0, 0, 32767} << Ints{0, 32767, 20} << 32787;
        // Only the first three starts are given; the test checks as many as the row lists. The
        // total of kSteps * 32767 has to fit an int.
        QTest::newRow("a full sequence of the longest steps")
            << Ints(kSteps, 32767) << Ints{0, 32767, 65534} << Ints(kSteps, 32767)
            << kSteps * 32767;
    }

    void stepTimes()
    {
        QFETCH(Ints, durations);
        QFETCH(Ints, starts);
        QFETCH(Ints, stored);
        QFETCH(int, total);
        const TimelineModel model(timelineSequence(durations, {}));
        QCOMPARE(model.stepCount(), int(durations.size()));
        QCOMPARE(model.totalMs(), total);
        for (int k = 0; k < starts.size(); ++k)
            QCOMPARE(model.stepStartMs(k), starts[k]);
        for (int k = 0; k < model.stepCount(); ++k) {
            QCOMPARE(model.durationMs(k), stored[k]);
            QCOMPARE(model.stepEndMs(k), model.stepStartMs(k) + stored[k]);
        }
    }

    void stepUnderATime_data()
    {
        QTest::addColumn<Ints>("durations");
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("step");
        const Ints three{100, 0, 50};
        // A step holds the times from its start up to, but not including, its end. With 100, 0 and
        // 50 ms, 99.9 is in step 0 and 100.0 in step 2, because step 1 begins and ends at 100.
        QTest::newRow("start") << three << 0.0 << 0;
        QTest::newRow("just before the end of step 0") << three << 99.9 << 0;
        QTest::newRow("a step of 0 ms holds no time") << three << 100.0 << 2;
        QTest::newRow("inside the last") << three << 149.0 << 2;
        // The total lies just past the last step, yet it and later times belong to that step,
        // while negative times and NaN are taken as 0.
        QTest::newRow("the total is the last step") << three << 150.0 << 2;
        QTest::newRow("after the total") << three << 1e9 << 2;
        QTest::newRow("before the start") << three << -5.0 << 0;
        QTest::newRow("not a number is the start") << three << kNaN << 0;
        // Time 0 goes to the first step with any length, here step 1, since step 0 holds no time.
        // If no step has a length the last one is taken, and without steps the result is -1.
        QTest::newRow("a first step of 0 ms") << Ints{0, 100} << 0.0 << 1;
        QTest::newRow("all steps of 0 ms: the last") << Ints{0, 0, 0} << 0.0 << 2;
        QTest::newRow("no steps") << Ints{} << 10.0 << -1;
    }

    void stepUnderATime()
    {
        QFETCH(Ints, durations);
        QFETCH(double, ms);
        QFETCH(int, step);
        // Channel 0 gets 10, 20, 30 and so on, so that the pose at a time tells which step it came
        // from.
        Ints ch0;
        for (int k = 0; k < durations.size(); ++k)
            ch0 << 10 * (k + 1);
        const TimelineModel model(timelineSequence(durations, ch0));
        QCOMPARE(model.stepAt(ms), step);
        // Scrubbing sends the pose of that step.
        QCOMPARE(int(model.poseAt(ms)[0]), step < 0 ? kCentre : ch0[step]);
        QCOMPARE(int(model.poseAt(ms)[5]), kCentre);
    }

    // Channel 0's horn over one step. At 0.15 s a unit takes 1.25 ms (0.8
    // units a ms); the horn starts on the last step's position.
    void hornOverAStep_data()
    {
        QTest::addColumn<Ints>("ch0");
        QTest::addColumn<Ints>("durations");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<double>("arrivalMs");
        QTest::addColumn<int>("neededMs");

        const Ints swing{128, 248};
        // Going from 248 to 128 takes 120 * 1.25 = 150 ms. After 100 ms the horn has made 80 units
        // and stands at 168. arrivalMs is still 150, the time at which it would arrive if the step
        // did not end at 100.
        QTest::newRow("120 units in 100 ms: not there")
            << swing << Ints{100, 200} << 0.15 << 0 << 248.0 << 168.0 << false << 150.0 << 150;
        // The step begins at 168, not at the 128 that was commanded: 80 units need 100 ms.
        // neededMs counts from the step's start and arrivalMs from the sequence's start, so
        // arrivalMs is 100 + 100 = 200.
        QTest::newRow("the next step takes it on from there")
            << swing << Ints{100, 200} << 0.15 << 1 << 168.0 << 248.0 << true << 200.0 << 100;
        QTest::newRow("arriving exactly at the end is in time")
            << swing << Ints{150, 150} << 0.15 << 0 << 248.0 << 128.0 << true << 150.0 << 150;
        // 127 units need 158.75 ms; neededMs is rounded up to 159 while arrivalMs stays exact. The
        // 158 ms of the step bring 126.4 units, to 128.6.
        QTest::newRow("127 units need 159 ms") << Ints{128, 255} << Ints{158, 159} << 0.15 << 0
                                               << 255.0 << 128.6 << false << 158.75 << 159;
        // From 128.6 to 255 are 126.4 units, exactly 158 ms, so the horn arrives at 158 + 158 =
        // 316. Dropping the 0.6 from the start would give 159.
        QTest::newRow("and from 128.6 they need 158")
            << Ints{128, 255} << Ints{158, 159} << 0.15 << 1 << 128.6 << 255.0 << true << 316.0
            << 158;
        // With no way to go, arrivalMs is the step's own start, 50, and neededMs is 0.
        QTest::newRow("already there")
            << Ints{100, 100} << Ints{50, 50} << 0.15 << 1 << 100.0 << 100.0 << true << 50.0 << 0;
        // At 0.3 s a unit takes 2.5 ms: 100 ms bring 40 units, to 208, and the full 120 units
        // would take 300 ms.
        QTest::newRow("a slower servo: 40 units in 100 ms")
            << swing << Ints{100, 200} << 0.3 << 0 << 248.0 << 208.0 << false << 300.0 << 300;
        QTest::newRow("a slower servo, the step after")
            << swing << Ints{100, 200} << 0.3 << 1 << 208.0 << 248.0 << true << 200.0 << 100;
        // The step is over before the horn can move, so it ends where it began and does not
        // arrive; 72 units would need 90 ms. As the last step commands 200 too, the horn is
        // already there when step 1 begins.
        QTest::newRow("a step of 0 ms moves nothing")
            << Ints{128, 200} << Ints{0, 100} << 0.15 << 0 << 200.0 << 200.0 << false << 90.0 << 90;
        QTest::newRow("after a step of 0 ms")
            << Ints{128, 200} << Ints{0, 100} << 0.15 << 1 << 200.0 << 200.0 << true << 0.0 << 0;
    }

    void hornOverAStep()
    {
        QFETCH(Ints, ch0);
        QFETCH(Ints, durations);
        QFETCH(double, speed);
        QFETCH(int, step);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, arrives);
        QFETCH(double, arrivalMs);
        QFETCH(int, neededMs);
        const TimelineModel model(timelineSequence(durations, ch0, {}, speed));
        const HornStep horn = model.horn(step, 0);
        QCOMPARE(horn.commanded, ch0[step]);
        QCOMPARE(horn.startPosition, start);
        QCOMPARE(horn.endPosition, end);
        QCOMPARE(horn.arrives, arrives);
        QCOMPARE(horn.arrivalMs, arrivalMs);
        QCOMPARE(horn.neededMs, neededMs);
        // A channel that is never moved stays on the centre.
        const HornStep still = model.horn(step, 7);
        QCOMPARE(still.startPosition, double(kCentre));
        QVERIFY(still.arrives);
        QCOMPARE(still.neededMs, 0);
    }

    void hornAtAnyTime_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("position");
        // 248 -> 128 for 100 ms (not there), then back to 248 for 200 ms.
        QTest::newRow("start: the last step's position") << 0.0 << 248.0;
        // 50 ms are 40 units: 248 - 40 = 208. At 150 ms, 50 ms after step 1 began at 168, the horn
        // passes the same 208 on its way back.
        QTest::newRow("on the way down") << 50.0 << 208.0;
        QTest::newRow("between whole ms") << 12.5 << 238.0;
        QTest::newRow("end of step 0") << 100.0 << 168.0;
        QTest::newRow("on the way back up") << 150.0 << 208.0;
        QTest::newRow("arrived") << 200.0 << 248.0;
        QTest::newRow("stays there") << 250.0 << 248.0;
        QTest::newRow("the total") << 300.0 << 248.0;
        QTest::newRow("before the start") << -10.0 << 248.0;
        // The time does not wrap round to 1000 - 3 * 300 = 100, where the horn would be at 168;
        // after the end the final position holds.
        QTest::newRow("after the end") << 1000.0 << 248.0;
    }

    void hornAtAnyTime()
    {
        QFETCH(double, ms);
        QFETCH(double, position);
        const TimelineModel model(timelineSequence({100, 200}, {128, 248}));
        QCOMPARE(model.hornPositionAt(0, ms), position);
        QCOMPARE(model.hornPositionAt(3, ms), double(kCentre));
    }

    // The sequence repeats: the horns start where the last step put them.
    void hornsStartOnTheLastStep()
    {
        TimelineSequence s = timelineSequence({100, 100, 100}, {10, 20, 30}, {200, 100, 50});
        // Channel 11 gets a value of its own, so the loop would notice a start taken from a wrong
        // channel or from an earlier step.
        s.steps[2].position[11] = 255;
        TimelineModel model(s);
        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(model.startPosition(c), int(s.steps[2].position[c]));
            QCOMPARE(model.horn(0, c).startPosition, double(s.steps[2].position[c]));
        }
        QCOMPARE(model.hornPositionAt(11, 0), 255.0);

        // Moving the last step moves the start.
        model.setPosition(2, 0, 128);
        QCOMPARE(model.startPosition(0), 128);
        QCOMPARE(model.horn(0, 0).startPosition, 128.0);

        // A sequence of one step never moves, however short.
        const TimelineModel one(timelineSequence({0}, {0}));
        // The only step is also the last, so the horn starts on its target 0 and has arrived even
        // in 0 ms.
        QCOMPARE(one.horn(0, 0).startPosition, 0.0);
        QVERIFY(one.horn(0, 0).arrives);
        QCOMPARE(one.tooShortListing(), QStringList{TimelineModel::allLongEnoughText()});

        const TimelineModel none;
        QCOMPARE(none.stepCount(), 0);
        QCOMPARE(none.totalMs(), 0);
        QCOMPARE(none.startPosition(0), kCentre);
        QCOMPARE(none.hornPositionAt(0, 10), double(kCentre));
        QCOMPARE(none.tooShortListing(), QStringList{QStringLiteral("All steps are long enough")});
    }

    void tooShortTexts_data()
    {
        QTest::addColumn<Ints>("ch0");
        QTest::addColumn<Ints>("ch1");
        QTest::addColumn<Ints>("durations");
        QTest::addColumn<QStringList>("listing");
        const QStringList allFine{QStringLiteral("All steps are long enough")};
        // Step 0 lasts 1000 ms, long enough for the way from 255 to 128, so only step 1 is listed.
        QTest::newRow("127 units need 159 ms")
            << Ints{128, 255} << Ints{} << Ints{1000, 100}
            << QStringList{QStringLiteral("Step 1, Ch0: needs 159 ms, lasts 100 ms")};
        QTest::newRow("exactly 150 ms are long enough")
            << Ints{128, 248} << Ints{} << Ints{150, 150} << allFine;
        QTest::newRow("149 ms are not")
            << Ints{128, 248} << Ints{} << Ints{149, 150}
            << QStringList{QStringLiteral("Step 0, Ch0: needs 150 ms, lasts 149 ms")};
        // Step 0 leaves the horn at 175; step 1 needs 100 ms from there, not 319.
        QTest::newRow("needed from where the horn stands")
            << Ints{0, 255, 255} << Ints{} << Ints{100, 100, 1000}
            << QStringList{QStringLiteral("Step 0, Ch0: needs 319 ms, lasts 100 ms")};
        // Channel 0 starts at 128 and step 0 sends it to 0: 160 ms needed, and after 100 ms it is
        // at 48. From there to 255 are 207 units, 258.75 ms, shown as 259; it gets to 128, which
        // is what step 2 commands. Channel 1 starts at 0, gets to 80 in step 0 and makes the
        // remaining 48 units in step 1 in 60 ms, so only steps 0 and 2 are listed for it.
        QTest::newRow("step order, then channel order")
            << Ints{0, 255, 128} << Ints{128, 128, 0} << Ints{100, 100, 100}
            << QStringList{QStringLiteral("Step 0, Ch0: needs 160 ms, lasts 100 ms"),
                           QStringLiteral("Step 0, Ch1: needs 160 ms, lasts 100 ms"),
                           QStringLiteral("Step 1, Ch0: needs 259 ms, lasts 100 ms"),
                           QStringLiteral("Step 2, Ch1: needs 160 ms, lasts 100 ms")};
        QTest::newRow("a step of 0 ms")
            << Ints{128, 200} << Ints{} << Ints{0, 100}
            << QStringList{QStringLiteral("Step 0, Ch0: needs 90 ms, lasts 0 ms")};
        QTest::newRow("a step of 0 ms on the position already")
            << Ints{128, 128} << Ints{} << Ints{0, 100} << allFine;
        QTest::newRow("no steps") << Ints{} << Ints{} << Ints{} << allFine;
    }

    void tooShortTexts()
    {
        QFETCH(Ints, ch0);
        QFETCH(Ints, ch1);
        QFETCH(Ints, durations);
        QFETCH(QStringList, listing);
        const TimelineModel model(timelineSequence(durations, ch0, ch1));
        QCOMPARE(model.tooShortListing(), listing);
        const std::vector<TooShortStep> entries = model.tooShortSteps();
        // tooShortTexts is empty when nothing is too short, where tooShortListing gives one line
        // saying so.
        QCOMPARE(model.tooShortTexts(), entries.empty() ? QStringList{} : listing);
        for (const TooShortStep &entry : entries) {
            // A listed step must agree with the prediction for its horn, so that the list and horn
            // cannot tell different stories.
            QVERIFY(!model.horn(entry.step, entry.channel).arrives);
            QCOMPARE(entry.neededMs, model.horn(entry.step, entry.channel).neededMs);
            QCOMPARE(entry.durationMs, model.durationMs(entry.step));
        }
    }

    // The labels are the configuration's, whatever they hold.
    void tooShortTextsUseTheLabels()
    {
        TimelineSequence s = timelineSequence({100, 100, 100}, {0, 255, 128}, {128, 128, 0});
        s.channels.label[0] = QStringLiteral("Head");
        // A %2 inside a label would be taken for a placeholder if a later arg() call filled in the
        // numbers. The label has to come out as it went in.
        s.channels.label[1] = QStringLiteral("%2 grip");
        TimelineModel model(s);
        // value() gives an empty string for a missing entry, so a list with too few lines fails
        // the comparison instead of reading past its end.
        QCOMPARE(model.tooShortTexts().value(1),
                 QStringLiteral("Step 0, %2 grip: needs 160 ms, lasts 100 ms"));
        QCOMPARE(model.tooShortTexts().value(2),
                 QStringLiteral("Step 1, Head: needs 259 ms, lasts 100 ms"));

        // Passing the channels again must be enough to renew the texts, though no step was
        // changed.
        s.channels.label[0] = QStringLiteral("Neck");
        model.setChannels(s.channels);
        QCOMPARE(model.tooShortTexts().value(0),
                 QStringLiteral("Step 0, Neck: needs 160 ms, lasts 100 ms"));
    }

    // Only the shown channels are listed; the others are still predicted.
    void channelCountLimitsTheList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("listed");
        // A channel is listed when its number is below the count, so a count of 6 shows channel 5
        // and a count of 5 hides it.
        QTest::newRow("all twelve") << 12 << Ints{0, 5, 11};
        QTest::newRow("six") << 6 << Ints{0, 5};
        QTest::newRow("five") << 5 << Ints{0};
        QTest::newRow("one") << 1 << Ints{0};
        QTest::newRow("none") << 0 << Ints{};
        QTest::newRow("more than twelve are twelve") << 20 << Ints{0, 5, 11};
    }

    void channelCountLimitsTheList()
    {
        QFETCH(int, count);
        QFETCH(Ints, listed);
        TimelineSequence s = timelineSequence({100, 100}, {});
        for (int c : {0, 5, 11})
            s.steps[0].position[c] = 255; // 159 ms from the centre
        // Step 0 gets the horn from 128 to 208 in its 100 ms; the way back in step 1 is 80 units,
        // exactly 100 ms, so only step 0 is listed and a channel appears once.
        s.channels.count = count;
        const TimelineModel built(s);

        // The same sequence is reached here through the setters, so the count must take effect
        // after construction too.
        TimelineModel changed(timelineSequence({100, 100}, {}));
        for (int c : {0, 5, 11})
            changed.setPosition(0, c, 255);
        TimelineChannels channels = defaultTimelineChannels();
        channels.count = count;
        changed.setChannels(channels);

        // One pointer is to const and the other is not; the cast gives both the same type, without
        // which the list's type could not be deduced.
        for (const TimelineModel *model : {&built, static_cast<const TimelineModel *>(&changed)}) {
            Ints channelsListed;
            for (const TooShortStep &entry : model->tooShortSteps())
                channelsListed << entry.channel;
            QCOMPARE(channelsListed, listed);
            QCOMPARE(model->channelCount(), std::clamp(count, 0, kChannels));
            QVERIFY(!model->horn(0, 11).arrives);
        }
    }

    // The speed changes the prediction and the list at once.
    void speedChanges_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QStringList>("listing");
        // 248 -> 128 in 120 ms, then 1000 ms to get back.
        QTest::newRow("0.15 s: 150 ms needed")
            << 0.15 << QStringList{QStringLiteral("Step 0, Ch0: needs 150 ms, lasts 120 ms")};
        // At 0.12 s a unit takes 1 ms, so 120 units fill the 120 ms exactly, and arriving at the
        // end is in time.
        QTest::newRow("0.12 s: exactly 120 ms")
            << 0.12 << QStringList{QStringLiteral("All steps are long enough")};
        QTest::newRow("0.3 s: 300 ms needed")
            << 0.3 << QStringList{QStringLiteral("Step 0, Ch0: needs 300 ms, lasts 120 ms")};
        QTest::newRow("1 s: the slowest")
            << 1.0 << QStringList{QStringLiteral("Step 0, Ch0: needs 1000 ms, lasts 120 ms")};
        QTest::newRow("faster than the fastest is the fastest")
            << 0.01 << QStringList{QStringLiteral("All steps are long enough")};
        QTest::newRow("slower than the slowest is the slowest")
            << 5.0 << QStringList{QStringLiteral("Step 0, Ch0: needs 1000 ms, lasts 120 ms")};
    }

    void speedChanges()
    {
        QFETCH(double, speed);
        QFETCH(QStringList, listing);
        const TimelineSequence s = timelineSequence({120, 1000}, {128, 248});
        TimelineModel model(s);
        model.setServoSpeed(speed);
        QCOMPARE(model.tooShortListing(), listing);
        TimelineSequence rebuilt = s;
        rebuilt.servoSpeed = speed;
        QCOMPARE(TimelineModel(rebuilt).tooShortListing(), listing);
        QCOMPARE(model.servoSpeed(), ServoSpeed(speed));
        // Back at the default, the first result again.
        model.setServoSpeed(ServoSpeed::kDefault);
        QCOMPARE(model.tooShortListing(),
                 QStringList{QStringLiteral("Step 0, Ch0: needs 150 ms, lasts 120 ms")});
        // 120 ms at 0.8 units a millisecond are 96 units, so the horn ends at 152; anything left
        // over from the other speed would show here.
        QCOMPARE(model.horn(0, 0).endPosition, 248.0 - 96.0);
    }
};

QTEST_APPLESS_MAIN(TestTimelineModel)
#include "tst_timelinemodel.moc"
