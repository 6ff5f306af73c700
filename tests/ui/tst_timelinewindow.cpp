// The "Sequence Timeline" window over the real main window: opened by its
// menu and key, following every change of the shown sequence, disabled with
// the main window, the mouse and the keys on the plot, the pictures, the kept
// geometry, and a dragged point reaching the virtual board.

#include "data/Position.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/TimelineSequences.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/DialogInterp.h"
#include "ui/Form1.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace seq;
using namespace seq::test;

namespace {

// What the timeline should show: the edit buffer's steps of the list's rows.
TimelineSequence expectedSequence(Form1 &w)
{
    // Built from the program's data without going through the timeline controller, so a model that
    // missed a change differs from it.
    const Declaration &d = Form1Access::declaration(w);
    return timelineFromEditBuffer(d.edit, d.config, stepList(w).rowCount());
}

bool showsTheWork(Form1 &w)
{
    // The step counts are compared before the loop, so indexing `expected.steps` by the model's
    // step numbers stays in range.
    const TimelineSequence expected = expectedSequence(w);
    const TimelineModel &model = Form1Access::timeline(w).model();
    if (model.channels() != expected.channels || model.stepCount() != int(expected.steps.size()))
        return false;
    for (int k = 0; k < model.stepCount(); ++k) {
        if (!(model.step(k) == expected.steps[std::size_t(k)]))
            return false;
    }
    return true;
}

// Reads the rows through the item model, so the list's texts can be compared as a whole with the
// controller's own listing.
QStringList listed(const QAbstractItemView *list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        texts << list->model()->index(i, 0).data().toString();
    return texts;
}

} // namespace

// Most tests open a new main window, act on it as a user would, and compare the timeline with the
// edit buffer through showsTheWork(). The main window is dropped after each test or data row, but
// stored settings last for the whole run, so a test that changes one has to put it back if others
// depend on it.
class TestTimelineWindow : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    Form1 &window() { return work_.open(); }

