// Working in the timeline window over the real main window: the Edit menu's
// undo and redo from the timeline's keys, zoom with its buttons, keys, wheel
// and scroll bar, step numbers that never run into each other, and Play with
// no port open.

#include "data/SequenceData.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineSpeedTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace seq;
using namespace seq::test;

namespace {

// `count` steps of `ms` each.
void evenSteps(Form1 &w, int count, int ms)
{
    // Only the first channel is given. Its position rises by 4 a step (40, 44, 48 and so on), so
    // neighbouring steps differ, while equal durations make start times easy to work out: step k
    // starts at k * ms.
    LoadedSteps steps;
    for (int k = 0; k < count; ++k)
        steps << qMakePair(QList<int>{40 + k * 4}, ms);
    loadSteps(stepList(w), steps);
}

} // namespace

// Each test starts with empty settings and no window. Tests of what is kept destroy the window
// halfway and open another, with the settings left as they are in between.
class TestTimelineWorkspace : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Zoom and speeds are stored, so without this a test would start with what the one before
        // it had left.
        QSettings().clear();
        work_.messages.clear();
    }
    void cleanup() { work_.w.reset(); }

    void undoAndRedoKeysActInTheTimeline_data()
    {
        QTest::addColumn<QKeySequence>("redo");
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    }
    void undoAndRedoKeysActInTheTimeline()
    {
        QFETCH(QKeySequence, redo);
        Form1 &w = work_.open();
        TimelineController &timeline = Form1Access::timeline(w);
        TimelineWindow &t = activeTimeline(w);
        // A reference and not a copy, so each later read sees what the drag, the undo and the redo
        // did to the buffer.
        auto &buffer = Form1Access::declaration(w).edit.EditBuffer;
        const int before = buffer[1][kTimeRow];
        // Drives the drag through the controller: begin, move to an absolute duration, end. Only a
        // finished drag is expected on the undo stack.
        QVERIFY(timeline.beginDurationDrag(1));
        timeline.dragDurationTo(before + 200);
        timeline.endDrag();
        // Taken from the buffer because the drag may settle on a value other than exactly 200 ms
        // more. Redo has to bring back this value.
        const int after = buffer[1][kTimeRow];
        QVERIFY(after != before);

        // Shortcuts are delivered only in the active window, so the key checks below would mean
        // little without this.
        QVERIFY(t.isActiveWindow());
        QTest::keyClick(t.plot(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(buffer[1][kTimeRow], before);
        QCOMPARE(ui(w).EditRedo->text(), QStringLiteral("Redo Change Duration"));
        QTest::keySequence(t.plot(), redo);
        QCOMPARE(buffer[1][kTimeRow], after);
        // The same actions as the Edit menu's, not copies of them.
        QVERIFY(t.actions().contains(ui(w).EditUndo));
        QVERIFY(t.actions().contains(ui(w).EditRedo));
    }

    void zoomByButtonsKeysAndWheel()
    {
        Form1 &w = work_.open();
        // 40 steps of 100 ms make 4000 ms, the length behind the figures below.
        evenSteps(w, 40, 100);
        TimelineWindow &t = activeTimeline(w);
        TimelinePlot *plot = t.plot();
        QCOMPARE(plot->zoom(), 1.0);
        QVERIFY(!t.scrollBar()->isVisible());

        QTest::keyClick(plot, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(plot->zoom(), 2.0);
        QCOMPARE(plot->shownMs(), 2000.0);
        QVERIFY(t.scrollBar()->isVisible());
        // The scroll bar counts in milliseconds and its maximum is the latest possible start: 4000
        // ms in all less the 2000 ms shown.
        QCOMPARE(t.scrollBar()->maximum(), 2000);
        t.zoomInButton()->click();
        QCOMPARE(plot->zoom(), 4.0);

        // The scroll bar moves the part shown.
        t.scrollBar()->setValue(3000);
        QCOMPARE(plot->startMs(), 3000.0);
        QCOMPARE(plot->timeOfX(plot->plotArea().left()), 3000.0);

        QTest::keyClick(plot, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(plot->zoom(), 2.0);
        t.fitButton()->click();
        QCOMPARE(plot->zoom(), 1.0);
        QCOMPARE(plot->startMs(), 0.0);
        QVERIFY(!t.scrollBar()->isVisible());
        QTest::keyClick(plot, Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(plot, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(plot->zoom(), 1.0);

        // Ctrl+wheel up zooms in around the pointer: the time under it stays.
        const QPointF at(plot->xOfTime(1000), plot->plotArea().center().y());
        // An angle delta of 120 is one notch of an ordinary wheel. The event is built by hand to
        // carry Ctrl and an exact position that is not rounded to a pixel.
        QWheelEvent wheel(at, plot->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        QVERIFY(plot->zoom() > 1.0);
        QVERIFY(std::abs(plot->timeOfX(at.x()) - 1000) < 1);

        // The zoom stays as the sequence changes, and with the window.
        t.zoomInButton()->click();
        // Read back and not worked out, since the wheel's own factor is not laid down here; only
        // that it zooms in.
        const double zoom = plot->zoom();
        QTest::mouseClick(ui(w).CommandAdd, Qt::LeftButton);
        QTRY_COMPARE(Form1Access::timeline(w).model().stepCount(), 41);
        QCOMPARE(plot->zoom(), zoom);
        work_.w.reset();
        Form1 &again = work_.open();
        QCOMPARE(Form1Access::timelineWindow(again).plot()->zoom(), zoom);
    }

    void zoomStopsAtATenthOfASecondAcross()
    {
        Form1 &w = work_.open();
        evenSteps(w, 4, 100);
        TimelineWindow &t = activeTimeline(w);
        for (int i = 0; i < 12; ++i)
            t.zoomInButton()->click();
        // 4 steps of 100 ms last 400 ms. Two clicks bring the view to 100 ms, which is zoom 4, and
        // the other ten must change nothing.
        QCOMPARE(t.plot()->shownMs(), TimelinePlot::kLeastShownMs);
        QCOMPARE(t.plot()->zoom(), 4.0);
    }

    void stepNumbersNeverRunIntoEachOther_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("all"); // every step in view has its number
        // The last column is true only for the final row: at zoom 8 the 4000 ms shrink to 500 ms
        // in view, about five steps, so each number has room. In the other rows numbers may be
        // left out, but those drawn must still keep apart.
        QTest::newRow("40 steps of 100 ms") << 40 << 100 << 1.0 << false;
        QTest::newRow("256 steps of 20 ms") << 256 << 20 << 1.0 << false;
        QTest::newRow("256 steps of 20 ms, zoomed in") << 256 << 20 << 2.0 << false;
        QTest::newRow("40 steps of 100 ms, zoomed in") << 40 << 100 << 8.0 << true;
    }
    void stepNumbersNeverRunIntoEachOther()
    {
        QFETCH(int, steps);
        QFETCH(int, ms);
        QFETCH(double, zoom);
        QFETCH(bool, all);
        Form1 &w = work_.open();
        evenSteps(w, steps, ms);
        TimelineWindow &t = activeTimeline(w);
        TimelinePlot *plot = t.plot();
        plot->setZoom(zoom);
        // A third of the way in is usually not a step's start (4000 / 3 is about 1333 ms), so the
        // view begins in the middle of a step.
        plot->setStartMs(ms * steps / 3.0);
        TimelineFrame frame;
        frame.model = &Form1Access::timeline(w).model();
        // Takes the start the plot really uses, which may differ from the one asked for: at zoom 1
        // the whole sequence is already in view.
        frame.startMs = plot->startMs();
        frame.totalMs = plot->shownMs();
        const std::vector<StepNumber> numbers =
            TimelinePainter::stepNumbers(plot->size(), frame, TimelinePainter::textFont(QFont()));
        // With no numbers at all the loop below would pass without checking anything.
        QVERIFY(!numbers.empty());
        const QRectF area = plot->plotArea();
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const StepNumber &n = numbers[i];
            QVERIFY(n.rect.left() >= area.left() && n.rect.right() <= area.right());
            // Each number begins one pixel to the right of its step's start, which ties it to the
            // right step and not just to a free place.
            QVERIFY(std::abs(n.rect.left() - 1 - plot->xOfTime(frame.model->stepStartMs(n.step))) <
                    0.5);
            if (i > 0)
                QVERIFY2(
                    numbers[i - 1].rect.right() < n.rect.left(),
                    qPrintable(
                        QStringLiteral("%1 runs into %2").arg(numbers[i - 1].step).arg(n.step)));
        }
        if (all) {
            const int first = numbers.front().step;
            // Numbers without a gap span as many steps as there are entries: 14 to 17 gives 4. If
            // 16 were left out, the span would still be 4 but the size 3.
            QCOMPARE(numbers.back().step - first + 1, int(numbers.size()));
        }
    }

    void eachServosSpeedFromTheTableAndTheLegend()
    {
        Form1 &w = work_.open();
        // Channel 1 turns 72 units in 160 ms: 90 ms at 0.15 s / 60 degrees.
        loadSteps(stepList(w), {{{128, 200}, 160}, {{128, 128}, 1000}});
        TimelineController &timeline = Form1Access::timeline(w);
        TimelineWindow &t = activeTimeline(w);
        TimelineSpeedTable *table = t.speedTable();
        QVERIFY(!table->isVisible());
        t.speedsButton()->click();
        QVERIFY(table->isVisible());
        QCOMPARE(table->speedBox(1)->value(), ServoSpeed::kDefault);

        // At the default speed both moves of channel 1 take 90 ms, which fits into 160 ms and into
        // 1000 ms.
        QCOMPARE(timeline.tooShortListing(), QStringList{"All steps are long enough"});
        table->speedBox(1)->setValue(1.0);
        QCOMPARE(timeline.channelSpeed(1), 1.0);
        QCOMPARE(timeline.channelSpeed(0), ServoSpeed::kDefault);
        QCOMPARE(QSettings().value(timelineChannelSpeedKey(1)).toDouble(), 1.0);
        // At 1.0 s / 60° the same 72 units take 600 ms. That is too long for step 0 but fits the
        // 1000 ms of step 1, so there is just one line.
        QCOMPARE(timeline.tooShortListing(),
                 QStringList{"Step 0, Ch1: needs 600 ms, lasts 160 ms"});
        // The controller's listing is right at once, but the window's list is filled on a later
        // pass of the event loop, hence the wait.
        QTRY_COMPARE(t.tooShortList()->item(0)->text(),
                     QStringLiteral("Step 0, Ch1: needs 600 ms, lasts 160 ms"));

        // The legend's menu goes to the channel's row.
        t.speedsButton()->click();
        QVERIFY(!table->isVisible());
        // The table was hidden just before, so this call has to open it as well as move the focus.
        t.editChannelSpeed(2);
        QVERIFY(table->isVisible());
        QVERIFY(table->speedBox(2)->hasFocus());

        // Kept with the window.
        work_.w.reset();
        Form1 &again = work_.open();
        QCOMPARE(Form1Access::timeline(again).channelSpeed(1), 1.0);
        TimelineWindow &shown = Form1Access::timelineWindow(again);
        QCOMPARE(shown.speedTable()->speedBox(1)->value(), 1.0);

        // The one box sets every channel's.
        shown.speedBox()->setValue(0.2);
        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(Form1Access::timeline(again).channelSpeed(c), 0.2);
            QCOMPARE(shown.speedTable()->speedBox(c)->value(), 0.2);
            // The common speed replaces the separate ones and removes their stored values. If
            // channel 1's 1.0 stayed in the settings, it would come back with the next window.
            QVERIFY(!QSettings().contains(timelineChannelSpeedKey(c)));
        }
    }

    // No two channels look alike: their colours differ, and colours that
    // come close are drawn in different line styles; the legend draws each
    // channel's own look.
    void twelveChannelsHaveTwelveLooks()
    {
        // A distance that weighs red, green and blue as the eye does, roughly.
        const auto distance = [](const QColor &a, const QColor &b) {
            // The mean red level shifts weight between red and blue, while green keeps the fixed
            // weight of 4. Black to white comes to about 765, which gives a scale for the limits
            // of 100 and 140 below.
            const double mean = (a.red() + b.red()) / 2.0;
            const double r = a.red() - b.red();
            const double g = a.green() - b.green();
            const double bl = a.blue() - b.blue();
            return std::sqrt((2 + mean / 256) * r * r + 4 * g * g +
                             (2 + (255 - mean) / 256) * bl * bl);
        };
        for (int i = 0; i < kChannels; ++i) {
            for (int j = i + 1; j < kChannels; ++j) {
                const double apart = distance(channelColour(i), channelColour(j));
                const QString pair = QStringLiteral("Ch%1 and Ch%2").arg(i).arg(j);
                QVERIFY2(apart >= 100, qPrintable(pair + QStringLiteral(": nearly one colour")));
                // Three bands: below 100 a pair fails outright, from 100 up to 140 it needs two
                // different line styles, and from 140 on the colours alone are enough.
                if (apart < 140)
                    QVERIFY2(channelLineStyle(i) != channelLineStyle(j),
                             qPrintable(pair + QStringLiteral(": close colours, one style")));
            }
        }
        Form1 &w = work_.open();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        for (int c = 0; c < kChannels; ++c) {
            const QImage icon = t.legendBox(c)->icon().pixmap(QSize(22, 12)).toImage();
            bool found = false;
            // Scans the whole middle row, since a broken line style can leave gaps there; one
            // pixel of exactly the channel's colour is enough.
            for (int x = 0; x < icon.width() && !found; ++x)
                found = icon.pixelColor(x, icon.height() / 2).rgb() == channelColour(c).rgb();
            QVERIFY2(found, qPrintable(QStringLiteral("Ch%1").arg(c)));
        }
    }

    void besideTheEditorInsideTheScreen_data()
    {
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        // The editor ends at 100 + 800 = 900, and a gap of 8 puts the window at 908.
        QTest::newRow("room on the right")
            << QRect(100, 50, 800, 600) << QSize(900, 480) << QRect(908, 50, 900, 480);
        // On the right the window would end at 1808 + 900, past 1920, so it goes to the left: 1000
        // - 8 - 900 = 92.
        QTest::newRow("room on the left only")
            << QRect(1000, 80, 800, 600) << QSize(900, 480) << QRect(92, 80, 900, 480);
        // Neither side has 908 pixels free, so the window overlaps the editor and ends at the
        // screen's edge: 1920 - 900 = 1020.
        QTest::newRow("no room: at the screen's right edge")
            << QRect(500, 80, 800, 600) << QSize(900, 480) << QRect(1020, 80, 900, 480);
        // Level with the editor's top, the window would reach 900 + 480 = 1380. It moves up to
        // 1080 - 480 = 600.
        QTest::newRow("kept above the screen's bottom")
            << QRect(100, 900, 800, 170) << QSize(900, 480) << QRect(908, 600, 900, 480);
        // A size beyond the screen is cut down to the screen's own, starting at its corner.
        QTest::newRow("larger than the screen")
            << QRect(100, 50, 800, 600) << QSize(2500, 1500) << QRect(0, 0, 1920, 1080);
    }
    void besideTheEditorInsideTheScreen()
    {
        QFETCH(QRect, editor);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        QCOMPARE(besideEditor(editor, size, QRect(0, 0, 1920, 1080)), expected);
    }

    void theWindowOpensInsideTheScreen()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        const QRect screen = w.screen()->availableGeometry();
        // The frame is compared and not just the contents, so the title bar has to be inside the
        // screen too.
        QVERIFY2(screen.contains(t.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(t.frameGeometry().x())
                                .arg(t.frameGeometry().y())
                                .arg(t.frameGeometry().width())
                                .arg(t.frameGeometry().height())));
    }

    void playWithNoPortPlaysThePictureAndSaysSo()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QUndoStack &stack = Form1Access::history(w).stack();
        // Remembered to show further down that playing adds nothing to the undo history.
        const int index = stack.index();
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        QCOMPARE(t.playButton()->text(), QStringLiteral("Play"));
        QVERIFY(!t.playNote()->isVisible());
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QCOMPARE(player.step(), 1); // the selected step
        QCOMPARE(t.playButton()->text(), QStringLiteral("Stop"));
        QVERIFY(t.playNote()->isVisible());
        QVERIFY(t.playNote()->text().startsWith(QStringLiteral("No port open")));
        QTRY_VERIFY(player.step() >= 2); // on, in real time
        // The missing port is told by the note in the window and must not raise a message as well.
        QVERIFY(work_.messages.messages.isEmpty());
        QTest::keyClick(t.plot(), Qt::Key_Space);
        QVERIFY(!player.isPlaying());
        QCOMPARE(t.playButton()->text(), QStringLiteral("Play"));
        QVERIFY(!t.playNote()->isVisible());
        QCOMPARE(stack.index(), index);
        // The player had moved on to step 2 or later, yet the selection is on step 1 once it has
        // stopped.
        QCOMPARE(stepList(w).selectedIndex(), 1);
        QTest::keyClick(t.plot(), Qt::Key_Space);
        QVERIFY(player.isPlaying());
        t.close(); // a closed window plays nothing
        QVERIFY(!player.isPlaying());
    }
};

QTEST_MAIN(TestTimelineWorkspace)
#include "tst_timelineworkspace.moc"
