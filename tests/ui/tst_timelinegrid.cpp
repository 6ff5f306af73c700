// The board's 20-ms grid in the timeline window over the real main window:
// dragged edges (and edges snapped to a marker) land on the grid, steps the
// board would play other than shown are marked and told with the drift, and
// "Fit to the Board's 20-ms Grid" puts them right as one undo step.

#include "controllers/AudioTrackController.h"
#include "data/SequenceData.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "support/ui/TimelineSound.h"
#include "ui/Form1.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineWindow.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace seq;
using namespace seq::test;

namespace {

// Sequence 0 with steps of `durations`, channel 0 alternating, as loaded.
void showSteps(Form1 &w, const QList<int> &durations)
{
    Declaration &d = Form1Access::declaration(w);
    d.store.StepCount[0] = std::int16_t(durations.size());
    for (int k = 0; k < durations.size(); ++k) {
        for (int c = 0; c < kChannels; ++c)
            d.store.Sequences[0].position(c, k) = kCentre;
        d.store.Sequences[0].position(0, k) = std::uint8_t(k % 2 ? 150 : 110);
        d.store.Sequences[0].StepTime[k] = std::int16_t(durations[k]);
    }
    OffsetCalc(d.store);
    d.store.CurrentSequence = 0;
    stepList(w).clear();
    stepList(w).reloadShownSequence();
}

QList<int> shownDurations(Form1 &w)
{
    QList<int> durations;
    for (int k = 0; k < stepList(w).rowCount(); ++k)
        durations << Form1Access::declaration(w).edit.EditBuffer[k][kTimeRow];
    return durations;
}

// The colour at the top of the plot over the middle of `step`: where the
// plot marks a step off the grid.
QColor markAbove(TimelinePlot *plot, const TimelineModel &model, int step)
{
    const QImage picture = plot->grab().toImage();
    const double x = plot->xOfTime((model.stepStartMs(step) + model.stepEndMs(step)) / 2.0);
    const double y = plot->plotArea().top() + 1;
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(int(x * ratio), int(y * ratio));
}

const QColor kOffGridMark(0x7B, 0x3F, 0xA0);

double msPerPixel(TimelinePlot *plot)
{
    return 1000.0 / (plot->xOfTime(1000) - plot->xOfTime(0));
}

// Drags step's right edge on the plot to `ms`.
void dragEdge(TimelinePlot *plot, const TimelineModel &model, int step, double ms)
{
    const double y = plot->plotArea().bottom() - 3;
    const QPoint edge(int(std::lround(plot->xOfTime(model.stepEndMs(step)))), int(y));
    const QPoint to(int(std::lround(plot->xOfTime(ms))), int(y));
    QTest::mousePress(plot, Qt::LeftButton, {}, edge);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
}

} // namespace

class TestTimelineGrid : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QString song_;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        song_ = writeClicks(work_.folder, QStringLiteral("song.wav"), 6000);
        QVERIFY(!song_.isEmpty());
    }
    void init() { work_.messages.clear(); }
    void cleanup() { work_.w.reset(); }

    void offGridStepsAreMarkedToldAndFitted()
    {
        Form1 &w = work_.open();
        showSteps(w, QList<int>(10, 510));
        TimelineWindow &t = activeTimeline(w);
        QTRY_COMPARE(t.gridNote()->text(),
                     QString("10 steps off the board's 20-ms grid: the board would end 100 ms "
                             "late"));
        QCOMPARE(t.fitGridButton()->text(), QString("Fit to the Board's 20-ms Grid"));
        QCOMPARE(t.fitGridButton()->accessibleName(), QString("Fit to the Board's 20-ms Grid"));
        QCOMPARE(t.findChild<QAction *>("TimelineFitGridAction")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
        QVERIFY(t.fitGridButton()->isEnabled());
        const TimelineModel &model = Form1Access::timeline(w).model();
        QCOMPARE(markAbove(t.plot(), model, 3), kOffGridMark);

        // Ctrl+Shift+G: every edge on its nearest grid point (510 k to the nearest
        // 20 ms), one undo step.
        QTest::keyClick(t.plot(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shownDurations(w), (QList<int>{520, 500, 520, 500, 520, 500, 520, 500, 520, 500}));
        QCOMPARE(ui(w).EditUndo->text(), QString("Undo Fit to the Board's 20-ms Grid"));
        QTRY_COMPARE(t.gridNote()->text(), QString("Every step is on the board's 20-ms grid"));
        QVERIFY(!t.fitGridButton()->isEnabled());
        QVERIFY(markAbove(t.plot(), model, 3) != kOffGridMark);
        for (int k = 0; k < 10; ++k)
            QVERIFY(std::abs(model.stepEndMs(k) - 510 * (k + 1)) <= 10);

        ui(w).EditUndo->trigger();
        QCOMPARE(shownDurations(w), QList<int>(10, 510));
        QTRY_COMPARE(t.gridNote()->text(),
                     QString("10 steps off the board's 20-ms grid: the board would end 100 ms "
                             "late"));
        QVERIFY(t.fitGridButton()->isEnabled());
        ui(w).EditRedo->trigger();
        QCOMPARE(shownDurations(w).first(), 520);
    }

    // After a step of 505 ms, a dragged edge still lands on the grid by its
    // time from the start; one dragged near a marker lands on the grid
    // point nearest to the marker.
    void draggedEdgesLandOnTheGrid()
    {
        Form1 &w = work_.open();
        showSteps(w, {505, 1000, 1000, 1000});
        TimelineWindow &t = activeTimeline(w);
        const TimelineModel &model = Form1Access::timeline(w).model();
        QTRY_COMPARE(model.stepCount(), 4);
        t.plot()->grab();

        dragEdge(t.plot(), model, 1, 1805);
        const int end = model.stepEndMs(1);
        QCOMPARE(end % 20, 0);
        QVERIFY2(std::abs(end - 1805) <= 10 + 2 * msPerPixel(t.plot()),
                 qPrintable(QString::number(end)));
        QCOMPARE(Form1Access::declaration(w).edit.EditBuffer[1][kTimeRow], end - 505);
        QCOMPARE(ui(w).EditUndo->text(), QString("Undo Change Duration"));
        // The board plays the dragged edge where it is shown.
        QCOMPARE(t.gridNote()->text(), QString("2 steps off the board's 20-ms grid: the board "
                                               "would end on time, 5 ms off at worst (step 0)"));

        // A marker at 2517 ms (step 2 ends at 2505 + the drag).
        QVERIFY(loadSound(w, work_.files, song_));
        AudioTrackController &audio = Form1Access::audio(w);
        audio.addMarker(2517);
        t.plot()->grab();
        const int step2Start = model.stepStartMs(2);
        dragEdge(t.plot(), model, 2, 2517 + 0.5 * Form1Access::timeline(w).markerSnapMs());
        QCOMPARE(model.stepEndMs(2), 2520);
        QCOMPARE(Form1Access::declaration(w).edit.EditBuffer[2][kTimeRow], 2520 - step2Start);
    }
};

QTEST_MAIN(TestTimelineGrid)
#include "tst_timelinegrid.moc"
