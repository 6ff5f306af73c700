// Markers and the beat grid in the timeline window over the real main
// window: markers and beats drawn across the channels' plot, the boxes
// "Tempo (BPM)" and "First beat (ms)" and the step edges that snap to the
// beats, Tap Tempo (T) from four taps, and the markers tapped in during one
// play as one undo step.

#include "controllers/AudioTrackController.h"
#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "support/ClickTrack.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "support/ui/TimelineSound.h"
#include "ui/AudioTrackView.h"
#include "ui/Form1.h"
#include "ui/TimelineAudio.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QAudioDevice>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace seq;
using namespace seq::test;

namespace {

// Types `text` into `box` and presses Enter, as a user sets a value.
void enterInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// How many pixels of the plot's column at `ms` are `colour` (the column
// either side too, for where the line falls between two).
int pixelsOf(TimelinePlot &plot, double ms, QRgb colour)
{
    const QImage image = plot.grab().toImage();
    const QRectF area = plot.plotArea();
    int most = 0;
    const int x = int(std::lround(plot.xOfTime(ms)));
    for (int column = x - 1; column <= x + 1; ++column) {
        int count = 0;
        for (int y = int(area.top()) + 1; y < int(area.bottom()); ++y)
            count += image.pixel(column, y) == colour ? 1 : 0;
        most = std::max(most, count);
    }
    return most;
}

// Makes steps 0 and 3 last 2 s, so that a play from either has time for taps
// however slow the machine is.
void lengthenSteps(TimelineController &timeline)
{
    for (const int step : {0, 3}) {
        timeline.beginDurationDrag(step);
        timeline.dragDurationTo(2000);
        timeline.endDrag();
    }
}

constexpr QRgb kBeat = 0xFFECECEC;
constexpr QRgb kBar = 0xFFC8C8C8;
constexpr QRgb kMarker = 0xFF3D7EC9;

} // namespace

