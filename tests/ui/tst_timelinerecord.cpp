// "Record" of the timeline window on the real main window over the virtual
// board (a pseudo-terminal, the real QSerialPort): slider moves made while it
// is on reach the board as always and become steps after the selected step
// when it goes off, as one undo step "Record"; a result that does not fit is
// refused through the messenger and changes nothing; an empty recording
// changes nothing; the tolerance is kept in the settings and used. With a
// sound loaded, Record plays it from the selected step's start and runs the
// play cursor with it, sending none of the sequence's steps.

#include "support/ui/ActiveTimeline.h"
#include "support/ui/EmulatorBench.h"
#include "support/ui/Form1Access.h"
#include "support/ui/TimelineSound.h"

#include <QTest>

#include <algorithm>

#ifdef SERVO_HAVE_BOARD_SIM

#include "controllers/AudioTrackController.h"
#include "emulation/HiTimer.h"
#include "emulation/PcEmulator.h"
#include "files/SettingsFile.h"
#include "link/Link.h"
#include "support/ClickTrack.h"
#include "support/WireStream.h"
#include "ui/TimelineAudio.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

using namespace seq;
using namespace seq::test;
using Bench = EmulatorBench;

namespace {

// Moves channel `channel`'s slider as a hand does, and lets the line carry
// the position to the board.
bool moveSlider(Bench &b, int channel, int position)
{
    ui(*b.w).CWSlide1[std::size_t(channel)]->slider()->setValue(position);
    return QTest::qWaitFor(
        [&] {
            return b.lineIdle() &&
                   b.board.board().positions()[std::size_t(channel)] == std::uint8_t(position);
        },
        kWaitMs);
}

// Moves channel `channel`'s slider as a hand does while other positions go
// out too (the PC emulator's steps): true once the program has written the
// slider's position to the port, whatever the board shows by then.
bool moveSliderBeside(Bench &b, int channel, int position)
{
    const qsizetype before = parseWire(b.written->bytes()).pairs.size();
    ui(*b.w).CWSlide1[std::size_t(channel)]->slider()->setValue(position);
    return QTest::qWaitFor(
        [&] {
            const QList<std::pair<int, std::uint8_t>> pairs = parseWire(b.written->bytes()).pairs;
            return std::any_of(pairs.begin() + std::min(before, pairs.size()), pairs.end(),
                               [&](const std::pair<int, std::uint8_t> &pair) {
                                   return pair.first == channel &&
                                          pair.second == std::uint8_t(position);
                               });
        },
        kWaitMs);
}

QStringList rows(Form1 &w)
{
    QStringList texts;
    for (int r = 0; r < stepList(w).rowCount(); ++r)
        texts << stepList(w).rowText(r);
    return texts;
}

// Loads the sound at `path` onto the track; true once it is there.
bool loadSound(Form1 &w, const QString &path)
{
    return soundLoaded(w, [&] { Form1Access::audio(w).loadAudio(path); });
}

// Whether the board got any of the sequence's steps, sent or shown.
bool anyStepReceived(Bench &b)
{
    const QStringList received = b.received();
    return std::any_of(received.begin(), received.end(), [](const QString &id) {
        return id.startsWith(u'S') || id.startsWith(u'P');
    });
}

} // namespace

class TestTimelineRecord : public QObject {
    Q_OBJECT
private:
    QTemporaryDir folder_;
    QString song_;

private Q_SLOTS:
    void initTestCase()
    {
        // The settings of this test's own name, in the test folders.
        QStandardPaths::setTestModeEnabled(true);
        song_ = writeClicks(folder_, QStringLiteral("song.wav"), 6000); // longer than any play
        QVERIFY(!song_.isEmpty());
    }

    void init()
    {
        // The settings a window uses while it is given none.
        QSettings settings;
        settings.remove(timelineRecordingToleranceKey());
        settings.remove(timelineLoopKey());
    }

