// The timeline's model of a sequence: step times, the commanded and the
// predicted horn positions, the steps that end before a horn arrives, and
// incremental changes that must come to what a rebuild computes.

#include "timeline/TimelineModel.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace seq;

namespace {

using Ints = QList<int>;

TimelineChannels defaultChannels()
{
    TimelineChannels channels;
    for (int c = 0; c < kChannels; ++c) {
        channels.label[c] = QStringLiteral("Ch%1").arg(c);
        channels.limitMin[c] = -127;
        channels.limitMax[c] = 127;
    }
    return channels;
}

// One step per duration, every channel at the centre but channel 0 (`ch0`, one
// position per step) and channel 1 (`ch1`, when given).
TimelineSequence sequence(const Ints &durations, const Ints &ch0, const Ints &ch1 = {},
                          double speed = ServoSpeed::kDefault)
{
    TimelineSequence s;
    s.channels = defaultChannels();
    s.servoSpeed = speed;
    for (int k = 0; k < durations.size(); ++k) {
        TimelineStep step;
        step.position.fill(kCentre);
        step.position[0] = std::uint8_t(ch0.value(k, kCentre));
        step.position[1] = std::uint8_t(ch1.value(k, kCentre));
        step.durationMs = durations[k];
        s.steps.push_back(step);
    }
    return s;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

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
        QTest::newRow("durations within the store's range")
            << Ints{-5, 40000, 20} << Ints{0, 0, 32767} << Ints{0, 32767, 20} << 32787;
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
        const TimelineModel model(sequence(durations, {}));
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
        QTest::newRow("start") << three << 0.0 << 0;
        QTest::newRow("just before the end of step 0") << three << 99.9 << 0;
        QTest::newRow("a step of 0 ms holds no time") << three << 100.0 << 2;
        QTest::newRow("inside the last") << three << 149.0 << 2;
        QTest::newRow("the total is the last step") << three << 150.0 << 2;
        QTest::newRow("after the total") << three << 1e9 << 2;
        QTest::newRow("before the start") << three << -5.0 << 0;
        QTest::newRow("not a number is the start") << three << kNaN << 0;
        QTest::newRow("a first step of 0 ms") << Ints{0, 100} << 0.0 << 1;
        QTest::newRow("all steps of 0 ms: the last") << Ints{0, 0, 0} << 0.0 << 2;
        QTest::newRow("no steps") << Ints{} << 10.0 << -1;
    }

    void stepUnderATime()
    {
        QFETCH(Ints, durations);
        QFETCH(double, ms);
        QFETCH(int, step);
        Ints ch0;
        for (int k = 0; k < durations.size(); ++k)
            ch0 << 10 * (k + 1);
        const TimelineModel model(sequence(durations, ch0));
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
        QTest::newRow("120 units in 100 ms: not there")
            << swing << Ints{100, 200} << 0.15 << 0 << 248.0 << 168.0 << false << 150.0 << 150;
        QTest::newRow("the next step takes it on from there")
            << swing << Ints{100, 200} << 0.15 << 1 << 168.0 << 248.0 << true << 200.0 << 100;
        QTest::newRow("arriving exactly at the end is in time")
            << swing << Ints{150, 150} << 0.15 << 0 << 248.0 << 128.0 << true << 150.0 << 150;
        QTest::newRow("127 units need 159 ms") << Ints{128, 255} << Ints{158, 159} << 0.15 << 0
                                               << 255.0 << 128.6 << false << 158.75 << 159;
        QTest::newRow("and from 128.6 they need 158")
            << Ints{128, 255} << Ints{158, 159} << 0.15 << 1 << 128.6 << 255.0 << true << 316.0
            << 158;
        QTest::newRow("already there")
            << Ints{100, 100} << Ints{50, 50} << 0.15 << 1 << 100.0 << 100.0 << true << 50.0 << 0;
        QTest::newRow("a slower servo: 40 units in 100 ms")
            << swing << Ints{100, 200} << 0.3 << 0 << 248.0 << 208.0 << false << 300.0 << 300;
        QTest::newRow("a slower servo, the step after")
            << swing << Ints{100, 200} << 0.3 << 1 << 208.0 << 248.0 << true << 200.0 << 100;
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
        const TimelineModel model(sequence(durations, ch0, {}, speed));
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
        QTest::newRow("on the way down") << 50.0 << 208.0;
        QTest::newRow("between whole ms") << 12.5 << 238.0;
        QTest::newRow("end of step 0") << 100.0 << 168.0;
        QTest::newRow("on the way back up") << 150.0 << 208.0;
        QTest::newRow("arrived") << 200.0 << 248.0;
        QTest::newRow("stays there") << 250.0 << 248.0;
        QTest::newRow("the total") << 300.0 << 248.0;
        QTest::newRow("before the start") << -10.0 << 248.0;
        QTest::newRow("after the end") << 1000.0 << 248.0;
    }

