// The audio track in the timeline window over the real main window: the
// waveform under the plot on the plot's time axis through zoom, scroll and
// resize, shown only with a sound; "Add Marker" and M at the play position;
// Play and Stop starting and stopping the sound (on the null device: no
// sound, said once, the show plays on).

#include "controllers/AudioTrackController.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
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
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace seq;
using namespace seq::test;

namespace {

// Where the time `ms` is drawn, in the window's coordinates, by the plot and
// by the track.
double plotX(TimelineWindow &t, double ms)
{
    return t.plot()->mapTo(&t, QPointF(t.plot()->xOfTime(ms), 0)).x();
}
double trackX(TimelineWindow &t, double ms)
{
    AudioTrackView &view = t.audio()->panel()->view();
    return view.mapTo(&t, QPointF(view.xOfTime(ms), 0)).x();
}

} // namespace

class TestTimelineAudio : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QString song_;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        song_ = writeClicks(work_.folder, QStringLiteral("song.wav"), 3000);
        QVERIFY(!song_.isEmpty());
    }
    void init()
    {
        QSettings().clear();
        work_.messages.messages.clear();
    }
    void cleanup() { work_.w.reset(); }

    void theTrackIsShownOnlyWithASound()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(t.audio());
        QVERIFY(!t.audio()->track()->isVisible());
        QVERIFY(!t.audio()->markerAction()->isEnabled());

        QVERIFY(loadSound(w, work_.files, song_));
        QVERIFY(t.audio()->track()->isVisible());
        const AudioTrackView &view = t.audio()->panel()->view();
        QCOMPARE(view.accessibleName(), QStringLiteral("Audio track"));
        QCOMPARE(view.accessibleDescription(), QStringLiteral("song.wav, 3.0 s"));
        // Under the plot, above nothing else of the plot's column but the zoom bar.
        QVERIFY(view.mapTo(&t, QPoint()).y() >=
                t.plot()->mapTo(&t, QPoint()).y() + t.plot()->height());
        QVERIFY(t.audio()->markerAction()->isEnabled());

        w.findChild<QAction *>(QStringLiteral("RemoveAudio"))->trigger();
        QVERIFY(!t.audio()->track()->isVisible());
        ui(w).EditUndo->trigger();
        QVERIFY(t.audio()->track()->isVisible());
    }

    void theTrackFollowsThePlot_data()
    {
        QTest::addColumn<Action>("change");
        QTest::newRow("as opened") << Action([](Form1 &, FakeFileDialog &, const QString &) {});
        QTest::newRow("zoomed in") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            Form1Access::timelineWindow(w).zoomInButton()->click();
            Form1Access::timelineWindow(w).zoomInButton()->click();
        });
        QTest::newRow("zoomed and scrolled")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   TimelineWindow &t = Form1Access::timelineWindow(w);
                   t.zoomInButton()->click();
                   t.zoomInButton()->click();
                   t.scrollBar()->setValue(t.scrollBar()->maximum() / 2);
               });
        QTest::newRow("resized") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            TimelineWindow &t = Form1Access::timelineWindow(w);
            t.zoomInButton()->click();
            t.resize(t.width() + 217, t.height() + 40);
        });
        QTest::newRow("the sequence grew")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   TimelineController &timeline = Form1Access::timeline(w);
                   QVERIFY(timeline.beginDurationDrag(0));
                   timeline.dragDurationTo(2500);
                   timeline.endDrag();
               });
    }
    void theTrackFollowsThePlot()
    {
        QFETCH(Action, change);
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        change(w, work_.files, work_.folder.path());
        QTest::qWait(0);
        t.plot()->grab();

        TimelinePlot *plot = t.plot();
        const AudioTrackView &view = t.audio()->panel()->view();
        QCOMPARE(view.fromMs(), plot->startMs());
        QCOMPARE(view.toMs(), plot->startMs() + plot->shownMs());
        // The same moment at the same x, at both ends and between.
        for (const double share : {0.0, 0.37, 1.0}) {
            const double ms = plot->startMs() + share * plot->shownMs();
            QVERIFY2(std::abs(plotX(t, ms) - trackX(t, ms)) <= 1.0,
                     qPrintable(QStringLiteral("%1 ms: plot at %2, track at %3")
                                    .arg(ms)
                                    .arg(plotX(t, ms))
                                    .arg(trackX(t, ms))));
        }
        // A marker is as many pixels away at any zoom.
        const double reach = Form1Access::timeline(w).markerSnapMs();
        QCOMPARE(std::lround(reach / plot->shownMs() * plot->plotArea().width()),
                 long(TimelineAudio::kMarkerSnapPx));
    }

    // Scrubbing the strip cuts a grain at each new cursor moment while a
    // sound is loaded and nothing plays; none without a sound.
    void scrubbingPlaysTheSoundUnderTheCursor()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelineController &timeline = Form1Access::timeline(w);
        t.audio()->grains().useDevice(QAudioDevice());
        timeline.scrubTo(120);
        timeline.endScrub();
        QCOMPARE(t.audio()->lastGrainMs(), std::nullopt); // no sound yet

        QVERIFY(loadSound(w, work_.files, song_));
        timeline.scrubTo(120);
        QCOMPARE(t.audio()->lastGrainMs(), std::optional<double>(120));
        timeline.scrubTo(345.5);
        QCOMPARE(t.audio()->lastGrainMs(), std::optional<double>(345.5));
        timeline.endScrub();
        QCOMPARE(t.audio()->lastGrainMs(), std::optional<double>(345.5));

        // While playing, the play is what is heard.
        t.audio()->playback().useDevice(QAudioDevice());
        t.playButton()->click();
        QVERIFY(Form1Access::timelinePlayer(w).isPlaying());
        timeline.scrubTo(600);
        QCOMPARE(t.audio()->lastGrainMs(), std::optional<double>(345.5));
        t.playButton()->click();
        timeline.endScrub();
    }

    void markersGoWhereThePlayIs()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        t.audio()->playback().useDevice(QAudioDevice());
        TimelineController &timeline = Form1Access::timeline(w);
        const audio::AudioTrack &track = Form1Access::audio(w).track();
        QUndoStack &stack = Form1Access::history(w).stack();
        const QString tip = t.audio()->markerButton()->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("(M)")), qPrintable(tip));

        // Not playing: at the selected step's start.
        QTest::keyClick(t.plot(), Qt::Key_M);
        const qint64 second = timeline.model().stepStartMs(1);
        QCOMPARE(track.state().markers.times(), QList<qint64>{second});
        QCOMPARE(stack.undoText(), QStringLiteral("Add 1 Marker"));
        timeline.selectStep(3);
        t.audio()->markerButton()->click();
        const qint64 fourth = timeline.model().stepStartMs(3);
        QCOMPARE(track.state().markers.times(), (QList<qint64>{second, fourth}));
        ui(w).EditUndo->trigger();
        QCOMPARE(track.state().markers.times(), QList<qint64>{second});
        // M typed into a box is a letter there, not a marker.
        t.speedBox()->setFocus();
        QTest::keyClick(t.speedBox(), Qt::Key_M);
        QCOMPARE(track.state().markers.times(), QList<qint64>{second});
        t.plot()->setFocus();

        // Playing: where the play is at the tap. The play goes round, so that
        // a machine that stalls past the sequence's end still taps into it.
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        player.setLoop(true);
        timeline.selectStep(0);
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QTest::qWait(150);
        QVERIFY(player.isPlaying());
        const double before = player.cursorMs();
        QTest::keyClick(t.plot(), Qt::Key_M);
        const double after = player.cursorMs();
        t.playButton()->click();
        player.setLoop(false);
        QCOMPARE(track.state().markers.times().size(), 2);
        const qint64 tapped = track.state().markers.times().first() == second
                                  ? track.state().markers.times().last()
                                  : track.state().markers.times().first();
        // Between the cursor before the tap and after it, across the start
        // where the play went round meanwhile.
        const bool within = after >= before
                                ? tapped >= qint64(before) && tapped <= qint64(after) + 1
                                : tapped >= qint64(before) || tapped <= qint64(after) + 1;
        QVERIFY2(
            within,
            qPrintable(QStringLiteral("%1 not in %2 .. %3").arg(tapped).arg(before).arg(after)));
        QCOMPARE(stack.undoText(), QStringLiteral("Add 1 Marker"));
    }

    void playStartsAndStopsTheSound()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        audio::AudioPlayback &sound = t.audio()->playback();
        sound.useDevice(QAudioDevice());
        QSignalSpy notices(&sound, &audio::AudioPlayback::notice);

        // No sound loaded: the show plays as before, and nothing is said.
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QVERIFY(!sound.isPlaying());
        t.playButton()->click();
        QVERIFY(notices.isEmpty());
        QVERIFY(!t.audio()->note()->isVisible());

        QVERIFY(loadSound(w, work_.files, song_));
        TimelineController &timeline = Form1Access::timeline(w);
        timeline.selectStep(2);
        const double from = timeline.model().stepStartMs(2);
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QVERIFY(sound.isPlaying());
        QVERIFY(!sound.hasOutput());
        QVERIFY2(sound.positionMs() >= from && sound.positionMs() < from + 200,
                 qPrintable(QString::number(sound.positionMs())));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("No audio output: playing without sound"));
        QVERIFY(t.audio()->note()->isVisible());
        QCOMPARE(t.audio()->note()->text(),
                 QStringLiteral("No audio output: playing without sound"));
        QTRY_VERIFY(player.step() >= 3); // the show plays on
        QVERIFY(t.audio()->panel()->view().isVisible());

        t.playButton()->click();
        QVERIFY(!player.isPlaying());
        QVERIFY(!sound.isPlaying());
        // Once, not at every play; never as a message box.
        t.playButton()->click();
        QVERIFY(sound.isPlaying());
        t.playButton()->click();
        QCOMPARE(notices.size(), 1);
        QVERIFY(work_.messages.messages.isEmpty());
    }

    // "Loop" takes the sound back to the start with step 0.
    void loopTakesTheSoundBack()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, song_));
        audio::AudioPlayback &sound = t.audio()->playback();
        sound.useDevice(QAudioDevice());
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        TimelineController &timeline = Form1Access::timeline(w);
        const int last = timeline.model().stepCount() - 1;
        const double lastStart = timeline.model().stepStartMs(last);
        // Where the sound is as each step goes out (after the track has heard of it).
        QList<QPair<int, double>> heard;
        connect(&player, &TimelinePlayer::stepPlayed, this,
                [&](int step) { heard << qMakePair(step, sound.positionMs()); });
        t.loopButton()->setChecked(true);
        timeline.selectStep(last);
        t.playButton()->click();
        QCOMPARE(heard.size(), 1);
        QVERIFY(sound.positionMs() >= lastStart);
        QTRY_VERIFY(heard.size() >= 3); // the last step, step 0, step 1
        t.playButton()->click();
        QCOMPARE(heard.at(0).first, last);
        QCOMPARE(heard.at(1).first, 0);
        QVERIFY2(heard.at(1).second < timeline.model().stepStartMs(1),
                 qPrintable(QString::number(heard.at(1).second)));
    }

    // The user guide's picture: a short show over a click track, with markers
    // on the clicks (build/tests/screens/motion-to-sound.png).
    void pictureOfAShowWithItsSound()
    {
        ClickTrack beat;
        beat.lengthMs = 2400;
        beat.onsetsMs = {200, 700, 1200, 1700, 2200};
        beat.clickMs = 60;
        const QString path = work_.folder.filePath(QStringLiteral("beat.wav"));
        QVERIFY(beat.write(path));
        Form1 &w = work_.open();
        Declaration &d = Form1Access::declaration(w);
        loadSteps(stepList(w), {{{128, 128}, 200},
                                {{200, 90}, 500},
                                {{60, 170}, 500},
                                {{200, 90}, 500},
                                {{60, 170}, 500},
                                {{128, 128}, 300}});
        d.config.ChannelCount = 2;
        d.config.ChannelLabel[0] = QStringLiteral("Jaw");
        d.config.ChannelLabel[1] = QStringLiteral("Head");
        w.ConfigRefresh();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.resize(1000, 560);
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QVERIFY(loadSound(w, work_.files, path));
        for (const qint64 onset : beat.onsetsMs)
            Form1Access::audio(w).addMarker(onset);
        stepList(w).setSelectedIndex(2);
        QTest::qWait(50);
        const QPixmap picture = t.grab();
        QDir().mkpath(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens"));
        QVERIFY(picture.save(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens/motion-to-sound.png")));
    }
};

QTEST_MAIN(TestTimelineAudio)
#include "tst_timelineaudio.moc"
