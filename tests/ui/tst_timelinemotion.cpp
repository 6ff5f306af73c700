// "Motion from Sound..." in the timeline window over the real main window:
// the dialog previews the steps on the plot while nothing changes, Escape
// leaves the sequence as it was, "Make Steps" makes them as one undo step,
// under the selected step or over the whole sound, the other channels kept
// at every edge.

#include "controllers/AudioTrackController.h"
#include "controllers/TimelineController.h"
#include "recording/SoundMotionEditing.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "support/SpeechSounds.h"
#include "support/StepRows.h"
#include "support/ui/ActiveTimeline.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/MotionFromSoundDialog.h"
#include "ui/TimelineAudio.h"
#include "ui/TimelineMotion.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace seq;
using namespace seq::test;

namespace {

bool loadSound(Form1 &w, FakeFileDialog &files, const QString &path)
{
    AudioTrackController &audio = Form1Access::audio(w);
    QSignalSpy finished(&audio, &AudioTrackController::decodeFinished);
    files.nextPath = path;
    w.findChild<QAction *>(QStringLiteral("LoadAudio"))->trigger();
    return finished.wait(30000) && finished.at(0).at(0).toBool();
}

// The commanded positions of `steps` at `ms`.
std::array<std::uint8_t, kChannels> poseAt(const Steps &steps, qint64 ms)
{
    qint64 start = 0;
    for (const Step &step : steps) {
        if (ms < start + step.durationMs)
            return step.positions;
        start += step.durationMs;
    }
    return steps.back().positions;
}

// Whether every step of `after` keeps the channels but `channel` as
// `before` had them where it starts, and whether `channel` is as before
// outside fromMs .. toMs.
bool keepsTheOthers(const Steps &before, const Steps &after, int channel, qint64 fromMs,
                    qint64 toMs)
{
    qint64 at = 0;
    for (const Step &step : after) {
        const auto pose = poseAt(before, at);
        for (int c = 0; c < kChannels; ++c) {
            const bool inPart = at >= fromMs && at < toMs;
            if ((c != channel || !inPart) && step.positions[std::size_t(c)] != pose[std::size_t(c)])
                return false;
        }
        at += step.durationMs;
    }
    return true;
}

} // namespace

