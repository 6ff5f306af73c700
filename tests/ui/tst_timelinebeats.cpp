// "Detect Beats..." in the timeline window over the real main window: the
// dialog previews the markers it would add on the waveform while nothing
// changes, Escape leaves the track as it was, "Add Markers" adds them as
// one undo step (a marker already near an onset is not doubled), the
// tempo is suggested, and the sensitivity is kept.

#include "controllers/AudioTrackController.h"
#include "controllers/BeatDetection.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "support/ui/TimelineSound.h"
#include "ui/AudioTrackView.h"
#include "ui/DetectBeatsDialog.h"
#include "ui/Form1.h"
#include "ui/TimelineAudio.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <cstdlib>

using namespace seq;
using namespace seq::test;

namespace {

const QList<qint64> kClicks{300, 800, 1300, 1750, 2400};
constexpr qint64 kOffsetMs = 40;

// Whether `found` has one time within 10 ms of each of `expected`, and no other.
bool near(const QList<qint64> &found, const QList<qint64> &expected)
{
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (std::abs(found[i] - expected[i]) > 10)
            return false;
    }
    return true;
}

QString listed(const QList<qint64> &times)
{
    QStringList texts;
    for (qint64 t : times)
        texts << QString::number(t);
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestTimelineBeats : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QString song_;

    // Eight seconds of a click every half second, 120 beats a minute; the
    // file's path, or none when it could not be written.
    QString writeSteadyClicks()
    {
        ClickTrack click;
        click.lengthMs = 8000;
        click.onsetsMs.clear();
        for (qint64 ms = 250; ms < click.lengthMs; ms += 500)
            click.onsetsMs << ms;
        const QString steady = work_.folder.filePath(QStringLiteral("steady.wav"));
        return click.write(steady) ? steady : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        song_ = writeClicks(work_.folder, QStringLiteral("beats.wav"), 3000, kClicks);
        QVERIFY(!song_.isEmpty());
    }
    void init() { QSettings().clear(); }
    void cleanup() { work_.w.reset(); }

    void detectedBeatsBecomeMarkersInOneStep()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelineAudio &audio = *t.audio();
        QVERIFY(!audio.detectBeatsAction()->isEnabled()); // no sound yet
        QVERIFY(loadSound(w, work_.files, song_));
        QVERIFY(audio.detectBeatsAction()->isEnabled());
        QVERIFY(audio.detectBeatsButton()->toolTip().contains(QStringLiteral("(B)")));
        QCOMPARE(audio.detectBeatsButton()->accessibleName(), QStringLiteral("Detect Beats"));

        AudioTrackController &controller = Form1Access::audio(w);
        const audio::AudioTrack &track = controller.track();
        controller.setOffset(kOffsetMs);
        // A tapped marker 4 ms after the second click: no second one there.
        const qint64 tapped = kClicks[1] + kOffsetMs + 4;
        controller.addMarker(tapped);
        QUndoStack &stack = Form1Access::history(w).stack();
        const int steps = stack.count();
        QList<qint64> expected;
        for (qint64 ms : kClicks) {
            if (ms != kClicks[1])
                expected << ms + kOffsetMs;
        }

        // B opens the dialog; the preview shows at once, nothing changes yet.
        QTest::keyClick(t.plot(), Qt::Key_B);
        DetectBeatsDialog *dialog = audio.beatsDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->slider()->accessibleName(), QStringLiteral("Sensitivity"));
        const AudioTrackView &view = audio.panel()->view();
        QVERIFY2(near(view.previewMarkers(), expected), qPrintable(listed(view.previewMarkers())));
        QCOMPARE(dialog->summary()->text(),
                 QStringLiteral("4 markers to add, 1 beat already marked"));
        QCOMPARE(track.state().markers.times(), QList<qint64>{tapped});
        QCOMPARE(stack.count(), steps);

        // The slider (by its keys) changes the preview while it moves.
        QSignalSpy previewed(&audio.beats(), &BeatDetection::previewChanged);
        dialog->slider()->setFocus();
        QTest::keyClick(dialog->slider(), Qt::Key_End);
        QCOMPARE(dialog->sensitivity(), 100);
        QCOMPARE(previewed.count(), 1);
        QTest::keyClick(dialog->slider(), Qt::Key_PageDown);
        QCOMPARE(audio.beats().sensitivity(), 90);

        // Escape: nothing changed, the preview gone.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!audio.beatsDialog());
        QVERIFY(view.previewMarkers().isEmpty());
        QCOMPARE(track.state().markers.times(), QList<qint64>{tapped});
        QCOMPARE(stack.count(), steps);

        // Again, and "Add Markers": one undo step with all of them.
        audio.detectBeatsButton()->click();
        dialog = audio.beatsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->sensitivity(), 50); // a cancelled choice is not kept
        dialog->addButton()->click();
        QTRY_VERIFY(!audio.beatsDialog());
        QVERIFY(view.previewMarkers().isEmpty());
        QList<qint64> all = expected;
        all.insert(1, tapped);
        QVERIFY2(near(track.state().markers.times(), all),
                 qPrintable(listed(track.state().markers.times())));
        QCOMPARE(stack.count(), steps + 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Detect Beats"));
        ui(w).EditUndo->trigger();
        QCOMPARE(track.state().markers.times(), QList<qint64>{tapped});
        ui(w).EditRedo->trigger();
        QCOMPARE(track.state().markers.times().size(), all.size());

        // Nothing new to add: the dialog says so and adds nothing.
        audio.detectBeatsButton()->click();
        dialog = audio.beatsDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->tempo()->isHidden()); // 3 s: too short for one
        QCOMPARE(dialog->summary()->text(),
                 QStringLiteral("0 markers to add, 5 beats already marked"));
        QVERIFY(!dialog->addButton()->isEnabled());
        dialog->reject();
        QTRY_VERIFY(!audio.beatsDialog());
    }

    void theSensitivityChosenIsKept()
    {
        const QString steady = writeSteadyClicks();
        QVERIFY(!steady.isEmpty());
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, steady));
        t.audio()->detectBeats();
        DetectBeatsDialog *dialog = t.audio()->beatsDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->tempo()->isVisible());
        QCOMPARE(dialog->tempo()->text(), QStringLiteral("Tempo: about 120 BPM"));
        QCOMPARE(dialog->summary()->text(), QStringLiteral("16 markers to add"));
        QVERIFY(dialog->useTempo()->isVisible());
        QVERIFY(!dialog->useTempo()->isChecked()); // the beat grid only when asked
        dialog->slider()->setValue(70);
        dialog->addButton()->click();
        QTRY_VERIFY(!t.audio()->beatsDialog());
        QCOMPARE(Form1Access::history(w).stack().undoText(), QStringLiteral("Detect Beats"));
        t.audio()->detectBeats();
        QVERIFY(t.audio()->beatsDialog());
        QCOMPARE(t.audio()->beatsDialog()->sensitivity(), 70);
        // The sound removed under the dialog: it closes, nothing added.
        const int steps = Form1Access::history(w).stack().count();
        w.findChild<QAction *>(QStringLiteral("RemoveAudio"))->trigger();
        QTRY_VERIFY(!t.audio()->beatsDialog());
        QCOMPARE(Form1Access::history(w).stack().count(), steps + 1); // the removal alone
    }

    // The tempo found can become the beat grid's, in the markers' undo step.
    void theTempoFoundFillsTheBeatGrid()
    {
        const QString steady = writeSteadyClicks();
        QVERIFY(!steady.isEmpty());
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, steady));
        const audio::AudioTrack &track = Form1Access::audio(w).track();
        QUndoStack &stack = Form1Access::history(w).stack();
        const int steps = stack.count();
        t.audio()->detectBeats();
        DetectBeatsDialog *dialog = t.audio()->beatsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->useTempo()->accessibleName(),
                 QStringLiteral("Use as the tempo of the beat grid"));
        dialog->useTempo()->click();
        dialog->addButton()->click();
        QTRY_VERIFY(!t.audio()->beatsDialog());
        QVERIFY2(std::abs(track.state().grid.tempoBpm - 120) < 1,
                 qPrintable(QString::number(track.state().grid.tempoBpm)));
        QCOMPARE(track.state().grid.firstBeatMs, track.state().markers.times().first());
        QVERIFY(std::abs(track.state().grid.firstBeatMs - 250) <= 10);
        QCOMPARE(t.audio()->tempoBox()->value(), track.state().grid.tempoBpm);
        QCOMPARE(stack.count(), steps + 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Detect Beats"));
        ui(w).EditUndo->trigger();
        QVERIFY(!track.state().grid.isOn());
        QVERIFY(track.state().markers.isEmpty());
    }
};

QTEST_MAIN(TestTimelineBeats)
#include "tst_timelinebeats.moc"
