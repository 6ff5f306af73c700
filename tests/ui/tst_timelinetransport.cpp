// The timeline window's transport over the real main window (no port open:
// the play runs for the picture): where Play starts (nothing selected, right
// after Add, a step clicked, the play cursor set on the time axis, Home), the
// "cursor / total" readout before and while playing, Space in and out of a
// text field, Home and End from the transport, and a sound longer than the
// sequence setting the timeline's length and "Fit".

#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "support/ui/TimelineSound.h"
#include "ui/Form1.h"
#include "ui/TimelinePlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <optional>

using namespace seq;
using namespace seq::test;

namespace {

// Sequence 0 of the editing work: six steps of 100 .. 105 ms.
constexpr double kSequenceMs = 615;

// A press and release on the time axis along the top of the plot at `ms`.
void clickRuler(TimelinePlot *plot, double ms)
{
    // The pixel is rounded to a whole number, so the time the plot reads back can differ slightly
    // from `ms`. The height is half of kScrubHeight, which puts the click in the middle of the
    // strip that sets the cursor.
    const QPoint at(int(std::lround(plot->xOfTime(ms))), TimelinePlot::kScrubHeight / 2);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
}

// A window's control that takes the keys in a test row.
using Control = std::function<QWidget *(TimelineWindow &)>;

} // namespace

// Control goes through QTest::addColumn and QFETCH, which carry values by meta type. The macro
// specialises a Qt template, so it has to stand at global scope, after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(Control)

class TestTimelineTransport : public QObject {
    Q_OBJECT
private:
    // Outlives the rows. cleanup() drops just the main window, so a reference taken from open()
    // must not be kept from one row to the next.
    EditingWindow work_;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each data row, so a setting stored by one row cannot change the starting state
    // of the next.
    void init() { QSettings().clear(); }
    void cleanup() { work_.w.reset(); }