class TestTimelineMotion : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QString voice_;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ClickTrack click;
        click.lengthMs = 3000;
        click.onsetsMs = {120, 900, 1600, 2300}; // the first under row 1 (100 .. 201 ms)
        click.clickMs = 150;                     // tone bursts as long as syllables
        voice_ = work_.folder.filePath(QStringLiteral("voice.wav"));
        QVERIFY(click.write(voice_));
    }
    void init() { QSettings().clear(); }
    void cleanup() { work_.w.reset(); }

    void stepsFollowTheSoundInOneUndoStep_data()
    {
        QTest::addColumn<bool>("wholeSound");
        QTest::addColumn<int>("channel");
        QTest::newRow("under the selected step") << false << 0;
        QTest::newRow("the whole sound") << true << 3;
    }
    void stepsFollowTheSoundInOneUndoStep()
    {
        QFETCH(bool, wholeSound);
        QFETCH(int, channel);
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        TimelineMotion &motion = t.audio()->motion();
        QVERIFY(!motion.action()->isEnabled()); // no sound yet
        QVERIFY(loadSound(w, work_.files, voice_));
        QVERIFY(motion.action()->isEnabled());
        QVERIFY(motion.button()->toolTip().contains(QStringLiteral("(J)")));
        QCOMPARE(motion.button()->accessibleName(), QStringLiteral("Motion from Sound"));

        StepListModel &list = Form1Access::stepList(w);
        const Steps before = list.steps();
        QUndoStack &stack = Form1Access::history(w).stack();
        const int count = stack.count();

        // J opens the dialog; the preview shows on the plot at once, and
        // follows the choice; nothing changes yet.
        QTest::keyClick(t.plot(), Qt::Key_J);
        MotionFromSoundDialog *dialog = motion.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->channelBox()->accessibleName(), QStringLiteral("Channel"));
        QVERIFY(t.plot()->preview());
        QVERIFY(dialog->makeButton()->isEnabled());
        dialog->channelBox()->setCurrentIndex(channel);
        dialog->partBox()->setCurrentIndex(wholeSound ? 1 : 0);
        dialog->openBox()->setValue(30);
        dialog->closedBox()->setValue(-10);
        const SoundMotionEditing &editing = motion.editing();
        QCOMPARE(editing.choice().shape.channel, channel);
        QCOMPARE(editing.choice().shape.closed, kCentre - 20);
        const Steps previewed = editing.preview();
        QCOMPARE(t.plot()->preview(), &editing.previewModel());
        QCOMPARE(editing.previewModel().stepCount(), int(previewed.size()));
        QVERIFY(dialog->summary()->text().contains(
            QStringLiteral("the sequence would have %1").arg(previewed.size())));
        QCOMPARE(list.steps(), before);
        QCOMPARE(stack.count(), count);

        // The part: the selected row's span, or the sound from its start.
        const TimelineModel &model = Form1Access::timeline(w).model();
        const qint64 fromMs = wholeSound ? 0 : model.stepStartMs(1);
        const qint64 toMs = wholeSound ? 3000 : model.stepEndMs(1);
        QCOMPARE(editing.fromMs(), fromMs);
        QCOMPARE(editing.toMs(), toMs);
        QVERIFY(keepsTheOthers(before, previewed, channel, fromMs, toMs));
        bool opens = false;
        for (const Step &step : previewed)
            opens = opens || step.positions[std::size_t(channel)] >= kCentre + 50;
        QVERIFY(opens);

        // Escape: nothing changed, the preview gone.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!motion.dialog());
        QVERIFY(!t.plot()->preview());
        QCOMPARE(list.steps(), before);
        QCOMPARE(stack.count(), count);

        // Again, and "Make Steps": one undo step.
        motion.button()->click();
        dialog = motion.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->closedBox()->value(), 0.0); // a cancelled choice is not kept
        dialog->channelBox()->setCurrentIndex(channel);
        dialog->partBox()->setCurrentIndex(wholeSound ? 1 : 0);
        dialog->closedBox()->setValue(-10);
        QCOMPARE(editing.preview(), previewed);
        dialog->makeButton()->click();
        QTRY_VERIFY(!motion.dialog());
        QVERIFY(!t.plot()->preview());
        QCOMPARE(list.steps(), previewed);
        QCOMPARE(stack.count(), count + 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Motion from Sound"));
        ui(w).EditUndo->trigger();
        QCOMPARE(list.steps(), before);
        ui(w).EditRedo->trigger();
        QCOMPARE(list.steps(), previewed);

        // The choice made is offered the next time.
        motion.open();
        QVERIFY(motion.dialog());
        QCOMPARE(motion.dialog()->closedBox()->value(), -10.0);
        QCOMPARE(motion.dialog()->channelBox()->currentIndex(), channel);
        // The sound removed under the dialog: it closes, nothing made.
        w.findChild<QAction *>(QStringLiteral("RemoveAudio"))->trigger();
        QTRY_VERIFY(!motion.dialog());
        QVERIFY(!t.plot()->preview());
        QCOMPARE(list.steps(), previewed);
    }

    // Steps that would not fit the flash: the dialog says which tolerance
    // would, and "Make Steps" waits for it.
    void theToleranceThatFitsIsOffered()
    {
        Form1 &w = work_.open();
        TimelineWindow &t = activeTimeline(w);
        QVERIFY(loadSound(w, work_.files, voice_));
        // Fifteen sequences of 114 steps leave the flash room for 8.
        Declaration &d = Form1Access::declaration(w);
        for (int s = 1; s < kSequences; ++s)
            d.store.StepCount[s] = 114;
        TimelineMotion &motion = t.audio()->motion();
        motion.open();
        MotionFromSoundDialog *dialog = motion.dialog();
        QVERIFY(dialog);
        dialog->partBox()->setCurrentIndex(1);
        dialog->toleranceBox()->setValue(0.5);
        QCOMPARE(motion.editing().room(), 8);
        QVERIFY(!dialog->makeButton()->isEnabled());
        const QString text = dialog->summary()->text();
        static const QRegularExpression fitting(
            QStringLiteral("A tolerance of ([0-9.]+) ° would fit\\."));
        const QRegularExpressionMatch match = fitting.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("but only 8 fit in the sequence and the flash")));
        dialog->toleranceBox()->setValue(match.captured(1).toDouble());
        QVERIFY2(dialog->makeButton()->isEnabled(), qPrintable(dialog->summary()->text()));
        QVERIFY(motion.editing().preview().size() <= 8);
        const Steps made = motion.editing().preview();
        dialog->makeButton()->click();
        QTRY_VERIFY(!motion.dialog());
        QCOMPARE(Form1Access::stepList(w).steps(), made);
    }

    // The user guide's picture: a jaw made to follow a voice, a head held
    // (build/tests/screens/jaw-follows-voice.png).
    void pictureOfAJawFollowingAVoice()
    {
        // Syllables of several lengths, as words have.
        const QList<qint64> starts{150, 520, 980, 1300, 1850, 2350};
        const QList<qint64> lengths{220, 300, 140, 380, 260, 420};
        std::vector<float> samples(std::size_t(3000 * audio::kDecodeRate / 1000));
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const Syllables one = syllables(3000, {starts[i]}, lengths[i], quint32(30 + i));
            for (std::size_t f = 0; f < samples.size(); ++f)
                samples[f] += float(i % 2 ? 0.6 : 1.0) * one.audio.sampleAt(qint64(f));
        }
        const QString path = work_.folder.filePath(QStringLiteral("words.wav"));
        QVERIFY(writeWav(path, audio::DecodedAudio::fromSamples(samples)));

        Form1 &w = work_.open();
        Declaration &d = Form1Access::declaration(w);
        loadSteps(stepList(w), {{{128, 128}, 1000}, {{128, 150}, 1000}, {{128, 110}, 1000}});
        d.config.ChannelCount = 2;
        d.config.ChannelLabel[0] = QStringLiteral("Jaw");
        d.config.ChannelLabel[1] = QStringLiteral("Head");
        w.ConfigRefresh();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.resize(1000, 560);
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QVERIFY(loadSound(w, work_.files, path));
        TimelineMotion &motion = t.audio()->motion();
        motion.open();
        QVERIFY(motion.dialog());
        motion.dialog()->partBox()->setCurrentIndex(1);
        motion.dialog()->openBox()->setValue(40);
        motion.dialog()->makeButton()->click();
        QTRY_VERIFY(!motion.dialog());
        QVERIFY(Form1Access::stepList(w).count() > 10);
        Form1Access::stepList(w).setSelectedIndex(-1);
        QTest::qWait(50);
        const QPixmap picture = t.grab();
        QDir().mkpath(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens"));
        QVERIFY(
            picture.save(QStringLiteral(SERVO_TEST_BUILD_DIR "/screens/jaw-follows-voice.png")));
    }
};

QTEST_MAIN(TestTimelineMotion)
#include "tst_timelinemotion.moc"