    // Two slider moves, each held a while: three steps after the selected
    // one (where the channels stood, then each move), one undo step, however
    // the recording ends: R, the button, or the window closed while on.
    void sliderMovesBecomeStepsAfterTheSelectedOne_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("R") << QStringLiteral("key");
        QTest::newRow("Record clicked") << QStringLiteral("click");
        QTest::newRow("window closed") << QStringLiteral("close");
    }
    void sliderMovesBecomeStepsAfterTheSelectedOne()
    {
        QFETCH(QString, ending);
        Bench b;
        QVERIFY(b.start(3, 100));
        b.select(0);
        Form1 &w = *b.w;
        TimelineWindow &t = activeTimeline(w);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        QUndoStack &undo = Form1Access::history(w).stack();
        const QStringList before = rows(w);
        const auto step1 = b.d.edit.EditBuffer[1];
        const int undoSteps = undo.count();

        t.playButton()->click();
        QVERIFY(player.isPlaying());
        t.recordButton()->click();
        QVERIFY(t.recordButton()->isChecked());
        // The play's steps would drive the recorded channels: it waits.
        QVERIFY(!player.isPlaying());
        QVERIFY(!t.playButton()->isEnabled());

        QTest::qWait(100);
        QVERIFY(moveSlider(b, 0, 200));
        QTest::qWait(150);
        QVERIFY(moveSlider(b, 1, 60));
        QTest::qWait(150);
        if (ending == QLatin1String("key"))
            QTest::keyClick(t.plot(), Qt::Key_R);
        else if (ending == QLatin1String("click"))
            t.recordButton()->click();
        else
            t.close();
        QTRY_VERIFY(!t.recordButton()->isChecked()); // a key clicks with a short delay
        QVERIFY(t.playButton()->isEnabled());

        QVERIFY2(b.messages.messages.isEmpty(), qPrintable(b.messages.texts().join(u'\n')));
        QCOMPARE(stepList(w).rowCount(), 6);
        QCOMPARE(stepList(w).rowText(0), before[0]);
        QCOMPARE(stepList(w).rowText(4), before[1]);
        QCOMPARE(stepList(w).rowText(5), before[2]);
        const auto &buffer = b.d.edit.EditBuffer;
        const std::array<std::array<int, 2>, 3> recorded{{{128, 128}, {200, 128}, {200, 60}}};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(buffer[1 + k][0], recorded[std::size_t(k)][0]);
            QCOMPARE(buffer[1 + k][1], recorded[std::size_t(k)][1]);
            for (int c = 2; c < kChannels; ++c)
                QCOMPARE(buffer[1 + k][c], int(kCentre));
            QVERIFY(buffer[1 + k][kTimeRow] > 0 && buffer[1 + k][kTimeRow] % 20 == 0);
        }
        QCOMPARE(b.selected(), 3);
        QVERIFY(b.d.store.SequencesChanged);

        QCOMPARE(undo.count(), undoSteps + 1);
        QCOMPARE(undo.undoText(), QStringLiteral("Record"));
        ui(w).EditUndo->trigger();
        QCOMPARE(rows(w), before);
        QCOMPARE(b.d.edit.EditBuffer[1], step1); // the buffer too
    }

    // The still time before the first move and after the last is left out:
    // the pose the move starts from is held one unit, the last step ends
    // when the servos have arrived (not when Record went off).
    void theStillTimeIsLeftOut()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.select(0);
        TimelineWindow &t = activeTimeline(*b.w);

        t.recordButton()->click();
        QTest::qWait(400);
        QVERIFY(moveSlider(b, 0, 200));
        QTest::qWait(150);
        QVERIFY(moveSlider(b, 1, 60));
        QTest::qWait(600);
        t.recordButton()->click();

        QVERIFY2(b.messages.messages.isEmpty(), qPrintable(b.messages.texts().join(u'\n')));
        QCOMPARE(stepList(*b.w).rowCount(), 6);
        const auto &buffer = b.d.edit.EditBuffer;
        QCOMPARE(buffer[1][0], int(kCentre));
        QCOMPARE(buffer[1][1], int(kCentre));
        QCOMPARE(buffer[1][kTimeRow], 20);
        QCOMPARE(buffer[3][0], 200);
        QCOMPARE(buffer[3][1], 60);
        // 68 units take the servo 85 ms, and the line a few ms more.
        QVERIFY2(buffer[3][kTimeRow] <= 200, qPrintable(QString::number(buffer[3][kTimeRow])));
    }

    // A recording in which positions were sent but nothing moved (where the
    // channels stand, sent again) adds nothing.
    void aStillRecordingAddsNothing()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        b.select(0);
        Form1 &w = *b.w;
        TimelineWindow &t = activeTimeline(w);
        const QStringList before = rows(w);
        const int undoSteps = Form1Access::history(w).stack().count();

        t.recordButton()->click();
        QTest::qWait(100);
        // The positions the sliders show, sent again.
        const qsizetype sent = b.board.board().receivedBytes().size();
        Link &link = Form1Access::link(w);
        QVERIFY(link.sendPosition(0, kCentre));
        QTest::qWait(60);
        QVERIFY(link.sendPosition(3, kCentre));
        QTRY_VERIFY_WITH_TIMEOUT(b.board.board().receivedBytes().size() >= sent + 4 && b.lineIdle(),
                                 kWaitMs);
        QTest::qWait(100);
        t.recordButton()->click();

        QCOMPARE(rows(w), before);
        QCOMPARE(Form1Access::history(w).stack().count(), undoSteps);
        QVERIFY(b.messages.messages.isEmpty());
    }

    // "Record" switches off from the editor as from the timeline: R in
    // either, in any order; the editor shows the state (its checked
    // "Record", the red mark, the status button's description).
    void recordFromEitherWindow_data()
    {
        QTest::addColumn<bool>("onInEditor");
        QTest::addColumn<bool>("offInEditor");
        QTest::newRow("editor, editor") << true << true;
        QTest::newRow("editor, timeline") << true << false;
        QTest::newRow("timeline, editor") << false << true;
        QTest::newRow("timeline, timeline") << false << false;
    }
    void recordFromEitherWindow()
    {
        QFETCH(bool, onInEditor);
        QFETCH(bool, offInEditor);
        Bench b;
        QVERIFY(b.start(3, 100));
        b.select(0);
        Form1 &w = *b.w;
        const Form1Controls &c = ui(w);
        QWidget *list = c.ListSequence;
        const auto pressR = [&](bool inEditor) {
            if (inEditor) {
                QVERIFY(QTest::qWaitFor([&] {
                    w.activateWindow();
                    return QApplication::activeWindow() == &w;
                }));
                list->setFocus();
                QTest::keyClick(list, Qt::Key_R);
            } else {
                QTest::keyClick(activeTimeline(w).plot(), Qt::Key_R);
            }
        };
        QVERIFY(!c.EditRecord->isChecked());
        QVERIFY(!c.RecordingMark->isVisible());

        pressR(onInEditor);
        QTRY_VERIFY(c.EditRecord->isChecked());
        QVERIFY(Form1Access::timelineWindow(w).recordButton()->isChecked());
        QVERIFY(c.RecordingMark->isVisible());
        QCOMPARE(c.StatusRecord->accessibleDescription(),
                 QStringLiteral("On: a move is being recorded"));
        QTest::qWait(100);
        QVERIFY(moveSlider(b, 0, 200));
        QTest::qWait(100);

        pressR(offInEditor);
        QTRY_VERIFY(!c.EditRecord->isChecked());
        QVERIFY(!Form1Access::timelineWindow(w).recordButton()->isChecked());
        QVERIFY(!c.RecordingMark->isVisible());
        QCOMPARE(c.StatusRecord->accessibleDescription(), QStringLiteral("Off"));
        QCOMPARE(stepList(w).rowCount(), 5);
        QCOMPARE(b.d.edit.EditBuffer[2][0], 200);
        QCOMPARE(Form1Access::history(w).stack().undoText(), QStringLiteral("Record"));
    }

    // In a text or number box R is a letter, not Record; without a port the
    // status line says what the timeline says beside its button.
    void rIsTypedInTheBoxes()
    {
        Bench b;
        QVERIFY(b.start(3, 100, false));
        Form1 &w = *b.w;
        const Form1Controls &c = ui(w);
        QVERIFY(QTest::qWaitFor([&] {
            w.activateWindow();
            return QApplication::activeWindow() == &w;
        }));
        for (QWidget *box : {static_cast<QWidget *>(c.TextChannelToUpdate),
                             static_cast<QWidget *>(c.CWNumEditTimeStep)}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_R);
            QTest::qWait(50);
            QVERIFY2(!c.EditRecord->isChecked(), qPrintable(box->objectName()));
        }
        c.ListSequence->setFocus();
        QTest::keyClick(c.ListSequence, Qt::Key_R);
        QTRY_VERIFY(c.EditRecord->isChecked());
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("No port open: nothing is sent, so nothing is recorded"));
        c.EditRecord->trigger();
        QVERIFY(!Form1Access::timelineWindow(w).recordButton()->isChecked());
    }

    // With a sound: Record plays it from the selected step's start on the
    // null device (said once, as Play says it) and the cursor runs over the
    // steps and holds at their end while the sound goes on; the board gets
    // the hand's positions only. Record off stops both, and the move still
    // becomes steps.
    void recordWithASoundPlaysItAndRunsTheCursor()
    {
        Bench b;
        QVERIFY(b.start(4, 300));
        Form1 &w = *b.w;
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, song_));
        audio::AudioPlayback &sound = t.audio()->playback();
        sound.useDevice(QAudioDevice());
        QSignalSpy notices(&sound, &audio::AudioPlayback::notice);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);
        b.select(1);
        const TimelineModel &model = Form1Access::timeline(w).model();
        const double from = model.stepStartMs(1);
        QVERIFY(from > 0);
        const auto held = b.board.board().positions();
        b.board.board().clearHistory();

        t.recordButton()->click();
        QVERIFY(sound.isPlaying());
        QVERIFY2(sound.positionMs() >= from && sound.positionMs() < from + 200,
                 qPrintable(QString::number(sound.positionMs())));
        QVERIFY(player.isPlaying());
        QVERIFY(!player.sends());
        QCOMPARE(player.step(), 1);
        QVERIFY(!t.playButton()->isEnabled());
        QCOMPARE(t.playButton()->text(), QStringLiteral("Play"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(t.audio()->note()->text(),
                 QStringLiteral("No audio output: playing without sound"));

        QVERIFY(moveSlider(b, 0, 200));
        QTRY_VERIFY_WITH_TIMEOUT(player.step() == 3, kWaitMs);
        // Held at the end of the last step; the sound plays on.
        QTRY_COMPARE_WITH_TIMEOUT(player.cursorMs(), model.totalMs(), kWaitMs);
        QTest::qWait(400);
        QVERIFY(player.isPlaying());
        QCOMPARE(player.step(), 3);
        QVERIFY(sound.isPlaying());
        QVERIFY(sound.positionMs() > model.totalMs());

        QVERIFY(b.lineIdle());
        QVERIFY2(!anyStepReceived(b), qPrintable(b.received().join(u' ')));
        const auto positions = b.board.board().positions();
        QCOMPARE(int(positions[0]), 200);
        for (int c = 1; c < kChannels; ++c)
            QCOMPARE(positions[std::size_t(c)], held[std::size_t(c)]);

        t.recordButton()->click();
        QVERIFY(!sound.isPlaying());
        QVERIFY(!player.isPlaying());
        QVERIFY(t.playButton()->isEnabled());
        QVERIFY(stepList(w).rowCount() > 4); // the move went in
        QVERIFY(b.messages.messages.isEmpty());
    }

    // No sound loaded: Record starts no play and no sound, as before; with a
    // sound but no steps the sound plays from the start alone.
    void withoutASoundNothingPlays_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<int>("steps");
        QTest::newRow("no sound") << false << 3;
        QTest::newRow("a sound, no steps") << true << 0;
    }
    void withoutASoundNothingPlays()
    {
        QFETCH(bool, withSound);
        QFETCH(int, steps);
        Bench b;
        QVERIFY(b.start(steps, 300));
        Form1 &w = *b.w;
        TimelineWindow &t = Form1Access::timelineWindow(w);
        if (withSound)
            QVERIFY(loadSound(w, song_));
        audio::AudioPlayback &sound = t.audio()->playback();
        sound.useDevice(QAudioDevice());
        QSignalSpy notices(&sound, &audio::AudioPlayback::notice);
        TimelinePlayer &player = Form1Access::timelinePlayer(w);

        t.recordButton()->click();
        QVERIFY(!player.isPlaying());
        QCOMPARE(sound.isPlaying(), withSound);
        if (withSound)
            QVERIFY(sound.positionMs() < 200);
        QCOMPARE(notices.isEmpty(), !withSound);
        QTest::qWait(300);
        t.recordButton()->click();
        QVERIFY(!sound.isPlaying());
        QVERIFY(!player.isPlaying());
        QVERIFY(!anyStepReceived(b));
    }

    // A sequence with room for one more step: the three steps of the
    // recording are refused with what would fit, and nothing changes.
    void aResultThatDoesNotFitIsRefused()
    {
        Bench b;
        QVERIFY(b.start(kSteps - 1, 100));
        b.select(10);
        Form1 &w = *b.w;
        TimelineWindow &t = Form1Access::timelineWindow(w);
        const QStringList before = rows(w);
        const int undoSteps = Form1Access::history(w).stack().count();

        t.recordButton()->click();
        QTest::qWait(100);
        QVERIFY(moveSlider(b, 0, 200));
        QTest::qWait(150);
        QVERIFY(moveSlider(b, 1, 60));
        QTest::qWait(150);
        t.recordButton()->click();

        QCOMPARE(b.messages.messages.size(), 1);
        const RecordingMessenger::Message &refusal = b.messages.messages.first();
        QCOMPARE(refusal.title, programTitle());
        QVERIFY2(refusal.text.startsWith(QStringLiteral("The recording needs 3 steps at a "
                                                        "tolerance of 1 \u00B0, but only 1 more "
                                                        "fit in the sequence and the flash.")),
                 qPrintable(refusal.text));
        QCOMPARE(rows(w), before);
        QCOMPARE(b.selected(), 10);
        QCOMPARE(Form1Access::history(w).stack().count(), undoSteps);
    }

    // Record on and off with nothing sent in between (nothing moved, or
    // no port open, which the window says): no step, no undo step, no
    // message.
    void anEmptyRecordingChangesNothing_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("moved");
        QTest::newRow("nothing moved") << true << false;
        QTest::newRow("no port open") << false << true;
    }
    void anEmptyRecordingChangesNothing()
    {
        QFETCH(bool, portOpen);
        QFETCH(bool, moved);
        Bench b;
        QVERIFY(b.start(3, 100, portOpen));
        Form1 &w = *b.w;
        TimelineWindow &t = Form1Access::timelineWindow(w);
        const QStringList before = rows(w);
        const int undoSteps = Form1Access::history(w).stack().count();
        b.d.store.SequencesChanged = false;

        t.recordButton()->click();
        QCOMPARE(t.recordNote()->isVisible(), !portOpen);
        if (moved)
            ui(w).CWSlide1[0]->slider()->setValue(200);
        QTest::qWait(100);
        t.recordButton()->click();
        QVERIFY(!t.recordNote()->isVisible());

        QCOMPARE(rows(w), before);
        QCOMPARE(Form1Access::history(w).stack().count(), undoSteps);
        QVERIFY(!b.d.store.SequencesChanged);
        QVERIFY(b.messages.messages.isEmpty());
    }

    // While the PC emulator plays (running, or paused at a break), Record
    // is refused: it stays off, the note says why, the run goes on and
    // nothing is recorded; with the emulator off Record works again.
    void recordWaitsForThePcEmulator_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("running, Record clicked") << false << false;
        QTest::newRow("running, R") << false << true;
        QTest::newRow("paused at a break") << true << false;
    }
    void recordWaitsForThePcEmulator()
    {
        QFETCH(bool, paused);
        QFETCH(bool, byKey);
        Bench b;
        QVERIFY(b.start(3, 100));
        Form1 &w = *b.w;
        if (paused)
            b.setBreak(1);
        b.select(0);
        TimelineWindow &t = activeTimeline(w);
        const QStringList before = rows(w);
        const int undoSteps = Form1Access::history(w).stack().count();
        const PcEmulator::State state =
            paused ? PcEmulator::State::Paused : PcEmulator::State::Running;

        ui(w).CWButtonEmuPC->click();
        QTRY_COMPARE_WITH_TIMEOUT(Form1Access::pcEmulator(w).state(), state, kWaitMs);
        if (byKey)
            QTest::keyClick(t.plot(), Qt::Key_R);
        else
            t.recordButton()->click();
        QTRY_VERIFY(t.recordNote()->isVisible()); // a key clicks with a short delay
        QCOMPARE(t.recordNote()->text(),
                 QStringLiteral("The PC emulator is playing: switch \"PC Emu\" off to record"));
        QVERIFY(!t.recordButton()->isChecked());
        QCOMPARE(Form1Access::pcEmulator(w).state(), state);
        // A hand meanwhile: not recorded. The emulator's steps write channel
        // 2 too, so what counts is that the program wrote the hand's position.
        QVERIFY(moveSliderBeside(b, 2, 70));

        ui(w).CWButtonEmuPC->click();
        QCOMPARE(Form1Access::pcEmulator(w).state(), PcEmulator::State::Idle);
        QVERIFY(!t.recordNote()->isVisible());
        QCOMPARE(rows(w), before);
        QCOMPARE(Form1Access::history(w).stack().count(), undoSteps);

        t.recordButton()->click();
        QVERIFY(t.recordButton()->isChecked());
        QVERIFY(!t.recordNote()->isVisible());
        t.recordButton()->click();
        QVERIFY(b.messages.messages.isEmpty());
    }

    // While Record is on, "PC Emu" is refused: it stays off, the status line
    // says why, and no step goes to the board; once Record is off it runs.
    void thePcEmulatorWaitsForTheRecording()
    {
        Bench b;
        QVERIFY(b.start(3, 100));
        Form1 &w = *b.w;
        b.select(0);
        TimelineWindow &t = activeTimeline(w);
        t.recordButton()->click();
        QVERIFY(t.recordButton()->isChecked());
        QVERIFY(b.lineIdle());
        b.board.board().clearHistory();

        ui(w).CWButtonEmuPC->click();
        QVERIFY(!ui(w).CWButtonEmuPC->value());
        QCOMPARE(Form1Access::pcEmulator(w).state(), PcEmulator::State::Idle);
        QVERIFY(!Form1Access::timer(w).enabled());
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Recording a move: switch Record off before the PC emulator "
                                "plays"));
        QTest::qWait(300); // three of the rows' times
        QVERIFY(b.board.board().receivedBytes().isEmpty());
        QVERIFY(t.recordButton()->isChecked());

        t.recordButton()->click();
        ui(w).CWButtonEmuPC->click();
        QCOMPARE(Form1Access::pcEmulator(w).state(), PcEmulator::State::Running);
        QTRY_VERIFY_WITH_TIMEOUT(anyStepReceived(b), kWaitMs);
        ui(w).CWButtonEmuPC->click();
        QVERIFY(b.messages.messages.isEmpty());
    }

    // A move of 3 degrees: within a tolerance of 2 one step holds it, at
    // half a degree it takes a second one. The box's value is kept for the next start.
    void theToleranceIsUsedAndKept_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("steps");
        QTest::newRow("half a degree") << 0.5 << 2;
        QTest::newRow("2 degrees") << 2.0 << 1;
    }
    void theToleranceIsUsedAndKept()
    {
        QFETCH(double, tolerance);
        QFETCH(int, steps);
        {
            Bench b;
            QVERIFY(b.start(0, 100));
            TimelineWindow &t = Form1Access::timelineWindow(*b.w);
            QCOMPARE(t.toleranceBox()->value(), 1.0); // the default
            t.toleranceBox()->setValue(tolerance);
            t.recordButton()->click();
            QTest::qWait(100);
            QVERIFY(moveSlider(b, 0, kCentre + 6));
            QTest::qWait(100);
            t.recordButton()->click();
            QCOMPARE(stepList(*b.w).rowCount(), steps);
        }
        QCOMPARE(QSettings().value(timelineRecordingToleranceKey()).toDouble(), tolerance);
        Bench again;
        QVERIFY(again.start(0, 100, false));
        QCOMPARE(Form1Access::timelineWindow(*again.w).toleranceBox()->value(), tolerance);
    }
};

QTEST_MAIN(TestTimelineRecord)

#else

class TestTimelineRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheBoard() { QSKIP("the virtual board is not built"); }
};

QTEST_MAIN(TestTimelineRecord)

#endif // SERVO_HAVE_BOARD_SIM

#include "tst_timelinerecord.moc"