    // Steps last 100, 101, 102, 103, 104 and 105 ms, so they start at 0, 100, 201, 303, 406 and
    // 510. Each row gives an action, the step that Play must begin with, and the readout expected
    // before Play is pressed.
    void playStartsAt_data()
    {
        QTest::addColumn<Action>("before");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("readout");
        QTest::newRow("the step selected")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   Form1Access::timeline(w).selectStep(3);
               })
            << 3 << "00:00.303 / 00:00.615";
        QTest::newRow("nothing selected")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   stepList(w).setSelectedIndex(-1);
               })
            << 0 << "00:00.000 / 00:00.615";
        // The total grows from 615 to 1615 because the added step lasts 1000 ms. The play still
        // begins at step 0, not at the new step.
        QTest::newRow("right after Add") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            ui(w).CommandAdd->click();
        }) << 0 << "00:00.000 / 00:01.615";
        QTest::newRow("Add, then a step clicked")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   ui(w).CommandAdd->click();
                   Form1Access::timeline(w).selectStep(2);
               })
            << 2 << "00:00.201 / 00:01.615";
        // 350 ms lies inside step 3, which runs from 303 to 406. The exact time depends on the
        // pixel hit, so the row gives no readout text and playStartsAt() works it out from the
        // cursor.
        QTest::newRow("the time axis clicked")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   clickRuler(Form1Access::timelineWindow(w).plot(), 350);
               })
            << 3 << QString();
        // The later action wins: selecting step 5 replaces the cursor left near 350, and the
        // readout shows that step's start, 510.
        QTest::newRow("the time axis, then a step clicked")
            << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   clickRuler(Form1Access::timelineWindow(w).plot(), 350);
                   Form1Access::timeline(w).selectStep(5);
               })
            << 5 << "00:00.510 / 00:00.615";
        QTest::newRow("Home") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            Form1Access::timeline(w).selectStep(4);
            QTest::keyClick(Form1Access::timelineWindow(w).plot(), Qt::Key_Home);
        }) << 0 << "00:00.000 / 00:00.615";
        // The cursor stands at the very end, 615, where nothing is left to play, so the play is
        // expected to begin again at step 0 although the readout shows the end.
        QTest::newRow("End") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            QTest::keyClick(Form1Access::timelineWindow(w).plot(), Qt::Key_End);
        }) << 0 << "00:00.615 / 00:00.615";
    }
    void playStartsAt()
    {
        QFETCH(Action, before);
        QFETCH(int, first);
        QFETCH(QString, readout);
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        // Without the loop the play has an end, which is the case where starting at the end has to
        // go back to the first step.
        t.loopButton()->setChecked(false);
        before(w, work_.files, work_.folder.path());
        // Read after the action, because several rows change the selection themselves. It is
        // compared again once the play has started.
        const int selected = stepList(w).selectedIndex();
        if (readout.isEmpty()) {
            // Clicked on the axis: where the pointer was, to the pixel.
            const double at = *Form1Access::timeline(w).playCursor();
            // Two milliseconds of slack cover the rounding of the click to a whole pixel.
            QVERIFY2(std::abs(at - 350) <= 2, qPrintable(QString::number(at)));
            QCOMPARE(t.timeReadout()->text(),
                     TimelineController::clockText(at) + QStringLiteral(" / 00:00.615"));
        } else {
            QCOMPARE(t.timeReadout()->text(), readout);
        }
        // The name is the readout in words: "00:00.303 / 00:00.615" becomes "Time 00:00.303 of
        // 00:00.615". text() returns a copy, so the edits here leave the label alone.
        QCOMPARE(t.timeReadout()->accessibleName(),
                 t.timeReadout()->text().replace(" / ", " of ").prepend("Time "));

        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QCOMPARE(player.step(), first);
        QCOMPARE(stepList(w).selectedIndex(), selected); // playing selects nothing
        player.stop();
    }

    // The format is minutes, seconds and milliseconds. Minutes do not roll over into hours, so
    // 3600000 ms reads 60:00.000; a half millisecond rounds up, so 1234.5 gives 01.235; and times
    // below zero read as zero.
    void clockText_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00.000";
        QTest::newRow("rounded to the ms") << 1234.5 << "00:01.235";
        QTest::newRow("a minute and more") << 61007.0 << "01:01.007";
        QTest::newRow("the last ms of an hour") << 3599999.0 << "59:59.999";
        QTest::newRow("past an hour") << 3600000.0 << "60:00.000";
        QTest::newRow("before the start") << -5.0 << "00:00.000";
    }
    void clockText()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(TimelineController::clockText(ms), text);
    }

    void theReadoutFollowsThePlay()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        t.loopButton()->setChecked(true); // runs until stopped
        const QString before = t.timeReadout()->text();
        // A freshly opened window has step 1 selected, which starts when the 100 ms of step 0 are
        // over. That gives the 00:00.100 here.
        QCOMPARE(before, QStringLiteral("00:00.100 / 00:00.615"));
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        // Each new text says where the play is now: it moves on while the
        // play runs, never past the total.
        QTRY_VERIFY(t.timeReadout()->text() != before);
        const QString during = t.timeReadout()->text();
        QVERIFY(during.endsWith(QStringLiteral(" / 00:00.615")));
        // section() cuts the text at the first space and keeps the clock in front of it. No events
        // run between reading the text and the name, so both belong to the same moment.
        QVERIFY(t.timeReadout()->accessibleName().startsWith(
            QStringLiteral("Time ") + during.section(QLatin1Char(' '), 0, 0)));
        t.playButton()->click();
        QVERIFY(!player.isPlaying());
        // Stopping puts the readout back to the selected step's start instead of leaving it where
        // the play was.
        QCOMPARE(t.timeReadout()->text(), before);
        t.loopButton()->setChecked(false);
    }

    void spacePlaysButNotInATextField_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("plays");
        QTest::newRow("the plot") << Control([](TimelineWindow &t) -> QWidget * {
            return t.plot();
        }) << true;
        QTest::newRow("the Play button")
            << Control([](TimelineWindow &t) -> QWidget * { return t.playButton(); }) << true;
        QTest::newRow("the Loop button")
            << Control([](TimelineWindow &t) -> QWidget * { return t.loopButton(); }) << true;
        QTest::newRow("a legend box")
            << Control([](TimelineWindow &t) -> QWidget * { return t.legendBox(0); }) << true;
        QTest::newRow("the servo speed")
            << Control([](TimelineWindow &t) -> QWidget * { return t.speedBox(); }) << false;
        QTest::newRow("the recording tolerance")
            << Control([](TimelineWindow &t) -> QWidget * { return t.toleranceBox(); }) << false;
    }
    void spacePlaysButNotInATextField()
    {
        QFETCH(Control, control);
        QFETCH(bool, plays);
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        t.loopButton()->setChecked(true); // runs until stopped
        QWidget *focused = control(t);
        focused->setFocus();
        // Focus arrives through the event loop, so the test waits for it. A key sent sooner could
        // meet a window that still has the focus elsewhere.
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        const bool loop = t.loopButton()->isChecked();
        const bool shown = t.legendBox(0)->isChecked();

        QTest::keyClick(focused, Qt::Key_Space);
        // On the Play button row this also catches a key handled twice: a play started by the
        // window and then toggled by the button would already be stopped.
        QCOMPARE(player.isPlaying(), plays);
        // The key went to one of them only: the button under the focus was
        // not pressed as well.
        QCOMPARE(t.loopButton()->isChecked(), loop);
        QCOMPARE(t.legendBox(0)->isChecked(), shown);
        // On the rows that play, the second Space has to stop a looping play, which would not end
        // by itself. On the text field rows nothing was running, and nothing may start.
        QTest::keyClick(focused, Qt::Key_Space);
        QVERIFY(!player.isPlaying());
        t.loopButton()->setChecked(false);
    }

    void homeAndEndMoveTheCursor_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("moves");
        QTest::newRow("the plot") << Control([](TimelineWindow &t) -> QWidget * {
            return t.plot();
        }) << true;
        QTest::newRow("the Play button")
            << Control([](TimelineWindow &t) -> QWidget * { return t.playButton(); }) << true;
        QTest::newRow("the End button")
            << Control([](TimelineWindow &t) -> QWidget * { return t.endButton(); }) << true;
        QTest::newRow("the servo speed")
            << Control([](TimelineWindow &t) -> QWidget * { return t.speedBox(); }) << false;
    }
    void homeAndEndMoveTheCursor()
    {
        QFETCH(Control, control);
        QFETCH(bool, moves);
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelineController &timeline = Form1Access::timeline(w);
        QWidget *focused = control(t);
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);

        QTest::keyClick(focused, Qt::Key_End);
        // No cursor is set in a new window, so has_value() tells whether the key reached the
        // transport. In the speed box, End and Home belong to the text and the cursor stays unset.
        QCOMPARE(timeline.playCursor().has_value(), moves);
        if (moves) {
            QCOMPARE(*timeline.playCursor(), kSequenceMs);
            QCOMPARE(t.timeReadout()->text(), QStringLiteral("00:00.615 / 00:00.615"));
        }
        QTest::keyClick(focused, Qt::Key_Home);
        QCOMPARE(timeline.playCursor().has_value(), moves);
        if (moves) {
            QCOMPARE(*timeline.playCursor(), 0.0);
            QCOMPARE(t.timeReadout()->text(), QStringLiteral("00:00.000 / 00:00.615"));
        } else {
            // Without a cursor the readout still shows the start of the selected step 1, which is
            // 100 ms.
            QCOMPARE(t.timeReadout()->text(), QStringLiteral("00:00.100 / 00:00.615"));
        }
        // The buttons do as the keys.
        t.endButton()->click();
        // Checked on the text field row as well: the buttons set the cursor whatever had the focus
        // before.
        QCOMPARE(timeline.playCursor(), std::optional<double>(kSequenceMs));
        t.homeButton()->click();
        QCOMPARE(timeline.playCursor(), std::optional<double>(0.0));
    }

    void aLongerSoundSetsTheLength()
    {
        const QString song = writeClicks(work_.folder, QStringLiteral("long.wav"), 3000);
        QVERIFY(!song.isEmpty());
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelinePlot *plot = t.plot();
        QCOMPARE(plot->shownMs(), kSequenceMs);
        QVERIFY(loadSound(w, work_.files, song));
        TimelineController &timeline = Form1Access::timeline(w);
        QCOMPARE(timeline.lengthMs(), 3000.0);
        // The length is right at once, but the label is given time to catch up through the event
        // loop. The position stays at 100 ms; the total alone changes.
        QTRY_COMPARE(t.timeReadout()->text(), QStringLiteral("00:00.100 / 00:03.000"));

        // Zooming in twice first makes Fit do some work. Without it the whole length could already
        // be in view and the checks below would pass anyway.
        t.zoomInButton()->click();
        t.zoomInButton()->click();
        t.fitButton()->click();
        // Rendering the plot brings its layout up to date before its time scale is read.
        plot->grab();
        QCOMPARE(plot->shownMs(), 3000.0);
        QCOMPARE(plot->startMs(), 0.0);
        QVERIFY(std::abs(plot->timeOfX(plot->plotArea().right()) - 3000) <= 1);
        // End goes to the end of the sound, past the last step.
        t.endButton()->click();
        QCOMPARE(t.timeReadout()->text(), QStringLiteral("00:03.000 / 00:03.000"));
    }
};

// The test class is defined in a source file, so its moc output is included below, after the class
// is complete.
QTEST_MAIN(TestTimelineTransport)
#include "tst_timelinetransport.moc"