    void hornAtAnyTime()
    {
        QFETCH(double, ms);
        QFETCH(double, position);
        const TimelineModel model(sequence({100, 200}, {128, 248}));
        QCOMPARE(model.hornPositionAt(0, ms), position);
        QCOMPARE(model.hornPositionAt(3, ms), double(kCentre));
    }

    // The sequence repeats: the horns start where the last step put them.
    void hornsStartOnTheLastStep()
    {
        TimelineSequence s = sequence({100, 100, 100}, {10, 20, 30}, {200, 100, 50});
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
        const TimelineModel one(sequence({0}, {0}));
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
        const TimelineModel model(sequence(durations, ch0, ch1));
        QCOMPARE(model.tooShortListing(), listing);
        const std::vector<TooShortStep> entries = model.tooShortSteps();
        QCOMPARE(model.tooShortTexts(), entries.empty() ? QStringList{} : listing);
        for (const TooShortStep &entry : entries) {
            QVERIFY(!model.horn(entry.step, entry.channel).arrives);
            QCOMPARE(entry.neededMs, model.horn(entry.step, entry.channel).neededMs);
            QCOMPARE(entry.durationMs, model.durationMs(entry.step));
        }
    }

    // The labels are the configuration's, whatever they hold.
    void tooShortTextsUseTheLabels()
    {
        TimelineSequence s = sequence({100, 100, 100}, {0, 255, 128}, {128, 128, 0});
        s.channels.label[0] = QStringLiteral("Head");
        s.channels.label[1] = QStringLiteral("%2 grip");
        TimelineModel model(s);
        QCOMPARE(model.tooShortTexts().value(1),
                 QStringLiteral("Step 0, %2 grip: needs 160 ms, lasts 100 ms"));
        QCOMPARE(model.tooShortTexts().value(2),
                 QStringLiteral("Step 1, Head: needs 259 ms, lasts 100 ms"));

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
        TimelineSequence s = sequence({100, 100}, {});
        for (int c : {0, 5, 11})
            s.steps[0].position[c] = 255; // 159 ms from the centre
        s.channels.count = count;
        const TimelineModel built(s);

        TimelineModel changed(sequence({100, 100}, {}));
        for (int c : {0, 5, 11})
            changed.setPosition(0, c, 255);
        TimelineChannels channels = defaultChannels();
        channels.count = count;
        changed.setChannels(channels);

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
        const TimelineSequence s = sequence({120, 1000}, {128, 248});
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
        QCOMPARE(model.horn(0, 0).endPosition, 248.0 - 96.0);
    }

    void limits_data()
    {
        QTest::addColumn<int>("limitMin");
        QTest::addColumn<int>("limitMax");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("the defaults") << -127 << 127 << 1 << 255;
        QTest::newRow("narrow") << -20 << 40 << 108 << 168;
        QTest::newRow("down to 0") << -128 << 127 << 0 << 255;
        QTest::newRow("beyond the bytes") << -300 << 300 << 0 << 255;
        QTest::newRow("the upper below the lower") << 30 << -10 << 158 << 158;
    }

