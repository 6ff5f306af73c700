// Changing the timeline's model: one duration or one position at a time
// comes to what a rebuild computes; the limits and snapping a drag keeps to;
// the description of a sequence from the program's data.

#include "support/TimelineSequences.h"
#include "timeline/TimelineModel.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <memory>

using namespace seq;
using Ints = QList<int>;
using test::timelineSequence;

// The slots share no state: each builds its own sequence and model, so they can run alone or in
// any order.
class TestTimelineEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A limit is an offset from position 128, and the sum is kept within a byte. For example, -20
    // and 40 give 128 - 20 = 108 and 128 + 40 = 168, while -300 and 300 end at 0 and 255.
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
        // The lower limit wins: 128 + 30 = 158, and the upper one, 128 - 10 = 118, is raised to
        // it, which leaves a single position.
        QTest::newRow("the upper below the lower") << 30 << -10 << 158 << 158;
    }

    void limits()
    {
        QFETCH(int, limitMin);
        QFETCH(int, limitMax);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        TimelineSequence s = timelineSequence({100}, {});
        s.channels.limitMin[4] = limitMin;
        s.channels.limitMax[4] = limitMax;
        const TimelineModel model(s);
        QCOMPARE(model.lowestPosition(4), lowest);
        QCOMPARE(model.highestPosition(4), highest);
        // -5 and 300 lie outside a byte, so they must come back as the two ends in every row. 160
        // is inside most ranges but above the crossed one, where it becomes 158.
        QCOMPARE(model.positionWithinLimits(4, -5), lowest);
        QCOMPARE(model.positionWithinLimits(4, 300), highest);
        QCOMPARE(model.positionWithinLimits(4, 160), std::clamp(160, lowest, highest));
        // Channel 4 alone was given new limits; its neighbour must still have the default, 128 -
        // 127 = 1.
        QCOMPARE(model.lowestPosition(3), 1);
    }

    // Rounding is to the nearest multiple of 20, with a half going up: 29 / 20 = 1.45 gives 20, 31
    // / 20 = 1.55 gives 40.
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
        // 32750 / 20 = 1637.5 goes up to 1638, which is 32760 ms. The next multiple, 32780, would
        // no longer fit a signed 16-bit step time, whose largest value is 32767.
        QTest::newRow("the longest multiple of 20") << 32750.0 << 32760;
        QTest::newRow("beyond the longest") << 40000.0 << 32760;
        // Comparisons with NaN are false, so a plain clamp would hand it on, and converting it to
        // int is undefined. The result has to be a definite 0.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }

    void snappedDurations()
    {
        QFETCH(double, ms);
        QFETCH(int, snapped);
        QCOMPARE(TimelineModel::snappedDuration(ms), snapped);
    }

    // The shown steps and a store sequence give the same description.
    void fromTheProgramsData()
    {
        auto d = std::make_unique<Declaration>();
        Steps shown(4);
        d->config.ChannelCount = 3;
        d->config.ChannelLabel[2] = QStringLiteral("Tail");
        d->config.ConstraintMin[2] = -40;
        d->config.ConstraintMax[2] = 60;
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < kChannels; ++c) {
                // The value depends on both step and channel, so a mix-up of the two indices shows
                // up in the comparisons below.
                shown[k].positions[c] = std::uint8_t(10 * k + c + 1);
                d->store.Sequences[5].position(c, k) = std::uint8_t(10 * k + c + 1);
            }
            shown[k].durationMs = 100 * (k + 1);
            d->store.Sequences[5].StepTime[k] = std::int16_t(100 * (k + 1));
        }
        shown[3].durationMs = 999; // beyond the steps asked for
        // The fourth step is cut off before the conversion, so its 999 ms must not turn up in the
        // total.
        shown.resize(3);

        // Break marks come from the callback, not from the steps; here step 1 is the one that has
        // a mark. Labels, limits and the channel count come from the configuration.
        const TimelineSequence buffer = TimelineSequence::fromSteps(
            shown, [](int step) { return step == 1; }, d->config);
        QCOMPARE(buffer.steps.size(), std::size_t(3));
        // The largest value written, 10 * 2 + 11 + 1 = 32, is found in the last step's last
        // channel and nowhere else.
        QCOMPARE(int(buffer.steps[2].position[11]), 32);
        QCOMPARE(buffer.steps[2].durationMs, 300);
        QCOMPARE(buffer.steps[1].breakSet, true);
        QCOMPARE(buffer.steps[0].breakSet, false);
        QCOMPARE(buffer.channels.count, 3);
        QCOMPARE(buffer.channels.label[2], QStringLiteral("Tail"));
        QCOMPARE(buffer.channels.limitMin[2], -40);
        QCOMPARE(buffer.channels.limitMax[2], 60);
        QCOMPARE(buffer.servoSpeed, ServoSpeed::kDefault);

        // A store record is given the channel settings from outside and the number of steps to
        // take, 3, so the result can match the shown steps.
        const TimelineSequence store =
            TimelineSequence::fromRecord(d->store.Sequences[5], 3, buffer.channels);
        QCOMPARE(store.channels, buffer.channels);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(store.steps[k].position, buffer.steps[k].position);
            QCOMPARE(store.steps[k].durationMs, buffer.steps[k].durationMs);
            // The store's description has no breaks, even at step 1, where the shown steps had
            // one. This is the one field in which the two differ here.
            QVERIFY(!store.steps[k].breakSet);
        }
        QCOMPARE(TimelineModel(buffer).totalMs(), 600);
    }

    // Random edits, one at a time, give what a model built afresh from the
    // edited steps gives: times, every horn of every step, and the list.
    void incrementalIsARebuild_data()
    {
        // A fixed seed per row makes a failing run repeat with the same edits, so the edit number
        // in the message can be used to find it again.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("edits");
        QTest::newRow("one step") << 11u << 1 << 200;
        QTest::newRow("two steps") << 12u << 2 << 400;
        QTest::newRow("twenty steps") << 13u << 20 << 2000;
        QTest::newRow("a full sequence") << 14u << kSteps << 600;
    }

    // Each edit is made twice, on the plain sequence and through the model's own setter; a model
    // built from the sequence then gives the expected values. Comparing after every edit, not just
    // at the end, points to the first one that went wrong and keeps a later edit from covering it
    // up.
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

        TimelineSequence edited = timelineSequence({}, {});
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
            // Of the 20 kinds, 0 to 8 change a duration, 9 to 18 a position and 19 the servo
            // speed. Kinds 0 and 9 draw from the full range, 0 to 32767 ms or 0 to 255, instead of
            // the short lists.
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
                // bounded(96) ends at 95, so the speed runs from 0.05 to about 1.00 and is never
                // zero.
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
                    // There is no tolerance: an edit has to leave exactly the values that a
                    // rebuild computes.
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
        // Steps 0 and 1 and channels 0 to 11 exist, so step 2 and channel 12 are the first indices
        // past the end, and -1 is the first before the start.
        TimelineModel model(timelineSequence({100, 200}, {128, 248}));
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
        // Out-of-range positions must stop at the ends and not wrap: cut down to a byte, 300 would
        // become 44 and -4 would become 252.
        model.setPosition(0, 0, 300);
        QCOMPARE(model.commanded(0, 0), 255);
        model.setPosition(0, 0, -4);
        QCOMPARE(model.commanded(0, 0), 0);
    }
};

// No application object is needed, since the tests call the model directly and wait for no event.
QTEST_APPLESS_MAIN(TestTimelineEdits)
#include "tst_timelineedits.moc"
