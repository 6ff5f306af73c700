// The audio track under the timeline: its names for assistive technology,
// the waveform where the timeline's zoom, scroll and the offset put it, and
// moving the sound by dragging, by keys and by the box "Audio offset (ms)",
// each one undo step; markers selected, dragged and deleted (with the mouse,
// the keys and the context menu), each one undo step, while a drag away from
// them moves the sound and the markers with it.

#include "controllers/AudioTrackController.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "ui/AudioTrackView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace seq;

namespace {

// Drives an audio track through its panel, view and controller, and checks that picture, offset
// box and undo stack agree. The rig wires one track and one undo stack to a controller, and the
// panel works through that controller. Tests load a generated click track first, because without a
// sound there is nothing to move. Gestures, keys and the box then change the offset, which is read
// back from the track's state. Drawing is checked by finding the click's columns in a grabbed
// image.
struct TrackRig {
    audio::AudioTrack track;
    QUndoStack stack;
    test::RecordingMessenger messenger;
    AudioTrackController controller{track, stack, messenger};
    AudioTrackPanel panel{controller};
    AudioTrackView &view = panel.view();

    // Loads a 3-s click track with one click at 1 s.
    bool loadClick(const QTemporaryDir &dir)
    {
        test::ClickTrack click;
        click.lengthMs = 3000;
        click.onsetsMs = {1000};
        click.clickMs = 20;
        const QString path = dir.filePath(QStringLiteral("song.wav"));
        if (!click.write(path))
            return false;
        // The spy must exist before loading starts, or an early signal would be lost. Waiting runs
        // the event loop for up to 30 s, and the signal's first argument tells whether decoding
        // succeeded.
        QSignalSpy finished(&controller, &AudioTrackController::decodeFinished);
        controller.loadAudio(path);
        return finished.wait(30000) && finished.at(0).at(0).toBool();
    }
};

// The columns of the picture where the waveform reaches high above the middle.
QList<int> loudColumns(AudioTrackView &view)
{
    // Samples one row, a quarter of the way down and so halfway between the top edge and the
    // middle. Silence stays near the middle and does not reach it. The colour must match the
    // palette's highlight exactly.
    const QImage image = view.grab().toImage();
    const QRgb wave = view.palette().color(QPalette::Highlight).rgb();
    QList<int> loud;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, image.height() / 4) == wave)
            loud.append(x);
    return loud;
}

} // namespace

class TestAudioTrackView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(dir_.isValid()); }
    void namedForAssistiveTechnology();
    void waveformFollowsTheTimeline_data();
    void waveformFollowsTheTimeline();
    void dragMovesTheSoundInOneStep();
    void keysAndTheBoxMoveIt();
    void nothingToMoveWithoutSound();
    void markersAreSelectedDraggedAndDeleted();
    void markersByKeysAndTheContextMenu();

private:
    // Shared by all the tests; each load writes song.wav anew.
    QTemporaryDir dir_;
};

void TestAudioTrackView::namedForAssistiveTechnology()
{
    TrackRig rig;
    QCOMPARE(rig.view.accessibleName(), QStringLiteral("Audio track"));
    QCOMPARE(rig.view.accessibleDescription(), QString());
    QCOMPARE(rig.panel.offsetBox().accessibleName(), QStringLiteral("Audio offset (ms)"));
    QVERIFY(!rig.view.toolTip().isEmpty());
    QVERIFY(rig.loadClick(dir_));
    QCOMPARE(rig.view.accessibleDescription(), QStringLiteral("song.wav, 3.0 s"));
    // Loading is itself an undo step, so undoing it takes the sound and its description away
    // again.
    rig.stack.undo();
    QCOMPARE(rig.view.accessibleDescription(), QString());
}

// The expected column is 40 + (1000 + offset - from) * 300 / (to - from). Scrolled by 0.5 s, that
// is 40 + 500 / 10 = 90; with an offset of -600 it is 40 + 400 / 10 = 80. The 20-ms click is 2 px
// wide at 10 ms a px and 20 px at 1 ms a px.
void TestAudioTrackView::waveformFollowsTheTimeline_data()
{
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<int>("clickX"); // the click (20 ms at 1 s of the sound)
    QTest::addColumn<int>("clickWidth");
    // 300 px of track after a 40-px margin.
    QTest::newRow("whole, 10 ms a px") << 0.0 << 3000.0 << qint64(0) << 140 << 2;
    QTest::newRow("scrolled by 0.5 s") << 500.0 << 3500.0 << qint64(0) << 90 << 2;
    QTest::newRow("zoomed in, 1 ms a px") << 900.0 << 1200.0 << qint64(0) << 140 << 20;
    QTest::newRow("sound starts at 1 s") << 0.0 << 3000.0 << qint64(1000) << 240 << 2;
    QTest::newRow("sound starts before zero") << 0.0 << 3000.0 << qint64(-600) << 80 << 2;
}

