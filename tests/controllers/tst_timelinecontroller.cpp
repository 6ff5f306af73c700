// The timeline window's logic without the window: the too-short list, the
// selection, the drags and their one change of the work each, scrubbing and
// how it follows changes of the work.

#include "audio/AudioTrack.h"
#include "controllers/BeatTargets.h"
#include "controllers/ChannelControls.h"
#include "controllers/TimelineController.h"
#include "data/Position.h"
#include "data/RowText.h"
#include "data/StepListModel.h"
#include "support/ChannelFakes.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

using namespace seq;
using namespace seq::test;

namespace {

// Records the captions of the outermost scopes, as the edit history takes them.
class RecordingChanges : public WorkChanges {
public:
    // Keeps the caption when the outermost scope opens. Captions in opened without a partner in
    // closed belong to a change that was begun and not finished.
    void aboutToChange(const QString &what) override
    {
        if (depth++ == 0)
            opened << what;
    }
    void changed() override
    {
        // Captions of inner scopes are not recorded, so the last opened one belongs to the scope
        // that ends here. A call without aboutToChange() before it would break this.
        if (--depth == 0)
            closed << opened.last();
    }
    int depth = 0;
    QStringList opened;
    QStringList closed;
};

// The controller with its real ChannelControls, over a fake panel, a recording output and a list
// without a window. A test loads steps, calls the controller as the window would, then looks at
// the model, the edit buffer, the row texts and what was sent. The timeline is declared last
// because it is built from the members above it.
struct Rig {
    Declaration d;
    test::FakeChannelPanel view;
    test::RecordingChannelOutput output;
    test::RowList list{d.store, d.edit};
    RecordingChanges changes;
    ChannelControls channels{list, d.config, view, output};
    TimelineController timeline{d.config, list, view, channels, changes};

    Rig()
    {
        DefaultConfig(d.config);
        // Closes the loop a real slider makes: a slider moved by the code calls back into the
        // channel controls, which send the position. The lambda holds this, so a Rig must not be
        // copied or moved.
        view.onSlider = [this](int c, int v) { channels.onSliderValueChanged(c, v); };
    }
    // LoadedSteps as "position of channel 0 .. / duration"; the other channels at the
    // centre. Written as the list and the edit buffer hold them after a load.
    void steps(const LoadedSteps &steps)
    {
        // Filling the list does not reach the timeline by itself, so the controller is told
        // afterwards, when rows and buffer are complete.
        loadSteps(list, steps);
        timeline.workChanged();
    }
};

} // namespace