class TestTimelineMarkers : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QString song_;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        song_ = writeClicks(work_.folder, QStringLiteral("song.wav"), 6000);
        QVERIFY(!song_.isEmpty());
    }
    void init() { QSettings().clear(); }
    void cleanup() { work_.w.reset(); }

    void markersAndBeatsAreDrawnAcrossThePlot()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        TimelineAudio &audio = *t.audio();
        const audio::AudioTrack &track = Form1Access::audio(w).track();
        QUndoStack &stack = Form1Access::history(w).stack();
        QCOMPARE(audio.tempoBox()->accessibleName(), QStringLiteral("Tempo (BPM)"));
        QCOMPARE(audio.firstBeatBox()->accessibleName(), QStringLiteral("First beat (ms)"));
        QVERIFY(!audio.tempoBox()->toolTip().isEmpty());
        QVERIFY(!audio.firstBeatBox()->toolTip().isEmpty());
        QCOMPARE(audio.tempoBox()->text(), QStringLiteral("None"));

        enterInto(audio.tempoBox(), QStringLiteral("400"));
        QCOMPARE(track.state().grid.tempoBpm, 400.0);
        QCOMPARE(stack.undoText(), QStringLiteral("Set Tempo"));
        enterInto(audio.firstBeatBox(), QStringLiteral("520"));
        QCOMPARE(track.state().grid.firstBeatMs, 520);
        QCOMPARE(stack.undoText(), QStringLiteral("Set First Beat"));
        Form1Access::audio(w).addMarker(150);

        // The steps last 100 to 105 ms. 150 ms a beat from 520 ms: a bar's
        // first beat there, other beats before it, the marker apart from both.
        TimelinePlot &plot = *t.plot();
        const int height = int(plot.plotArea().height());
        QVERIFY2(pixelsOf(plot, 520, kBar) > height / 2, "no bar line at 520 ms");
        for (const double beat : {70.0, 220.0, 370.0}) {
            QVERIFY2(pixelsOf(plot, beat, kBeat) > height / 2,
                     qPrintable(QStringLiteral("no beat line at %1 ms").arg(beat)));
            QVERIFY2(pixelsOf(plot, beat, kBar) == 0, "a beat drawn as a bar");
        }
        QVERIFY2(pixelsOf(plot, 150, kMarker) > height / 2, "no marker line at 150 ms");
        QCOMPARE(pixelsOf(plot, 445, kBeat) + pixelsOf(plot, 445, kBar), 0);

        // Undone, the grid is gone from the plot and the box.
        stack.undo(); // the marker
        stack.undo();
        stack.undo();
        QCOMPARE(audio.tempoBox()->value(), 0.0);
        QCOMPARE(pixelsOf(plot, 520, kBar), 0);
        QCOMPARE(pixelsOf(plot, 150, kMarker), 0);
    }

    void stepEdgesSnapToBeats()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        AudioTrackController &audio = Form1Access::audio(w);
        TimelineController &timeline = Form1Access::timeline(w);
        // Step 1 made 3 s long first, so that the reach of the snap (6 px)
        // is more than 12 ms.
        QVERIFY(timeline.beginDurationDrag(1));
        QCOMPARE(timeline.dragDurationTo(3000), 3000);
        timeline.endDrag();
        QTest::qWait(0);
        t.plot()->grab();
        const double reach = timeline.markerSnapMs();
        QVERIFY2(reach > 12, qPrintable(QString::number(reach)));
        QCOMPARE(timeline.model().stepStartMs(1), 100);

        audio.setTempo(300);
        audio.setFirstBeat(40); // beats at 40, 240, 440 ...
        // An edge dragged 12 ms past a beat lands on it; the 20-ms snap alone
        // would have put it 8 ms beyond.
        QVERIFY(timeline.beginDurationDrag(1));
        QCOMPARE(timeline.dragDurationTo(1952), 1940);
        timeline.endDrag();
        QCOMPARE(timeline.model().stepEndMs(1), 2040);
        QCOMPARE(Form1Access::history(w).stack().undoText(), QStringLiteral("Change Duration"));
        // Beyond the reach, the 20-ms snap as before.
        QVERIFY(timeline.beginDurationDrag(1));
        QCOMPARE(timeline.dragDurationTo(2042), 2040);
        timeline.cancelDrag();
        // A marker before a beat as near.
        audio.addMarker(2080);
        QVERIFY(timeline.beginDurationDrag(1));
        QCOMPARE(timeline.dragDurationTo(1960), 1980);
        timeline.cancelDrag();
        // No grid (and no marker), no snap to where the beat was.
        audio.removeMarker(2080);
        t.audio()->tempoBox()->setValue(0);
        QCOMPARE(audio.track().state().grid.tempoBpm, 0.0);
        QVERIFY(timeline.beginDurationDrag(1));
        QCOMPARE(timeline.dragDurationTo(1952), 1960);
        timeline.cancelDrag();
    }

    void tapTempoTakesTheTempoFromFourTaps()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        TimelineAudio &audio = *t.audio();
        const audio::AudioTrack &track = Form1Access::audio(w).track();
        QUndoStack &stack = Form1Access::history(w).stack();
        QCOMPARE(audio.tapTempoButton()->accessibleName(), QStringLiteral("Tap Tempo"));
        QVERIFY(audio.tapTempoAction()->toolTip().contains(QStringLiteral("(T)")));

        QList<double> clock{0, 500, 1010, 1500, 1990, 2500};
        audio.setTapClock([&clock] { return clock.takeFirst(); });
        const int steps = stack.count();
        for (int tap = 0; tap < 3; ++tap)
            QTest::keyClick(t.plot(), Qt::Key_T);
        QCOMPARE(track.state().grid.tempoBpm, 0.0); // three taps are not enough
        QCOMPARE(stack.count(), steps);
        QTest::keyClick(t.plot(), Qt::Key_T);
        QCOMPARE(track.state().grid.tempoBpm, 120.0);
        QCOMPARE(audio.tempoBox()->value(), 120.0);
        QTest::keyClick(t.plot(), Qt::Key_T);
        audio.tapTempoButton()->click();
        QVERIFY(clock.isEmpty());
        QCOMPARE(track.state().grid.tempoBpm, 120.0);
        QCOMPARE(track.state().grid.firstBeatMs, 0); // not playing: not moved
        QCOMPARE(stack.count(), steps + 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Tap Tempo"));
        ui(w).EditUndo->trigger();
        QCOMPARE(track.state().grid.tempoBpm, 0.0);

        // While the sound plays the first beat goes onto the taps.
        lengthenSteps(Form1Access::timeline(w));
        Form1Access::timeline(w).selectStep(0);
        audio.playback().useDevice(QAudioDevice());
        t.playButton()->click();
        QVERIFY(Form1Access::timelinePlayer(w).isPlaying());
        clock = {1130, 1630, 2130, 2630};
        for (int tap = 0; tap < 4; ++tap)
            QTest::keyClick(t.plot(), Qt::Key_T);
        QVERIFY(Form1Access::timelinePlayer(w).isPlaying());
        t.playButton()->click();
        QCOMPARE(track.state().grid, (audio::BeatGrid{120, 130}));
    }

    void theTapsOfOnePlayAreOneStep()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        t.audio()->playback().useDevice(QAudioDevice());
        const audio::AudioTrack &track = Form1Access::audio(w).track();
        QUndoStack &stack = Form1Access::history(w).stack();
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        lengthenSteps(Form1Access::timeline(w));
        const int steps = stack.count();
        for (int play = 0; play < 2; ++play) {
            Form1Access::timeline(w).selectStep(play * 3);
            t.playButton()->click();
            QVERIFY(player.isPlaying());
            for (int tap = 0; tap < 3; ++tap) {
                QTest::qWait(60);
                QTest::keyClick(t.plot(), Qt::Key_M);
            }
            QVERIFY(player.isPlaying());
            t.playButton()->click();
        }
        QCOMPARE(track.state().markers.times().size(), 6);
        QCOMPARE(stack.count(), steps + 2);
        QCOMPARE(stack.undoText(), QStringLiteral("Add 3 Markers"));
        ui(w).EditUndo->trigger();
        QCOMPARE(track.state().markers.times().size(), 3);
        ui(w).EditUndo->trigger();
        QVERIFY(track.state().markers.isEmpty());
    }
};

QTEST_MAIN(TestTimelineMarkers)
#include "tst_timelinemarkers.moc"