void TestAudioTrackView::waveformFollowsTheTimeline()
{
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    QFETCH(qint64, offsetMs);
    QFETCH(int, clickX);
    QFETCH(int, clickWidth);
    TrackRig rig;
    QVERIFY(rig.loadClick(dir_));
    rig.controller.setOffset(offsetMs);
    // A second view on the same track, so it shows the offset set through the controller.
    AudioTrackView view(rig.track); // alone, sized by the test rather than by a layout
    view.resize(350, 80);
    view.setMargins(40, 10);
    view.setVisibleRange(fromMs, toMs);
    const QList<int> loud = loudColumns(view);
    QVERIFY2(!loud.isEmpty(), "no waveform drawn");
    // One pixel of slack for rounding at the click's edges, here and for the width.
    QVERIFY2(qAbs(loud.first() - clickX) <= 1,
             qPrintable(QStringLiteral("click drawn at %1").arg(loud.first())));
    QVERIFY2(qAbs(loud.size() - clickWidth) <= 1,
             qPrintable(QStringLiteral("%1 columns wide").arg(loud.size())));
    // Both ends of the visible range must map to the ends of the track area: 40 is the left
    // margin, and 340 is the width of 350 less the right margin of 10.
    QCOMPARE(view.xOfTime(fromMs), 40.0);
    QCOMPARE(view.timeOfX(340), toMs);
}

void TestAudioTrackView::dragMovesTheSoundInOneStep()
{
    TrackRig rig;
    QVERIFY(rig.loadClick(dir_));
    rig.view.resize(300, 80);
    rig.view.setVisibleRange(0, 3000); // 10 ms a px
    // Loading has already put a step on the stack, so the tests count from here.
    const int steps = rig.stack.count();
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(&rig.view, QPoint(130, 40));
    // The offset follows the distance from the press, not the sum of the moves: 155 - 100 = 55 px,
    // or 550 ms. The vertical movement does not matter.
    QTest::mouseMove(&rig.view, QPoint(155, 50));
    // The drag shows where the sound goes, and commits nothing yet.
    QCOMPARE(rig.view.shownOffset(), 550);
    QCOMPARE(rig.track.state().offsetMs, 0);
    QCOMPARE(rig.stack.count(), steps);
    // The release point decides, not the last move: 150 - 100 = 50 px gives 500 ms.
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, QPoint(150, 50));
    QCOMPARE(rig.track.state().offsetMs, 500);
    QCOMPARE(rig.stack.count(), steps + 1);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Move Audio"));
    QCOMPARE(rig.panel.offsetBox().value(), 500);
    rig.stack.undo();
    QCOMPARE(rig.panel.offsetBox().value(), 0);
    QCOMPARE(rig.view.shownOffset(), 0);
    // A click without a move is no step.
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, QPoint(60, 40));
    // The count includes undone steps, so it stays the same after the undo. A new step pushed by
    // the click would have discarded the undone move, which the next check would show.
    QCOMPARE(rig.stack.count(), steps + 1);
    QVERIFY(rig.stack.canRedo()); // the undone move is still there to redo
}

void TestAudioTrackView::keysAndTheBoxMoveIt()
{
    TrackRig rig;
    QVERIFY(rig.loadClick(dir_));
    const int steps = rig.stack.count();
    QTest::keyClick(&rig.view, Qt::Key_Right);
    QCOMPARE(rig.track.state().offsetMs, 10);
    // A plain arrow key moves by 10 ms, and with Shift by 100 ms: 10 - 100 = -90.
    QTest::keyClick(&rig.view, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(rig.track.state().offsetMs, -90);
    QCOMPARE(rig.panel.offsetBox().value(), -90);

    QSpinBox &box = rig.panel.offsetBox();
    QVERIFY(box.isEnabled());
    // Selects the old -90 so that the typed digits replace it.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("1250"));
    QCOMPARE(rig.track.state().offsetMs, -90); // not while typing
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(rig.track.state().offsetMs, 1250);
    // Two key presses and one entry in the box make three steps: neighbouring moves are not
    // merged, so the undo below goes back to -90 and not to 0.
    QCOMPARE(rig.stack.count(), steps + 3);
    rig.stack.undo();
    QCOMPARE(rig.track.state().offsetMs, -90);
    QCOMPARE(box.value(), -90);
}

void TestAudioTrackView::nothingToMoveWithoutSound()
{
    TrackRig rig;
    rig.view.resize(300, 80);
    // Watches the view's own signal, so the test also notices a request that the controller would
    // have dropped.
    QSignalSpy chosen(&rig.view, &AudioTrackView::offsetChosen);
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(&rig.view, QPoint(200, 40));
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, QPoint(200, 40));
    QTest::keyClick(&rig.view, Qt::Key_Right);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(!rig.panel.offsetBox().isEnabled());
    QCOMPARE(rig.stack.count(), 0);
    QVERIFY(loudColumns(rig.view).isEmpty());
}