    void limits()
    {
        QFETCH(int, limitMin);
        QFETCH(int, limitMax);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        TimelineSequence s = sequence({100}, {});
        s.channels.limitMin[4] = limitMin;
        s.channels.limitMax[4] = limitMax;
        const TimelineModel model(s);
        QCOMPARE(model.lowestPosition(4), lowest);
        QCOMPARE(model.highestPosition(4), highest);
        QCOMPARE(model.positionWithinLimits(4, -5), lowest);
        QCOMPARE(model.positionWithinLimits(4, 300), highest);
        QCOMPARE(model.positionWithinLimits(4, 160), std::clamp(160, lowest, highest));
        QCOMPARE(model.lowestPosition(3), 1);
    }

    void snappedDurations_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("snapped");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("below half a snap") << 9.9 << 0;
        QTest::newRow("half a snap goes up") << 10.0 << 20;
        QTest::newRow("down to 20") << 29.0 << 20;
        QTest::newRow("up to 40") << 31.0 << 40;
        QTest::newRow("negative") << -50.0 << 0;
        QTest::newRow("the longest multiple of 20") << 32750.0 << 32760;
        QTest::newRow("beyond the longest") << 40000.0 << 32760;
        QTest::newRow("not a number") << kNaN << 0;
    }

    void snappedDurations()
    {
        QFETCH(double, ms);
        QFETCH(int, snapped);
        QCOMPARE(TimelineModel::snappedDuration(ms), snapped);
    }

    // The edit buffer's rows and a store sequence give the same description.
    void fromTheProgramsData()
    {
        auto d = std::make_unique<Declaration>();
        d->ChannelCount = 3;
        d->ChannelLabel[2] = QStringLiteral("Tail");
        d->ConstraintMin[2] = -40;
        d->ConstraintMax[2] = 60;
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < kChannels; ++c) {
                d->EditBuffer[k][c] = 10 * k + c + 1;
                d->Sequences[5].position(c, k) = std::uint8_t(10 * k + c + 1);
            }
            d->EditBuffer[k][kTimeRow] = 100 * (k + 1);
            d->Sequences[5].StepTime[k] = std::int16_t(100 * (k + 1));
        }
        d->EditBuffer[1][kBreakRow] = 1;
        d->EditBuffer[3][kTimeRow] = 999; // beyond the steps asked for

        const TimelineSequence buffer = TimelineSequence::fromEditBuffer(*d, 3);
        QCOMPARE(buffer.steps.size(), std::size_t(3));
        QCOMPARE(int(buffer.steps[2].position[11]), 32);
        QCOMPARE(buffer.steps[2].durationMs, 300);
        QCOMPARE(buffer.steps[1].breakSet, true);
        QCOMPARE(buffer.steps[0].breakSet, false);
        QCOMPARE(buffer.channels.count, 3);
        QCOMPARE(buffer.channels.label[2], QStringLiteral("Tail"));
        QCOMPARE(buffer.channels.limitMin[2], -40);
        QCOMPARE(buffer.channels.limitMax[2], 60);
        QCOMPARE(buffer.servoSpeed, ServoSpeed::kDefault);

        const TimelineSequence store =
            TimelineSequence::fromRecord(d->Sequences[5], 3, buffer.channels);
        QCOMPARE(store.channels, buffer.channels);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(store.steps[k].position, buffer.steps[k].position);
            QCOMPARE(store.steps[k].durationMs, buffer.steps[k].durationMs);
            QVERIFY(!store.steps[k].breakSet);
        }
        QCOMPARE(TimelineModel(buffer).totalMs(), 600);
    }

    // Random edits, one at a time, give what a model built afresh from the
    // edited steps gives: times, every horn of every step, and the list.
    void incrementalIsARebuild_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("edits");
        QTest::newRow("one step") << 11u << 1 << 200;
        QTest::newRow("two steps") << 12u << 2 << 400;
        QTest::newRow("twenty steps") << 13u << 20 << 2000;
        QTest::newRow("a full sequence") << 14u << kSteps << 600;
    }

    void incrementalIsARebuild()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        QFETCH(int, edits);
        QRandomGenerator random(seed);
        // Few positions and short and long steps, so that horns often arrive
        // late and often come back onto their earlier path.
        const Ints positions{0, 1, 64, 128, 129, 200, 255};
        const Ints durations{0, 20, 40, 60, 100, 160, 300, 1000};
        auto pick = [&random](const Ints &from) { return from[random.bounded(int(from.size()))]; };

        TimelineSequence edited = sequence({}, {});
        for (int k = 0; k < steps; ++k) {
            TimelineStep step;
            for (auto &p : step.position)
                p = std::uint8_t(pick(positions));
            step.durationMs = pick(durations);
            edited.steps.push_back(step);
        }
        TimelineModel model(edited);

        for (int i = 0; i < edits; ++i) {
            // The last step more often than by chance: it moves the start.
            const int k = random.bounded(4) == 0 ? steps - 1 : random.bounded(steps);
            const int c = random.bounded(kChannels);
            const int kind = random.bounded(20);
            if (kind < 9) {
                const int ms = kind == 0 ? random.bounded(32768) : pick(durations);
                edited.steps[k].durationMs = ms;
                model.setDuration(k, ms);
            } else if (kind < 19) {
                const int p = kind == 9 ? random.bounded(256) : pick(positions);
                edited.steps[k].position[c] = std::uint8_t(p);
                model.setPosition(k, c, p);
            } else {
                const double speed = 0.05 + 0.01 * random.bounded(96);
                edited.servoSpeed = speed;
                model.setServoSpeed(speed);
            }

            const TimelineModel rebuilt(edited);
            QCOMPARE(model.totalMs(), rebuilt.totalMs());
            for (int s = 0; s < steps; ++s) {
                QCOMPARE(model.stepStartMs(s), rebuilt.stepStartMs(s));
                QCOMPARE(model.step(s), rebuilt.step(s));
                for (int ch = 0; ch < kChannels; ++ch) {
                    const HornStep a = model.horn(s, ch);
                    const HornStep b = rebuilt.horn(s, ch);
                    if (a.startPosition != b.startPosition || a.endPosition != b.endPosition ||
                        a.arrives != b.arrives || a.arrivalMs != b.arrivalMs ||
                        a.neededMs != b.neededMs || a.commanded != b.commanded)
                        QFAIL(qPrintable(QStringLiteral("edit %1: step %2, channel %3 differs")
                                             .arg(i)
                                             .arg(s)
                                             .arg(ch)));
                }
            }
            QCOMPARE(model.tooShortSteps(), rebuilt.tooShortSteps());
        }
    }

    // Edits outside the sequence change nothing; values are kept in range.
    void editsOutsideChangeNothing()
    {
        TimelineModel model(sequence({100, 200}, {128, 248}));
        const QStringList before = model.tooShortListing();
        model.setDuration(-1, 5);
        model.setDuration(2, 5);
        model.setPosition(2, 0, 5);
        model.setPosition(0, 12, 5);
        model.setPosition(0, -1, 5);
        QCOMPARE(model.totalMs(), 300);
        QCOMPARE(model.tooShortListing(), before);

        model.setDuration(0, 99999);
        QCOMPARE(model.durationMs(0), 32767);
        QCOMPARE(model.totalMs(), 32767 + 200);
        model.setPosition(0, 0, 300);
        QCOMPARE(model.commanded(0, 0), 255);
        model.setPosition(0, 0, -4);
        QCOMPARE(model.commanded(0, 0), 0);
    }
};

QTEST_APPLESS_MAIN(TestTimelineModel)
#include "tst_timelinemodel.moc"