// Most tests follow a drag through its stages: begin, preview in the model alone, then one named
// change of the work at the end, or none if it is cancelled or back where it began.
class TestTimelineController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The speed is the seconds a servo takes for 60 degrees, and two units are one degree. 127
    // units are 63.5 degrees, at 0.15 that is 158.75 ms, and the needed time is rounded up to 159.
    void tooShortListing_data()
    {
        QTest::addColumn<LoadedSteps>("steps");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<QString>("label0");
        QTest::addColumn<QStringList>("expected");
        const QString ok = QStringLiteral("All steps are long enough");
        // The horns start on the last step's pose (128 here).
        QTest::newRow("127 units in 100 ms")
            << LoadedSteps{{{255}, 100}, {{128}, 1000}} << 0.15 << 12 << "Ch0"
            << QStringList{"Step 0, Ch0: needs 159 ms, lasts 100 ms"};
        QTest::newRow("127 units in 160 ms")
            << LoadedSteps{{{255}, 160}, {{128}, 1000}} << 0.15 << 12 << "Ch0" << QStringList{ok};
        // 120 units are 60 degrees and need exactly 150 ms. A step that lasts just as long as it
        // needs is not listed.
        QTest::newRow("exactly in time: 120 units in 150 ms")
            << LoadedSteps{{{248}, 150}, {{128}, 1000}} << 0.15 << 12 << "Ch0" << QStringList{ok};
        // The same move at half the pace: 63.5 / 60 * 0.30 s is 317.5 ms, rounded up to 318, so
        // 160 ms no longer suffice.
        QTest::newRow("slower servo")
            << LoadedSteps{{{255}, 160}, {{128}, 1000}} << 0.30 << 12 << "Ch0"
            << QStringList{"Step 0, Ch0: needs 318 ms, lasts 160 ms"};
        // Step 1 starts where step 0 left the horn (128 + 80), 80 units from 128.
        QTest::newRow("from where the horn stands")
            << LoadedSteps{{{255}, 100}, {{128}, 60}, {{128}, 1000}} << 0.15 << 12 << "Grip"
            << QStringList{"Step 0, Grip: needs 159 ms, lasts 100 ms",
                           "Step 1, Grip: needs 100 ms, lasts 60 ms"};
        // Channels 1 and 2 turn 72 and 68 units from the centre, which takes 90 and 85 ms. Channel
        // 0 stays at 128 and gives no entry.
        QTest::newRow("step order, then channel order")
            << LoadedSteps{{{128, 200, 60}, 40}, {{128}, 1000}} << 0.15 << 12 << "Ch0"
            << QStringList{"Step 0, Ch1: needs 90 ms, lasts 40 ms",
                           "Step 0, Ch2: needs 85 ms, lasts 40 ms"};
        // With two channels shown, channel 2 drops out although its move is as short of time as
        // before.
        QTest::newRow("a channel not shown is not listed")
            << LoadedSteps{{{128, 200, 60}, 40}, {{128}, 1000}} << 0.15 << 2 << "Ch0"
            << QStringList{"Step 0, Ch1: needs 90 ms, lasts 40 ms"};
        // An empty list gets its own text and is not reported as long enough.
        QTest::newRow("no steps") << LoadedSteps{} << 0.15 << 12 << "Ch0"
                                  << QStringList{"No steps"};
    }
    void tooShortListing()
    {
        QFETCH(LoadedSteps, steps);
        QFETCH(double, speed);
        QFETCH(int, channelCount);
        QFETCH(QString, label0);
        QFETCH(QStringList, expected);
        Rig rig;
        // The channel count and the label are set before the steps are loaded, so the model is
        // built with them in place.
        rig.d.config.ChannelCount = std::uint8_t(channelCount);
        rig.d.config.ChannelLabel[0] = label0;
        rig.steps(steps);
        rig.timeline.setServoSpeed(speed);
        QCOMPARE(rig.timeline.tooShortListing(), expected);
    }

    void speedChangesTheListAtOnce()
    {
        Rig rig;
        rig.steps({{{255}, 160}, {{128}, 1000}});
        QCOMPARE(rig.timeline.tooShortListing(), QStringList{"All steps are long enough"});
        QSignalSpy changed(&rig.timeline, &TimelineController::timelineChanged);
        rig.timeline.setServoSpeed(0.30);
        // One change of speed gives one signal, at once and without a run of the event loop.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.timeline.tooShortListing(),
                 QStringList{"Step 0, Ch0: needs 318 ms, lasts 160 ms"});
        // A value out of range is clamped, not refused: 5 becomes 1.0.
        rig.timeline.setServoSpeed(5); // kept within 0.05 .. 1.00
        QCOMPARE(rig.timeline.servoSpeed(), 1.0);
    }

    // Each channel's own speed decides its entries; the speed of all
    // channels sets every channel's again.
    void tooShortWithEachChannelsSpeed_data()
    {
        QTest::addColumn<QList<double>>("speeds"); // of channels 0, 1, 2
        QTest::addColumn<QStringList>("expected");
        // Channels 0, 1 and 2 turn 127, 72 and 68 units in 160 ms.
        QTest::newRow("all at 0.15")
            << QList<double>{0.15, 0.15, 0.15} << QStringList{"All steps are long enough"};
        // 72 units are 36 degrees: 36 / 60 * 0.40 s = 240 ms. The other two channels keep 0.15 and
        // stay within 160 ms.
        QTest::newRow("channel 1 slower") << QList<double>{0.15, 0.40, 0.15}
                                          << QStringList{"Step 0, Ch1: needs 240 ms, lasts 160 ms"};
        // Channel 2 needs 34 / 60 * 0.50 s = 283.3 ms, rounded up to 284. Channel 1 needs just 30
        // ms at 0.05 and is not listed.
        QTest::newRow("channels 0 and 2 slower, 1 faster")
            << QList<double>{0.30, 0.05, 0.50}
            << QStringList{"Step 0, Ch0: needs 318 ms, lasts 160 ms",
                           "Step 0, Ch2: needs 284 ms, lasts 160 ms"};
    }
    void tooShortWithEachChannelsSpeed()
    {
        QFETCH(QList<double>, speeds);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.steps({{{255, 200, 60}, 160}, {{128}, 1000}});
        for (int c = 0; c < int(speeds.size()); ++c)
            rig.timeline.setChannelSpeed(c, speeds[c]);
        QCOMPARE(rig.timeline.tooShortListing(), expected);
        // Compared as ServoSpeed, so the expected value goes through the same conversion as the
        // stored one.
        for (int c = 0; c < int(speeds.size()); ++c)
            QCOMPARE(rig.timeline.model().channelSpeed(c), ServoSpeed(speeds[c]));
        // Rebuilt from the work, the model keeps each channel's speed.
        rig.steps({{{255, 200, 60}, 160}, {{128}, 1000}});
        QCOMPARE(rig.timeline.tooShortListing(), expected);
        // The common speed overwrites the speeds set for single channels, so the entries vanish.
        rig.timeline.setServoSpeed(0.15);
        QCOMPARE(rig.timeline.tooShortListing(), QStringList{"All steps are long enough"});
    }

    void entriesAndClicksSelectTheirStep()
    {
        Rig rig;
        rig.steps({{{128}, 1000}, {{255}, 100}, {{128}, 40}, {{128}, 1000}});
        // Step 1 gets 80 of its 127 units done in 100 ms. Step 2 therefore has 80 units to go
        // back, which needs 100 ms and not 40. These two are the entries.
        QCOMPARE(rig.timeline.tooShortListing().size(), 2);
        // The argument is the index in the listing, not the step number: entry 1 belongs to step
        // 2.
        rig.timeline.activateTooShortEntry(1);
        QCOMPARE(rig.list.selectedIndex(), 2);
        rig.timeline.activateTooShortEntry(5); // no such entry
        QCOMPARE(rig.list.selectedIndex(), 2);
        rig.timeline.selectStep(0);
        QCOMPARE(rig.list.selectedIndex(), 0);
        // The start is the sum of the durations before the step, the end is that plus its own.
        QCOMPARE(rig.timeline.selectionDescription(),
                 QStringLiteral("Step 0 selected: 1000 ms, from 0 ms to 1000 ms"));
        QVERIFY(rig.output.steps.isEmpty()); // a click sends nothing
    }

    void keysWalkTheSteps()
    {
        Rig rig;
        rig.steps({{{128}, 100}, {{128}, 200}, {{128}, 300}});
        QCOMPARE(rig.timeline.selectionDescription(), QStringLiteral("No step selected"));
        // With nothing selected, next goes to the first step.
        rig.timeline.selectNext();
        QCOMPARE(rig.list.selectedIndex(), 0);
        // At either end the selection stays where it is and does not wrap around.
        rig.timeline.selectPrevious();
        QCOMPARE(rig.list.selectedIndex(), 0);
        rig.timeline.selectLast();
        QCOMPARE(rig.list.selectedIndex(), 2);
        rig.timeline.selectNext();
        QCOMPARE(rig.list.selectedIndex(), 2);
        rig.timeline.selectPrevious();
        QCOMPARE(rig.list.selectedIndex(), 1);
        QCOMPARE(rig.timeline.selectionDescription(),
                 QStringLiteral("Step 1 selected: 200 ms, from 100 ms to 300 ms"));
        rig.timeline.selectFirst();
        QCOMPARE(rig.list.selectedIndex(), 0);
    }

    void doubleClickShowsAndSendsTheStep()
    {
        Rig rig;
        rig.steps({{{128}, 100}, {{90, 200}, 200}});
        // Unlike selectStep(), this also poses the servos: it selects the row, moves the sliders
        // and sends the step.
        rig.timeline.activateStep(1);
        QCOMPARE(rig.list.selectedIndex(), 1);
        QCOMPARE(rig.view.sliders[0], 90);
        QCOMPARE(rig.view.sliders[1], 200);
        // The whole step goes out as one message, although two sliders have moved.
        QCOMPARE(rig.output.steps.size(), 1);
        QCOMPARE(int(rig.output.steps[0].positions[0]), 90);
        QCOMPARE(rig.view.stepLabel, stepLabelText(1));
    }

    void durationDrag_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("expected");
        // The step's end is rounded, not its duration. The step starts at 500 ms, so 1234 puts the
        // end at 1734, which goes to 1740 and leaves 1240.
        QTest::newRow("to the nearest 20 ms") << 1234.0 << 1240;
        // The end at 1750 lies between 1740 and 1760 and goes up. One millisecond less goes down
        // to 1740.
        QTest::newRow("half way rounds up") << 1250.0 << 1260;
        QTest::newRow("just below half way") << 1249.0 << 1240;
        QTest::newRow("not below 0") << -50.0 << 0;
        // The duration is capped at 32767, which puts the end at 33267. The nearest grid point is
        // 33260, so 32760 remains and the cap still holds after rounding.
        QTest::newRow("not above the store's 32767") << 40000.0 << 32760;
    }
    void durationDrag()
    {
        QFETCH(double, to);
        QFETCH(int, expected);
        Rig rig;
        rig.steps({{{128}, 500}, {{255}, 1000}, {{128}, 300}});
        // The break marker is put on the row to see that the commit keeps it.
        rig.list.setRowText(1, rig.list.rowText(1) + breakMarker());
        rig.d.store.SequencesChanged = false;
        const QString before = rig.list.rowText(1);

        QVERIFY(rig.timeline.beginDurationDrag(1));
        QCOMPARE(rig.timeline.dragDurationTo(to), expected);
        // A preview: the model follows, the work not yet.
        QCOMPARE(rig.timeline.model().durationMs(1), expected);
        // The other two steps last 500 and 300 ms, so the preview must have shifted what follows
        // the dragged step.
        QCOMPARE(rig.timeline.model().totalMs(), 800 + expected);
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], 1000);
        QCOMPARE(rig.list.rowText(1), before);
        QVERIFY(rig.changes.opened.isEmpty());

        rig.timeline.endDrag();
        QCOMPARE(rig.changes.closed, QStringList{"Change Duration"});
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], expected);
        QCOMPARE(parseRow(rig.list.rowText(1)).durationMs, expected);
        // The new number takes the place of the old one, with the two blanks of a loaded row and
        // the marker behind it.
        QVERIFY(rig.list.rowText(1).endsWith(QString::number(expected) + "  ms\t" + breakMarker()));
        QVERIFY(rig.d.store.SequencesChanged);
        // After the end there is no drag left to report.
        QVERIFY(!rig.timeline.drag());
    }

    // The audio track's markers: a dragged edge that comes near one lands on
    // the board's grid point nearest to it (at most 10 ms from it), anywhere
    // else on the grid point nearest to where it was dragged.
    void durationDragSnapsToMarkers_data()
    {
        QTest::addColumn<QList<qint64>>("markers");
        QTest::addColumn<double>("withinMs");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("expected");
        // Step 1 starts at 500 ms.
        const QList<qint64> beat{1333, 1345, 2017};
        QTest::newRow("on a marker") << beat << 10.0 << 833.0 << 840;
        // The end is at 1323. The marker at 1333 is exactly 10 ms away, which still counts, and
        // its grid point 1340 gives 840. Without the marker it would be 1320 and 820.
        QTest::newRow("within reach, before it") << beat << 10.0 << 823.0 << 840;
        // The end at 1342 is 3 ms from 1345 and 9 ms from 1333. The nearer marker wins, and its
        // nearest grid point is 1340.
        QTest::newRow("the nearer of two") << beat << 10.0 << 842.0 << 840;
        // The end at 1345 alone would go to 1340. The marker at 1351 is within reach and lies
        // nearer to 1360, so the duration becomes 860.
        QTest::newRow("the marker picks the grid point")
            << QList<qint64>{1351} << 10.0 << 845.0 << 860;
        // The end at 1990 is 27 ms from the marker at 2017. That is too far for a reach of 10, so
        // the plain grid gives 2000; with a reach of 30, in the next row, the marker leads to
        // 2020.
        QTest::newRow("beyond reach: 20 ms") << beat << 10.0 << 1490.0 << 1500;
        QTest::newRow("reach follows the zoom") << beat << 30.0 << 1490.0 << 1520;
        QTest::newRow("no reach: 20 ms") << beat << 0.0 << 833.0 << 840;
        QTest::newRow("a marker at the step's start is no duration")
            << QList<qint64>{500} << 10.0 << 4.0 << 0;
        // The marker at 33270 would allow a longer step, but the limit of the store goes before
        // the snap.
        QTest::newRow("not above the store's 32767")
            << QList<qint64>{500 + 32770} << 10.0 << 32768.0 << 32760;
    }
    void durationDragSnapsToMarkers()
    {
        QFETCH(QList<qint64>, markers);
        QFETCH(double, withinMs);
        QFETCH(double, to);
        QFETCH(int, expected);
        Rig rig;
        rig.steps({{{128}, 500}, {{255}, 1000}, {{128}, 300}});
        audio::AudioTrack track;
        audio::AudioTrackState state;
        state.markers = audio::AudioMarkers(markers);
        track.setState(state);
        // The reach is in milliseconds; the caller derives it from the zoom, so the controller
        // needs no pixels.
        rig.timeline.setMarkerSnap(&track, withinMs);

        QVERIFY(rig.timeline.beginDurationDrag(1));
        QCOMPARE(rig.timeline.dragDurationTo(to), expected);
        QCOMPARE(rig.timeline.model().durationMs(1), expected);
        rig.timeline.endDrag();
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], expected);
        QCOMPARE(rig.changes.closed, QStringList{"Change Duration"});
    }

    // After a step the board cannot play as shown, a dragged edge still goes
    // on the grid by its time from the start, not by its duration.
    void aDraggedEdgeGoesOnTheGridAfterAnOffGridStep()
    {
        Rig rig;
        rig.steps({{{128}, 505}, {{255}, 1000}, {{128}, 300}});
        QVERIFY(rig.timeline.beginDurationDrag(1));
        // The step starts at 505, so 700 puts the end at 1205. It goes to 1200, and the duration
        // of 695 is itself no multiple of 20.
        QCOMPARE(rig.timeline.dragDurationTo(700), 695);
        QCOMPARE(rig.timeline.model().stepEndMs(1), 1200);
        rig.timeline.endDrag();
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], 695);
    }

    // The drift the board's playing would make, and the fit as one change.
    void fitToTheBoardsGrid()
    {
        Rig rig;
        rig.steps({{{128}, 510}, {{255}, 510}, {{128}, 500}, {{90}, 499}, {{128}, -40}});
        const BoardDrift drift = rig.timeline.boardDrift();
        // Steps 0, 1 and 3 last no multiple of 20 ms. The step of -40 ms is not among them and
        // adds no time.
        QCOMPARE(drift.offGridSteps, (std::vector<int>{0, 1, 3}));
        // Each of these durations is lengthened to the next multiple of 20: 10 ms for each 510 and
        // 1 ms for 499, together 21.
        QCOMPARE(drift.endMs, qint64(21));
        QCOMPARE(rig.timeline.boardDriftText(),
                 QString("3 steps off the board's 20-ms grid: the board would end 21 ms late"));
        rig.d.store.SequencesChanged = false;

        QVERIFY(rig.timeline.fitToBoardGrid());
        // Five steps are passed over and four values change, yet the work sees a single change.
        QCOMPARE(rig.changes.closed, QStringList{"Fit to the Board's 20-ms Grid"});
        rig.timeline.workChanged(); // as the window's list tells it
        // Edges at 510, 1020, 1520, 2019 and 2019 become 520, 1020, 1520,
        // 2020 and 2020: each the nearest grid point.
        const QList<int> fitted{520, 500, 500, 500, 0};
        for (int k = 0; k < fitted.size(); ++k) {
            QCOMPARE(rig.d.edit.EditBuffer[k][kTimeRow], fitted[k]);
            QCOMPARE(parseRow(rig.list.rowText(k)).durationMs, fitted[k]);
            QCOMPARE(rig.timeline.model().durationMs(k), fitted[k]);
        }
        QVERIFY(rig.d.store.SequencesChanged);
        QVERIFY(rig.timeline.boardDrift().onGrid());
        QCOMPARE(rig.timeline.boardDriftText(), QString("Every step is on the board's 20-ms grid"));
        // On the grid, there is nothing to fit.
        QVERIFY(!rig.timeline.fitToBoardGrid());
        // The refused second call must not open an empty change in the history either.
        QCOMPARE(rig.changes.closed.size(), 1);
    }

    // Beats (or any other source) snap edges beside the markers.
    void moreEdgeTargets()
    {
        struct Beats : EdgeTargets {
            std::optional<qint64> nearestTarget(qint64 ms, qint64 withinMs) const override
            {
                // Integer division finds the nearest multiple of 500: for 1505 it is 1755 / 500 =
                // 3, so 1500, and with the 11 ms added the beat is 1511.
                const qint64 beat = (ms + 250) / 500 * 500 + 11; // every 500 ms, 11 ms late
                // A target exactly at the reach still counts; beyond it the empty optional says
                // there is none.
                return std::llabs(beat - ms) <= withinMs ? std::optional(beat) : std::nullopt;
            }
        } beats;
        Rig rig;
        rig.steps({{{128}, 500}, {{255}, 1000}});
        // There is no track here, but the reach of 10 ms is still needed, since it holds for the
        // added targets too.
        rig.timeline.setMarkerSnap(nullptr, 10);
        rig.timeline.addEdgeTargets(&beats);
        QVERIFY(rig.timeline.beginDurationDrag(1));
        // Aimed at 1505: the beat at 1511 takes it, to its grid point 1520.
        QCOMPARE(rig.timeline.dragDurationTo(1005), 1020);
        // Takes effect in the middle of the drag: the same position now goes to the plain grid,
        // 1505 to 1500.
        rig.timeline.removeEdgeTargets(&beats);
        QCOMPARE(rig.timeline.dragDurationTo(1005), 1000);
        rig.timeline.cancelDrag();
    }

    // The beat grid is one more place edges snap to, beside the markers: the
    // nearer wins, a marker where both are as near.
    void durationDragSnapsToBeats_data()
    {
        QTest::addColumn<QList<qint64>>("markers");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("expected");
        // Step 1 starts at 500 ms; beats every 400 ms from 60 (460, 860, 1260 ...).
        QTest::newRow("onto a beat") << QList<qint64>{} << 372.0 << 360;
        QTest::newRow("beyond reach: 20 ms") << QList<qint64>{} << 560.0 << 560;
        // The marker at 880 is 8 ms from the end at 872, the beat at 860 is 12 ms away.
        QTest::newRow("a marker nearer than the beat") << QList<qint64>{880} << 372.0 << 380;
        QTest::newRow("a beat nearer than the marker") << QList<qint64>{850} << 368.0 << 360;
        // The end at 870 is 10 ms from both. The marker's 880 gives 380, the beat's 860 would give
        // 360.
        QTest::newRow("as near: the marker") << QList<qint64>{880} << 370.0 << 380;
    }
    void durationDragSnapsToBeats()
    {
        QFETCH(QList<qint64>, markers);
        QFETCH(double, to);
        QFETCH(int, expected);
        Rig rig;
        rig.steps({{{128}, 500}, {{255}, 1000}, {{128}, 300}});
        audio::AudioTrack track;
        audio::AudioTrackState state;
        state.markers = audio::AudioMarkers(markers);
        // 150 beats a minute are 400 ms apart, and the first one falls at 60 ms.
        state.grid = {150, 60};
        track.setState(state);
        rig.timeline.setMarkerSnap(&track, 20);
        BeatTargets beats(track);
        rig.timeline.addEdgeTargets(&beats);

        QVERIFY(rig.timeline.beginDurationDrag(1));
        QCOMPARE(rig.timeline.dragDurationTo(to), expected);
        rig.timeline.endDrag();
        QCOMPARE(rig.d.edit.EditBuffer[1][kTimeRow], expected);
        // The controller was given a pointer to beats, which is destroyed before the rig, so it is
        // taken out again first.
        rig.timeline.removeEdgeTargets(&beats);
    }

    void pointDrag_data()
    {
        QTest::addColumn<int>("limitMin");
        QTest::addColumn<int>("limitMax");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("expected");
        QTest::newRow("to the nearest unit") << -127 << 127 << 140.4 << 140;
        QTest::newRow("half way") << -127 << 127 << 140.5 << 141;
        // The limits are distances from the centre 128: 128 + 127 = 255 at the top, 128 - 127 = 1
        // at the bottom.
        QTest::newRow("above the top limit") << -127 << 127 << 300.0 << 255;
        QTest::newRow("below the bottom limit") << -127 << 127 << -5.0 << 1;
        // The same sum with narrower limits: 128 + 20 = 148, and in the next row 128 - 30 = 98.
        QTest::newRow("narrowed limits, above") << -30 << 20 << 200.0 << 148;
        QTest::newRow("narrowed limits, below") << -30 << 20 << 10.0 << 98;
    }
    void pointDrag()
    {
        QFETCH(int, limitMin);
        QFETCH(int, limitMax);
        QFETCH(double, to);
        QFETCH(int, expected);
        Rig rig;
        constexpr int channel = 2;
        rig.d.config.ConstraintMin[channel] = std::int16_t(limitMin);
        rig.d.config.ConstraintMax[channel] = std::int16_t(limitMax);
        rig.steps({{{128}, 500}, {{128, 128, 120}, 1000}});
        rig.d.store.SequencesChanged = false;

        QVERIFY(rig.timeline.beginPointDrag(1, channel));
        QCOMPARE(rig.timeline.dragPointTo(to), expected);
        QCOMPARE(rig.timeline.model().commanded(1, channel), expected);
        // The servo follows the drag live, while the work keeps the old 120 until the drag ends.
        QCOMPARE(rig.d.edit.EditBuffer[1][channel], 120);
        // Sent as the slider sends it: the slider's event, one position message.
        QCOMPARE(rig.view.sliders[channel], expected);
        QCOMPARE(rig.output.positions.last(),
                 (test::RecordingChannelOutput::Position{channel, expected}));
        // The box shows the distance from the centre in units, not degrees: 140 reads 12.
        QCOMPARE(rig.view.boxes[channel], QString::number(expected - kCentre));

        rig.timeline.endDrag();
        QCOMPARE(rig.changes.closed, QStringList{"Move Point"});
        QCOMPARE(rig.d.edit.EditBuffer[1][channel], expected);
        QCOMPARE(parseRow(rig.list.rowText(1)).positions[channel], expected);
        // The row shows the angle, so this field is written anew from the position with its
        // suffix.
        QCOMPARE(rig.list.rowText(1).split('\t').at(channel), angleText(expected) + degreeSuffix());
        QVERIFY(rig.d.store.SequencesChanged);
    }

    void aDragBackWhereItBeganIsNoChange()
    {
        Rig rig;
        rig.steps({{{128}, 500}, {{200}, 1000}});
        rig.d.store.SequencesChanged = false;
        QVERIFY(rig.timeline.beginDurationDrag(0));
        rig.timeline.dragDurationTo(800);
        // The end at 505 goes to 500, the duration the step began with. The values are compared
        // when the drag ends, so passing through 800 on the way leaves no trace.
        rig.timeline.dragDurationTo(505);
        rig.timeline.endDrag();
        QVERIFY(rig.timeline.beginPointDrag(1, 0));
        rig.timeline.dragPointTo(150);
        rig.timeline.dragPointTo(200);
        rig.timeline.endDrag();
        QVERIFY(rig.changes.opened.isEmpty());
        QVERIFY(!rig.d.store.SequencesChanged);

        // A cancelled drag takes its preview back.
        QVERIFY(rig.timeline.beginDurationDrag(0));
        rig.timeline.dragDurationTo(900);
        rig.timeline.cancelDrag();
        QCOMPARE(rig.timeline.model().durationMs(0), 500);
        // After a cancel there is no drag left, so ending it again must not open a change.
        rig.timeline.endDrag();
        QVERIFY(rig.changes.opened.isEmpty());
    }

    void aDragChangesOnlyItsStep()
    {
        Rig rig;
        LoadedSteps steps;
        for (int k = 0; k < 40; ++k)
            steps.append({{k % 2 ? 250 : 10}, 100});
        rig.steps(steps);
        // Held by reference over the whole drag, so that the address can be compared below and the
        // values read afterwards are the current ones.
        const TimelineModel &model = rig.timeline.model();
        const HornStep farBefore = model.horn(39, 0);
        QVERIFY(rig.timeline.beginDurationDrag(5));
        rig.timeline.dragDurationTo(400);
        // Through the same model, changed where the drag is and not rebuilt.
        QCOMPARE(&rig.timeline.model(), &model);
        // Five steps of 100 ms come before the dragged one, which now lasts 400, so step 6 starts
        // at 900.
        QCOMPARE(model.stepStartMs(6), 5 * 100 + 400);
        QCOMPARE(model.horn(39, 0).commanded, farBefore.commanded);
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("channel"); // -1: the duration
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // The angle read-outs' texts, as Add writes them.
        std::array<QString, kChannels> fields;
        const std::array<double, kChannels> angles{1, 2, 3, 4, 5, 6, 7.5, -8, 9, 10, 11, 12};
        // Each angle becomes a position of twice its value from the centre: 7.5 degrees is 143 and
        // -8 is 112.
        for (int c = 0; c < kChannels; ++c)
            fields[c] = enteredAngleField(int(kCentre + 2 * angles[c]));
        const QString entered = enteredRow(fields, 300);
        // Position 100 is (100 - 128) / 2 = -14 degrees. The tabs in the search text keep the
        // replacement off the field with 12 degrees.
        QTest::newRow("entered row, a position")
            << entered << 1 << 100 << QString(entered).replace("\t2 °\t", "\t-14 °\t");
        QTest::newRow("entered row, the duration")
            << entered << -1 << 440 << QString(entered).replace("300 ms", "440 ms");
        std::array<int, kChannels> positions;
        positions.fill(kCentre);
        const QString loaded = loadedRow(positions, 1000);
        QString movedLoaded = loaded;
        // The first three characters are the whole first field, the angle 0 of a centred channel
        // with its suffix. Position 255 makes it 63.5.
        movedLoaded.replace(0, 3, QStringLiteral("63.5") + degreeSuffix());
        QTest::newRow("loaded row, the first position") << loaded << 0 << 255 << movedLoaded;
        // A loaded row has two blanks before the unit and an entered row has one; the commit has
        // to keep whichever is there.
        QTest::newRow("loaded row with a break, the duration")
            << loaded + breakMarker() << -1 << 20
            << QString(loaded).replace("1000  ms", "20  ms") + breakMarker();
    }
    // A drag's commit keeps the row's form: the list shows the dragged step
    // as it showed it before, with only the dragged field changed.
    void rowTexts()
    {
        QFETCH(QString, row);
        QFETCH(int, channel);
        QFETCH(int, value);
        QFETCH(QString, expected);
        Rig rig;
        rig.list.setRows({row});
        rig.timeline.workChanged();
        if (channel < 0) {
            QVERIFY(rig.timeline.beginDurationDrag(0));
            // The only step starts at 0, so its duration is its end. The values in the table are
            // multiples of 20 and come back unrounded.
            QCOMPARE(rig.timeline.dragDurationTo(value), value);
        } else {
            QVERIFY(rig.timeline.beginPointDrag(0, channel));
            QCOMPARE(rig.timeline.dragPointTo(value), value);
        }
        rig.timeline.endDrag();
        QCOMPARE(rig.list.rowText(0), expected);
        const int field = channel < 0 ? kTimeRow : channel;
        QCOMPARE(rig.d.edit.EditBuffer[0][field], value);
    }

    void changesAreTakenUpOnceAndAtOnce()
    {
        Rig rig;
        rig.steps({{{128}, 500}});
        QCOMPARE(rig.timeline.model().stepCount(), 1);
        QSignalSpy changed(&rig.timeline, &TimelineController::timelineChanged);
        // A command that appends many rows announces each.
        for (int k = 1; k < 200; ++k) {
            rig.list.appendRow(QStringLiteral("0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t100 ms"));
            // The text and the buffer are filled together before the change is announced, since
            // the duration is kept in both.
            rig.d.edit.EditBuffer[k][kTimeRow] = 100;
            rig.timeline.workChanged();
        }
        // Looked at, it is up to date at once...
        QCOMPARE(rig.timeline.model().stepCount(), 200);
        QCOMPARE(rig.timeline.model().totalMs(), 500 + 199 * 100);
        // ...and the window hears of it once.
        QTRY_COMPARE(changed.count(), 1);
        // Gives a second signal time to arrive; comparing right after the first one would not
        // notice it.
        QTest::qWait(20);
        QCOMPARE(changed.count(), 1);
    }

    void scrubbingShowsAndSendsTheStepUnderTheCursor()
    {
        Rig rig;
        rig.steps({{{100}, 500}, {{200}, 500}, {{50}, 500}});
        // 700 ms lies in step 1, which runs from 500 to 1000 ms, so its position 200 is shown and
        // sent.
        rig.timeline.scrubTo(700);
        QCOMPARE(rig.view.sliders[0], 200);
        QCOMPARE(rig.output.steps.size(), 1);
        QCOMPARE(int(rig.output.steps.last().positions[0]), 200);
        QCOMPARE(rig.timeline.scrubTime(), std::optional<double>(700));
        rig.timeline.scrubTo(800); // the same step: nothing more sent
        QCOMPARE(rig.output.steps.size(), 1);
        rig.timeline.scrubTo(5000); // past the end: the last step
        QCOMPARE(rig.view.sliders[0], 50);
        // The time is clamped to the total of 1500 ms, and that end still belongs to the last
        // step.
        QCOMPARE(rig.timeline.scrubTime(), std::optional<double>(1500));
        rig.timeline.endScrub();
        QVERIFY(!rig.timeline.scrubTime());
        QVERIFY(rig.changes.opened.isEmpty()); // posing is no change of the work
    }

    void theEmulatorsCursorIsTheSelectedRowWhilePlaying()
    {
        Rig rig;
        rig.steps({{{100}, 500}, {{200}, 500}});
        rig.list.setSelectedIndex(1);
        // A selected row alone does not count as a playing step; -1 is the answer until playing is
        // switched on.
        QCOMPARE(rig.timeline.playingStep(), -1);
        rig.timeline.setPlaying(true);
        QCOMPARE(rig.timeline.playingStep(), 1);
        rig.list.setSelectedIndex(0);
        // The step is looked up in the list's selection when asked for, so it follows the row
        // without another call.
        QCOMPARE(rig.timeline.playingStep(), 0);
        rig.timeline.setPlaying(false);
        QCOMPARE(rig.timeline.playingStep(), -1);
    }
};

// A core application is enough, since no window is opened, but its event loop is needed for
// QTRY_COMPARE and qWait.
QTEST_GUILESS_MAIN(TestTimelineController)
#include "tst_timelinecontroller.moc"