void TestAudioTrackView::markersAreSelectedDraggedAndDeleted()
{
    TrackRig rig;
    QVERIFY(rig.loadClick(dir_));
    rig.view.resize(300, 80);
    rig.view.setVisibleRange(0, 3000); // 10 ms a px
    rig.controller.addMarker(1000);
    rig.controller.addMarker(2000);
    const int steps = rig.stack.count();
    const auto markers = [&rig] { return rig.track.state().markers.times(); };

    // A drag from a marker (within a few pixels of it) moves the marker alone.
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, QPoint(103, 40));
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(1000));
    QTest::mouseMove(&rig.view, QPoint(130, 40));
    QTest::mouseMove(&rig.view, QPoint(153, 40));
    QCOMPARE(markers(), (QList<qint64>{1000, 2000})); // nothing yet
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, QPoint(153, 40));
    QCOMPARE(markers(), (QList<qint64>{1500, 2000}));
    QCOMPARE(rig.track.state().offsetMs, 0);
    QCOMPARE(rig.stack.count(), steps + 1);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Move Marker"));
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(1500));

    // A drag away from the markers moves the sound, and they go with it.
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(rig.view.selectedMarker(), std::nullopt);
    QTest::mouseMove(&rig.view, QPoint(70, 40));
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, QPoint(80, 40));
    QCOMPARE(rig.track.state().offsetMs, 200);
    QCOMPARE(markers(), (QList<qint64>{1700, 2200}));
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Move Audio"));
    rig.stack.undo();
    QCOMPARE(markers(), (QList<qint64>{1500, 2000}));

    // A click selects; Delete deletes the selected one.
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, QPoint(198, 40));
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(2000));
    QCOMPARE(rig.stack.count(), steps + 2); // a click is no step
    rig.view.setFocus();
    QTest::keyClick(&rig.view, Qt::Key_Delete);
    QCOMPARE(markers(), QList<qint64>{1500});
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Delete Marker"));
    QCOMPARE(rig.view.selectedMarker(), std::nullopt);
    QTest::keyClick(&rig.view, Qt::Key_Delete); // none selected: nothing
    QCOMPARE(markers(), QList<qint64>{1500});
    rig.stack.undo();
    QCOMPARE(markers(), (QList<qint64>{1500, 2000}));
    rig.stack.undo();
    QCOMPARE(markers(), (QList<qint64>{1000, 2000}));
}

void TestAudioTrackView::markersByKeysAndTheContextMenu()
{
    TrackRig rig;
    QVERIFY(rig.loadClick(dir_));
    rig.view.resize(300, 80);
    rig.view.setVisibleRange(0, 3000);
    rig.controller.addMarker(1000);
    rig.controller.addMarker(2000);
    const auto markers = [&rig] { return rig.track.state().markers.times(); };
    QVERIFY(rig.view.toolTip().contains(QStringLiteral("Delete")));

    // Ctrl+Right and Ctrl+Left select, Alt+Left and Alt+Right move.
    QTest::keyClick(&rig.view, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(1000));
    QTest::keyClick(&rig.view, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(2000));
    QTest::keyClick(&rig.view, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(&rig.view, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(markers(), (QList<qint64>{1000, 2090}));
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(2090));
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Move Marker"));
    QCOMPARE(rig.track.state().offsetMs, 0); // the sound stayed
    QTest::keyClick(&rig.view, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(rig.view.selectedMarker(), std::optional<qint64>(1000));
    QTest::keyClick(&rig.view, Qt::Key_Escape);
    QCOMPARE(rig.view.selectedMarker(), std::nullopt);

    // The context menu on a marker: "Delete Marker", and the menu waits on
    // nothing.
    QContextMenuEvent away(QContextMenuEvent::Mouse, QPoint(150, 40),
                           rig.view.mapToGlobal(QPoint(150, 40)));
    QApplication::sendEvent(&rig.view, &away);
    QVERIFY(!rig.view.contextMenu() || !rig.view.contextMenu()->isVisible());
    QContextMenuEvent on(QContextMenuEvent::Mouse, QPoint(101, 40),
                         rig.view.mapToGlobal(QPoint(101, 40)));
    QApplication::sendEvent(&rig.view, &on);
    QMenu *menu = rig.view.contextMenu();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    QAction *remove = menu->actions().first();
    QCOMPARE(remove->text(), QStringLiteral("Delete Marker"));
    QCOMPARE(remove->shortcut(), QKeySequence(Qt::Key_Delete));
    remove->trigger();
    menu->hide();
    QCOMPARE(markers(), QList<qint64>{2090});
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Delete Marker"));
    QVERIFY(!remove->isEnabled()); // none selected now
}

QTEST_MAIN(TestAudioTrackView)
#include "tst_audiotrackview.moc"