private Q_SLOTS:
    // Test mode points the standard paths at test locations. The settings are cleared once here,
    // not before each test.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    // The recorded messages are kept in work_, which outlives the window, so picturesAsPngAndSvg()
    // can expect an empty list only because they are cleared here.
    void init() { work_.messages.clear(); }
    void cleanup() { work_.w.reset(); }

    void menuAndKeyOpenIt()
    {
        Form1 &w = window();
        QCOMPARE(ui(w).MenuView->title(), QStringLiteral("View"));
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        TimelineWindow &t = Form1Access::timelineWindow(w);
        QVERIFY(t.isVisible());
        QCOMPARE(t.windowTitle(), QStringLiteral("Sequence Timeline"));
        QVERIFY(t.isWindow());
        QCOMPARE(t.plot()->accessibleName(), QStringLiteral("Sequence timeline"));
        QCOMPARE(t.tooShortList()->accessibleName(), QStringLiteral("Steps too short"));
        QCOMPARE(t.speedBox()->accessibleName(), QStringLiteral("Servo speed (s / 60\u00B0)"));
        // The default servo speed. It holds here because no stored value is present after
        // initTestCase().
        QCOMPARE(t.speedBox()->value(), 0.15);
        QCOMPARE(t.exportButton()->text(), QStringLiteral("Export Picture..."));
        // The window is closed first, so the menu entry has to show it again. Its address is
        // compared below because reopening must not build a second one.
        t.close();
        ui(w).ViewTimeline->trigger();
        QVERIFY(t.isVisible());
        QCOMPARE(&Form1Access::timelineWindow(w), &t); // the same window again
        QVERIFY(showsTheWork(w));
    }

    void followsEveryChange_data()
    {
        QTest::addColumn<Action>("change");
        QTest::addColumn<bool>("changesShown"); // false: the sequence shown stays as it was
        // Takes a pointer to member instead of a button, because the rows are built before their
        // window exists. The button is looked up when the action runs, on the window of that row.
        const auto click = [](QPushButton *Form1Controls::*button) {
            return Action([button](Form1 &w, FakeFileDialog &, const QString &) {
                QTest::mouseClick(ui(w).*button, Qt::LeftButton);
            });
        };
        QTest::newRow("add") << click(&Form1Controls::CommandAdd) << true;
        QTest::newRow("remove") << click(&Form1Controls::CommandRem) << true;
        QTest::newRow("replace") << click(&Form1Controls::CommandReplace) << true;
        QTest::newRow("clear") << click(&Form1Controls::CommandClear) << true;
        QTest::newRow("clear all") << click(&Form1Controls::CommandClearAll) << true;
        QTest::newRow("invert") << click(&Form1Controls::CommandInvert) << true;
        QTest::newRow("break") << click(&Form1Controls::CommandBrk) << true;
        QTest::newRow("sequence +") << click(&Form1Controls::CommandMoreSeq) << true;
        // Three clicks up and one down end away from the sequence the row began with, as `true`
        // requires. One up and one down would lead back to it.
        QTest::newRow("sequence -") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(ui(w).CommandMoreSeq, Qt::LeftButton);
            // Reading the model brings it up to date with the clicks so far. If the last click
            // then failed to report its change, an earlier pending one could not hide that.
            Form1Access::timeline(w).model();
            QTest::mouseClick(ui(w).CommandLessSeq, Qt::LeftButton);
        }) << true;
        // The copy goes to another sequence, so the shown steps must be the same before and after.
        QTest::newRow("copy in") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            typeInto(ui(w).TextCopySequence, "3");
            QTest::mouseClick(ui(w).CommandCopy, Qt::LeftButton);
        }) << false;
        QTest::newRow("add angle") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            typeInto(ui(w).TextChannelToUpdate, "2");
            typeInto(ui(w).TextAddAngle, "40");
            QTest::mouseClick(ui(w).CommandUpdateAdd, Qt::LeftButton);
        }) << true;
        QTest::newRow("interpolate") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            stepList(w).setSelectedIndex(3);
            QTest::mouseClick(ui(w).CommandInterpolate, Qt::LeftButton);
            DialogInterp *dialog = w.findChild<DialogInterp *>();
            // On failure QVERIFY returns from the lambda, so the dialog is not touched when it was
            // not found.
            QVERIFY(dialog);
            dialog->OptionINterp[0]->click();
            dialog->CWNumEditInterp->setValue(2);
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        }) << true;
        // Moves a step by dragging row 1 onto row 4 with the shift box checked. The events go to
        // the viewport, since visualRect() gives positions in its coordinates.
        QTest::newRow("move") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            ui(w).CheckShift->setChecked(true);
            QListView *list = ui(w).ListSequence;
            const auto at = [list](int row) {
                return list->visualRect(list->model()->index(row, 0)).center();
            };
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at(1));
            QTest::mouseMove(list->viewport(), at(4));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(4));
        }) << true;
        QTest::newRow("load buffer")
            << Action([](Form1 &w, FakeFileDialog &files, const QString &folder) {
                   Declaration &d = Form1Access::declaration(w);
                   // The limit is set before saving and reset before loading, so only the file can
                   // bring it back. It also makes the result differ from the start when the steps
                   // themselves return unchanged.
                   d.config.ConstraintMax[0] = 30;
                   files.nextPath = folder + "/work.dat";
                   ui(w).SaveBuffer->trigger();
                   QTest::mouseClick(ui(w).CommandClearAll, Qt::LeftButton);
                   DefaultConfig(d.config);
                   Form1Access::timeline(w).model();
                   files.nextPath = folder + "/work.dat";
                   ui(w).LoadBuffer->trigger();
               })
            << true;
        QTest::newRow("load configuration")
            << Action([](Form1 &w, FakeFileDialog &files, const QString &folder) {
                   // The label and the channel count are saved, then the defaults are restored and
                   // shown. What the timeline has at the end must therefore come from loading the
                   // file.
                   Declaration &d = Form1Access::declaration(w);
                   d.config.ChannelLabel[0] = "Grip";
                   d.config.ChannelCount = 5;
                   files.nextPath = folder + "/grip.cfg";
                   ui(w).SaveConfig->trigger();
                   DefaultConfig(d.config);
                   w.ConfigRefresh();
                   // Makes the model current with the restored defaults, so that the load alone
                   // has to be noticed.
                   Form1Access::timeline(w).model();
                   files.nextPath = folder + "/grip.cfg";
                   ui(w).LoadConfig->trigger();
               })
            << true;
        // Changes a label, the number of channels and both limits of one channel in a single
        // dialog. The timeline has to take them over when OK is clicked.
        QTest::newRow("configuration OK")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   ui(w).Configuration->trigger();
                   DialogConfig *dialog = Form1Access::dialogConfig(w);
                   QVERIFY(dialog);
                   typeInto(dialog->TextChannels[1], "Elbow");
                   typeInto(dialog->TextChannelNum, "4");
                   typeInto(dialog->TextConstrains_Up[2], "20");
                   typeInto(dialog->TextConstrains_Down[2], "-30");
                   QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
               })
            << true;
        // Removing a step and undoing it ends where the row began, hence `false`. The model is
        // read in between, so one that ignored the undo would still lack the step and fail in
        // showsTheWork().
        QTest::newRow("undo") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            QTest::mouseClick(ui(w).CommandRem, Qt::LeftButton);
            Form1Access::timeline(w).model();
            ui(w).EditUndo->trigger();
        }) << false;
        // Here the undo is the state the model is brought up to date with, and redo has to show
        // the inverted steps again.
        QTest::newRow("redo") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            QTest::mouseClick(ui(w).CommandInvert, Qt::LeftButton);
            ui(w).EditUndo->trigger();
            Form1Access::timeline(w).model();
            ui(w).EditRedo->trigger();
        }) << true;
    }
    void followsEveryChange()
    {
        QFETCH(Action, change);
        QFETCH(bool, changesShown);
        Form1 &w = window();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        // This first look also clears what opening the window left pending, so the check after the
        // action tests that action alone.
        QVERIFY(showsTheWork(w)); // looked at: up to date, nothing stale left
        const TimelineSequence before = expectedSequence(w);
        change(w, work_.files, work_.folder.path());
        const TimelineSequence after = expectedSequence(w);
        // Guards the rows themselves: an action that silently did nothing would otherwise pass,
        // since model and buffer would still agree.
        QCOMPARE(!(after.steps == before.steps && after.channels == before.channels), changesShown);
        QVERIFY(showsTheWork(w));
        // The window shows it too, on the next pass of the event loop.
        QTRY_COMPARE(listed(t.tooShortList()), Form1Access::timeline(w).tooShortListing());
        // Labels are compared for all channels, including those beyond the configured count, whose
        // boxes must be hidden. isVisibleTo() asks about the box relative to the timeline window,
        // whether or not that window is on screen.
        for (int c = 0; c < kChannels; ++c) {
            QTRY_COMPARE(t.legendBox(c)->text(), after.channels.label[c]);
            QCOMPARE(t.legendBox(c)->isVisibleTo(&t), c < after.channels.count);
        }
    }

    void disabledWhileADialogDisablesTheMainWindow()
    {
        Form1 &w = window();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        QVERIFY(t.isEnabled());
        ui(w).Configuration->trigger();
        DialogConfig *dialog = Form1Access::dialogConfig(w);
        // The dialog is open while this function goes on, so the state of both windows can be
        // checked before Cancel is clicked.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!t.isEnabled());
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        QVERIFY(t.isEnabled());
    }

    void theTooShortListAndItsClicks()
    {
        Form1 &w = window();
        Declaration &d = Form1Access::declaration(w);
        // Step 2 turns channel 0 from 20 + 2 to 255 in 102 ms.
        d.store.Sequences[0].position(0, 2) = 255;
        stepList(w).clear();
        stepList(w).reloadShownSequence();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        QTRY_VERIFY(t.tooShortList()->count() > 0);
        const QString first = t.tooShortList()->item(0)->text();
        QVERIFY2(first.startsWith("Step 2, Ch0: needs "), qPrintable(first));
        QVERIFY(first.endsWith(", lasts 102 ms"));
        QListWidget *list = t.tooShortList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        // The clicked entry is list row 0, but it speaks of step 2, so the selection must follow
        // the step named in the entry and not its row.
        QCOMPARE(stepList(w).selectedIndex(), 2);

        // A slower servo: more steps are too short, at once.
        t.speedBox()->setValue(1.0);
        // Read without waiting, so the list has to be rebuilt while the speed is being set. The
        // entry is still step 2, but the time it needs has grown with the slower servo.
        QVERIFY(list->item(0)->text() != first);
        QVERIFY(list->item(0)->text().startsWith("Step 2, Ch0: needs "));
        QCOMPARE(QSettings().value(timelineSpeedKey()).toDouble(), 1.0);
        // The speed was stored in the settings, which are not cleared between tests. Without this
        // line later tests would judge short steps with the slower servo.
        t.speedBox()->setValue(0.15);

        // The legend hides a channel's curves; the list stays.
        t.legendBox(0)->click();
        QVERIFY(!Form1Access::timeline(w).channelShown(0));
        // The box is a toggle: the second click shows the channel again.
        t.legendBox(0)->click();
        QVERIFY(Form1Access::timeline(w).channelShown(0));
    }

    void mouseAndKeysOnThePlot()
    {
        Form1 &w = window();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        TimelinePlot *plot = t.plot();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        plot->grab(); // laid out and painted: its scale is known
        const TimelineModel &model = Form1Access::timeline(w).model();

        // A click selects the step's row, a double-click shows and sends it.
        const double y = plot->plotArea().bottom() - 3;
        // The middle of step 3, which runs from 303 to 406 ms: (303 + 406) / 2 = 354.5. Half a
        // step on either side keeps the click away from the draggable boundaries.
        const QPoint inStep3(int(plot->xOfTime((model.stepStartMs(3) + model.stepEndMs(3)) / 2)),
                             int(y));
        QTest::mouseClick(plot, Qt::LeftButton, {}, inStep3);
        QCOMPARE(stepList(w).selectedIndex(), 3);
        QTest::mouseDClick(plot, Qt::LeftButton, {}, inStep3);
        QCOMPARE(ui(w).CWSlide1[0]->value(), model.commanded(3, 0));
        QCOMPARE(ui(w).LabelStep->text(), stepLabelText(3));

        // Keys walk the steps; the description names the step and its duration.
        QTest::keyClick(plot, Qt::Key_Right);
        QCOMPARE(stepList(w).selectedIndex(), 4);
        QVERIFY(plot->accessibleDescription().startsWith("Step 4 selected: 104 ms"));
        QTest::keyClick(plot, Qt::Key_Home);
        QCOMPARE(stepList(w).selectedIndex(), 0);
        QTest::keyClick(plot, Qt::Key_End);
        QCOMPARE(stepList(w).selectedIndex(), 5);
        QTest::keyClick(plot, Qt::Key_Left);
        QCOMPARE(stepList(w).selectedIndex(), 4);

        // Dragging step 1's right boundary by about 300 ms.
        const int durationBefore = model.durationMs(1);
        const QPoint edge(int(std::lround(plot->xOfTime(model.stepEndMs(1)))), int(y));
        const QPoint to(int(std::lround(plot->xOfTime(model.stepEndMs(1) + 300))), int(y));
        QTest::mousePress(plot, Qt::LeftButton, {}, edge);
        QTest::mouseMove(plot, to);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
        const int durationAfter = Form1Access::timeline(w).model().durationMs(1);
        // Dragging snaps to multiples of 20 ms. Step 1 lasts 101 ms, so the aim is 401 and a
        // result of 400 fits. The slack of 40 covers both the snapping and the rounding to pixels.
        QVERIFY2(std::abs(durationAfter - (durationBefore + 300)) <= 40,
                 qPrintable(QString::number(durationAfter)));
        QCOMPARE(durationAfter % 20, 0);
        QCOMPARE(Form1Access::declaration(w).edit.EditBuffer[1][kTimeRow], durationAfter);
        QCOMPARE(ui(w).EditUndo->text(), QStringLiteral("Undo Change Duration"));
        ui(w).EditUndo->trigger();
        // Undo has to restore the exact 101 ms, which is not a multiple of 20, so the old value
        // must come back without snapping.
        QCOMPARE(Form1Access::timeline(w).model().durationMs(1), durationBefore);

        // Scrubbing along the top puts the step under the cursor on the sliders.
        const QPoint top(int(plot->xOfTime(model.stepStartMs(2) + 1)), 5);
        QTest::mousePress(plot, Qt::LeftButton, {}, top);
        // Checked while the button is still down: the press alone already moves the sliders. The
        // release then ends the scrub and leaves no scrub time behind.
        QCOMPARE(ui(w).CWSlide1[1]->value(), model.commanded(2, 1));
        QTest::mouseRelease(plot, Qt::LeftButton, {}, top);
        QVERIFY(!Form1Access::timeline(w).scrubTime());
    }

    void picturesAsPngAndSvg()
    {
        Form1 &w = window();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        work_.files.nextPath = work_.folder.filePath("plot.png");
        QTest::mouseClick(t.exportButton(), Qt::LeftButton);
        QImage png(work_.folder.filePath("plot.png"));
        QVERIFY(!png.isNull());
        // The exported picture may be larger than the plot on screen, but not narrower.
        QVERIFY(png.width() >= t.plot()->width());
        QVERIFY(work_.files.shownAsSave.last());
        QVERIFY(work_.files.shown.last().filter.contains("*.svg"));

        work_.files.nextPath = work_.folder.filePath("plot.svg");
        t.exportPicture();
        QFile svg(work_.folder.filePath("plot.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray content = svg.readAll();
        QVERIFY(content.contains("<svg"));
        // Curves must be written as vector lines; a file that merely wrapped a bitmap would have
        // no polyline.
        QVERIFY(content.contains("<polyline"));

        work_.files.nextPath.clear(); // cancelled: nothing written, nothing said
        t.exportPicture();
        // init() emptied the messages, so this covers the whole test: neither the two exports nor
        // the cancelled one may report anything.
        QVERIFY(work_.messages.texts().isEmpty());
    }

    void geometryIsKept()
    {
        QRect kept;
        {
            Form1 &w = window();
            TimelineWindow &t = Form1Access::timelineWindow(w);
            t.resize(777, 333);
            t.move(40, 50);
            t.close();
            kept = t.geometry();
        }
        Form1 &w = window();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        // Compares the size alone; the position given to move() is not checked.
        QCOMPARE(t.size(), kept.size());
    }

    void theEmulatorsCursorFollowsTheRun()
    {
        Form1 &w = window();
        TimelineController &timeline = Form1Access::timeline(w);
        QCOMPARE(timeline.playingStep(), -1);
        // No port: the run is refused and no cursor shows.
        ui(w).CWButtonEmuPC->setValue(true);
        QCOMPARE(timeline.playingStep(), -1);
    }

    // The editor and the timeline side by side, with a fast move the servo
    // cannot follow, in build/tests/screens/timeline.png (docs/timeline.png).
    void besideTheEditor()
    {
        Form1 &w = window();
        Declaration &d = Form1Access::declaration(w);
        // Each entry holds the first four channel positions and a duration in ms. Step 2 takes
        // channel 0 from 200 to 40 in 100 ms and step 4 takes it from 40 to 255 in 120 ms, which
        // gives the two short steps expected below.
        loadSteps(stepList(w), {{{128, 128, 128, 128}, 400},
                                {{200, 90, 150, 128}, 300},
                                {{40, 60, 170, 100}, 100},
                                {{40, 60, 170, 100}, 500},
                                {{255, 170, 128, 160}, 120},
                                {{255, 128, 90, 160}, 600},
                                {{128, 128, 128, 128}, 400}});
        d.config.ChannelCount = 4;
        for (const auto &[c, label] :
             {std::pair{0, "Base"}, {1, "Shoulder"}, {2, "Elbow"}, {3, "Grip"}})
            d.config.ChannelLabel[c] = QString::fromLatin1(label);
        // The labels and the count were written straight into the configuration, so the window has
        // to be told to take them over before it is grabbed.
        w.ConfigRefresh();
        stepList(w).setSelectedIndex(2);
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.resize(1000, 480);
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QTRY_VERIFY(t.tooShortList()->count() >= 2);
        QVERIFY(t.tooShortList()->item(0)->text().startsWith("Step 2, Base: needs "));

        const QPixmap editor = w.grab();
        const QPixmap timeline = t.grab();
        // Wide enough for both pictures with a 12 pixel gap, and as high as the taller one. The
        // fill colours the gap and the space below the shorter picture.
        QImage both(editor.width() + 12 + timeline.width(),
                    std::max(editor.height(), timeline.height()), QImage::Format_RGB32);
        both.fill(QColor(0x60, 0x60, 0x60));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, editor);
        painter.drawPixmap(editor.width() + 12, 0, timeline);
        // Painting has to be finished before the image is saved.
        painter.end();
        // save() does not create missing directories, so the path is made first.
        QDir().mkpath(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens"));
        QVERIFY(both.save(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens/timeline.png")));
    }

#ifdef SERVO_HAVE_BOARD_SIM
    void aDraggedPointReachesTheBoard()
    {
        BoardFixture board;
        QVERIFY(board.start());
        Form1 &w = window();
        const int entry = board.commPort();
        // Port numbers start at 1 and the box's rows at 0, so port n is row n - 1.
        ui(w).ComboPort->setCurrentIndex(entry - 1);
        // setCurrentIndex() does not emit activated(), which Qt sends when a user picks an entry,
        // so the signal is sent by hand to open the port.
        Q_EMIT ui(w).ComboPort->activated(entry - 1);
        QVERIFY(Form1Access::port(w).PortOpen());

        TimelineWindow &t = Form1Access::timelineWindow(w);
        TimelinePlot *plot = t.plot();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        // With the other curves hidden, the press cannot catch a point of another channel that
        // lies at the same place. Each click is a toggle, so this relies on the channels being
        // shown at the start.
        for (int c = 1; c < kChannels; ++c)
            t.legendBox(c)->click(); // channel 0 alone
        plot->grab();
        const TimelineModel &model = Form1Access::timeline(w).model();
        // The middle of step 2. Press and release share this x, so the drag changes the position
        // and not the time.
        const double x = plot->xOfTime((model.stepStartMs(2) + model.stepEndMs(2)) / 2);
        const int from = model.commanded(2, 0);
        const QPoint press(int(x), int(std::lround(plot->yOfPosition(from))));
        const QPoint to(int(x), int(std::lround(plot->yOfPosition(from + 40))));
        QTest::mousePress(plot, Qt::LeftButton, {}, press);
        QTest::mouseMove(plot, to);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
        const int moved = Form1Access::timeline(w).model().commanded(2, 0);
        // The target is 40 above the old position; 2 either way allow for rounding the height to
        // whole pixels.
        QVERIFY2(std::abs(moved - (from + 40)) <= 2, qPrintable(QString::number(moved)));
        QCOMPARE(Form1Access::declaration(w).edit.EditBuffer[2][0], moved);
        QCOMPARE(ui(w).EditUndo->text(), QStringLiteral("Undo Move Point"));
        QVERIFY(Form1Access::declaration(w).store.SequencesChanged);
        // The value travels over the port to the virtual board, so the test keeps retrying while
        // the event loop runs.
        QTRY_COMPARE(board.board().position(0), moved);
    }

    void aReadReachesTheTimeline()
    {
        BoardFixture board;
        QVERIFY(board.start());
        Form1 &w = window();
        const int entry = board.commPort();
        ui(w).ComboPort->setCurrentIndex(entry - 1);
        Q_EMIT ui(w).ComboPort->activated(entry - 1);
        QVERIFY(Form1Access::port(w).PortOpen());
        ui(w).CommandFlash->click();
        // Writing the board's flash takes longer than the usual retry time, so up to 20 seconds
        // are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(board.board().flash().bytesUsed() > 0, 20000);
        // Empties the shown sequence after it was written to the board, so the six steps seen at
        // the end must come from reading it back.
        QTest::mouseClick(ui(w).CommandClear, Qt::LeftButton);
        QVERIFY(showsTheWork(w));
        QCOMPARE(Form1Access::timeline(w).model().stepCount(), 0);
        ui(w).CommandRead->click();
        // Checked without a retry, so the read has to be complete by the time click() returns.
        QCOMPARE(stepList(w).rowCount(), 6);
        QVERIFY(showsTheWork(w));
        QCOMPARE(Form1Access::timeline(w).model().stepCount(), 6);
    }
#endif
};

QTEST_MAIN(TestTimelineWindow)
#include "tst_timelinewindow.moc"
