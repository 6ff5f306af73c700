// The audio track in the main window: "Load Audio..." and "Remove Audio" in
// the "File" menu through the file dialog's seam, their undo steps in the
// window's history, a refused sound, Save Buffer and Load Buffer taking the
// show file along, and hostile sound files, loaded or named by a buffer's
// show file, that neither end the editor nor keep the buffer from opening.

#include "controllers/AudioTrackController.h"
#include "files/ShowFile.h"
#include "support/ClickTrack.h"
#include "support/Privileges.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace seq;
using Message = test::RecordingMessenger::Message;

namespace {

// Both accessors return references into the rig's own window w, so a test works on the live
// controller and undo stack, and what it reads after an undo or a load is the current state.
struct Window : test::WindowRig {
    AudioTrackController &audio() { return test::Form1Access::audio(w); }
    QUndoStack &stack() { return test::Form1Access::history(w).stack(); }
    // Runs a decode to its end; returns whether the sound went on the track.
    bool decodeEnds()
    {
        // The spy is created after the command that starts the decode, so call this straight after
        // the trigger, before events are processed, or the signal is missed. False stands for a
        // refused sound and also for no signal within 30 seconds, which is why tests that expect a
        // refusal check the message as well.
        QSignalSpy finished(&audio(), &AudioTrackController::decodeFinished);
        return finished.wait(30000) && finished.at(0).at(0).toBool();
    }
};

} // namespace

class TestForm1Audio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void itemsInTheFileMenu();
    void loadAndRemoveAreUndoSteps();
    void cancelledOrRefusedChangesNothing();
    void buffersTakeTheSoundAlong();
    void newEmptiesTheTrackInItsUndoStep_data();
    void newEmptiesTheTrackInItsUndoStep();
    void aShowFileThatCannotBeWrittenLeavesTheWorkUnsaved();
    void hostileSoundsLeaveTheEditorRunning_data();
    void hostileSoundsLeaveTheEditorRunning();

private:
    // Assigning a new folder in init() deletes the one before it together with its files, so no
    // path may be kept from one test to the next.
    std::unique_ptr<QTemporaryDir> dir_;
    QString song_;
};

// Qt Test runs this before each test function and again before each data row. A walk.dat or show
// file left by one row is therefore never found by the next.
void TestForm1Audio::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    song_ = dir_->filePath(QStringLiteral("song.wav"));
    test::ClickTrack click;
    // These 3000 ms are what the description "song.wav, 3.0 s" is checked against further down;
    // change both together.
    click.lengthMs = 3000;
    QVERIFY(click.write(song_));
}

void TestForm1Audio::itemsInTheFileMenu()
{
    Window window;
    const QList<QAction *> items = test::ui(window.w).MenuFile->actions();
    QStringList texts;
    // Separators become "-", so the comparison covers the grouping of the menu as well as the
    // order of its items.
    for (const QAction *item : items)
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(texts, (QStringList{"New", "Save", "Save Buffer", "Load Buffer", "Open Recent", "-",
                                 "Load Audio...", "Remove Audio", "-", "Quit"}));
    QVERIFY(window.action("LoadAudio")->isEnabled());
    QVERIFY(!window.action("RemoveAudio")->isEnabled());
    QVERIFY(!window.action("LoadAudio")->toolTip().isEmpty());
}

void TestForm1Audio::loadAndRemoveAreUndoSteps()
{
    Window window;
    window.dialog.nextPath = song_;
    window.action("LoadAudio")->trigger();
    QVERIFY(window.decodeEnds());
    // One dialog was shown, and it was one for opening, not for saving. The recorder keeps what
    // was asked of the dialog, so its filter can be read after the fact.
    QCOMPARE(window.dialog.shown.size(), 1);
    QVERIFY(!window.dialog.shownAsSave.last());
    QVERIFY(window.dialog.shown.last().filter.startsWith(QStringLiteral("Sound Files")));
    QVERIFY(window.dialog.shown.last().filter.contains(QStringLiteral("*.mp3")));
    QCOMPARE(window.audio().track().description(), QStringLiteral("song.wav, 3.0 s"));
    QVERIFY(window.action("RemoveAudio")->isEnabled());
    QCOMPARE(window.stack().undoText(), QStringLiteral("Load Audio"));
    QVERIFY(test::Form1Access::history(window.w).isUnsaved());

    window.action("RemoveAudio")->trigger();
    QVERIFY(!window.audio().track().state().hasSound());
    QVERIFY(!window.action("RemoveAudio")->isEnabled());
    // Undo is found by its position as the first entry of the Edit menu, so an item put before it
    // would break this step.
    test::ui(window.w).MenuEdit->actions().first()->trigger(); // Undo
    QVERIFY(window.audio().track().state().hasSound());
    QVERIFY(window.action("RemoveAudio")->isEnabled());
    QVERIFY(window.messenger.messages.isEmpty());
    // The next command's dialog starts from its own settings, not the sound's.
    window.dialog.nextPath.clear();
    // With no next path the dialog counts as cancelled and nothing is loaded, but it is still
    // recorded, so its filter can be checked.
    test::ui(window.w).LoadBuffer->trigger();
    QVERIFY(window.dialog.shown.last().filter.contains(QStringLiteral("*.dat")));
}

void TestForm1Audio::cancelledOrRefusedChangesNothing()
{
    Window window;
    // An empty path plays the user cancelling the dialog: no decode may start and no undo step may
    // appear.
    window.dialog.nextPath.clear();
    window.action("LoadAudio")->trigger();
    QVERIFY(!window.audio().isDecoding());
    QCOMPARE(window.stack().count(), 0);

    window.dialog.nextPath = QStringLiteral(SERVO_TEST_SOURCE_DIR "/audio/data/words.mp3");
    window.action("LoadAudio")->trigger();
    QVERIFY(!window.decodeEnds());
    QCOMPARE(window.messenger.messages.size(), 1);
    QCOMPARE(window.messenger.messages[0].title, QStringLiteral("Audio"));
    // Just the start of the text is compared; the reason after the colon is left open.
    QVERIFY(window.messenger.messages[0].text.startsWith(
        QStringLiteral("words.mp3 cannot be decoded: ")));
    QCOMPARE(window.stack().count(), 0);
    // Comparing with a default state covers path, offset and markers at once, so a refused sound
    // cannot leave part of itself behind.
    QCOMPARE(window.audio().track().state(), audio::AudioTrackState());
}

void TestForm1Audio::buffersTakeTheSoundAlong()
{
    const QString buffer = dir_->filePath(QStringLiteral("walk.dat"));
    {
        // This window is gone at the end of the block, so what the later windows show must have
        // come from the files on disk.
        Window window;
        window.dialog.nextPath = song_;
        window.action("LoadAudio")->trigger();
        QVERIFY(window.decodeEnds());
        window.audio().setOffset(340);
        window.dialog.nextPath = buffer;
        test::ui(window.w).SaveBuffer->trigger();
        QCOMPARE(window.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    }
    QVERIFY(QFile::exists(files::showFilePath(buffer)));

    Window window;
    window.dialog.nextPath = buffer;
    test::ui(window.w).LoadBuffer->trigger();
    // Loading the buffer starts a decode of the sound its show file names, so the track is checked
    // after that decode has ended.
    QVERIFY(window.decodeEnds());
    QCOMPARE(window.audio().track().state().path, song_);
    QCOMPARE(window.audio().track().state().offsetMs, 340);
    QCOMPARE(window.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));

    // Opened without the dialog (a recent file, a file dropped on the window).
    Window opened;
    opened.w.openFile(buffer);
    QVERIFY(opened.decodeEnds());
    QCOMPARE(opened.audio().track().state().offsetMs, 340);
}

void TestForm1Audio::newEmptiesTheTrackInItsUndoStep_data()
{
    QTest::addColumn<bool>("withSteps");
    QTest::newRow("steps and a sound") << true;
    QTest::newRow("a sound alone") << false;
}

// "New" starts without the sound, its offset and markers; its one undo step
// brings them back with the steps, and its redo takes them away again.
void TestForm1Audio::newEmptiesTheTrackInItsUndoStep()
{
    QFETCH(bool, withSteps);
    Window window;
    // The sound, the offset and the marker are unsaved work, so "New" asks first; Discard lets it
    // go on without writing a file.
    window.messenger.answer = Answer::Discard;
    window.dialog.nextPath = song_;
    window.action("LoadAudio")->trigger();
    QVERIFY(window.decodeEnds());
    window.audio().setOffset(340);
    window.audio().addMarker(500);
    // Without this step the list is empty and rows is 0, so "New" has nothing but the audio track
    // to clear and must still make an undo step.
    if (withSteps)
        test::ui(window.w).CommandAdd->click();
    const audio::AudioTrackState before = window.audio().track().state();
    const int rows = test::ui(window.w).ListSequence->model()->rowCount();
    // The index is compared, not a fixed number, so it does not matter how many steps the setup
    // made. It must rise by exactly one, or a single undo could not bring back both the list and
    // the track.
    const int steps = window.stack().index();

    window.action("NewWork")->trigger();
    QCOMPARE(window.audio().track().state(), audio::AudioTrackState());
    QVERIFY(!window.action("RemoveAudio")->isEnabled());
    QCOMPARE(test::ui(window.w).ListSequence->model()->rowCount(), 0);
    QCOMPARE(window.stack().index(), steps + 1);
    QCOMPARE(window.stack().undoText(), QStringLiteral("New"));
    // Empty untitled work counts as having nothing to save, even though the history has just
    // gained a step.
    QVERIFY(!window.w.isWindowModified());

    window.stack().undo();
    QCOMPARE(window.audio().track().state(), before);
    QVERIFY(window.audio().track().state().hasSound());
    QCOMPARE(test::ui(window.w).ListSequence->model()->rowCount(), rows);
    window.stack().redo();
    QCOMPARE(window.audio().track().state(), audio::AudioTrackState());
    QCOMPARE(test::ui(window.w).ListSequence->model()->rowCount(), 0);
}

// Ctrl+S with a show file that cannot be replaced: the failure is a
// warning, neither file changes, the status line says nothing of a save and
// the work stays unsaved, so that quitting asks.
void TestForm1Audio::aShowFileThatCannotBeWrittenLeavesTheWorkUnsaved()
{
    if (!test::dropFilePermissionOverrides())
        QSKIP("permission bits cannot be made to bind for this process");
    const QString buffer = dir_->filePath(QStringLiteral("walk.dat"));
    const QString show = files::showFilePath(buffer);
    Window window;
    window.audio().addMarker(500);
    // The first save is of untitled work and takes its name from the dialog. The second one
    // further down goes to the same file, and the bytes read in between are what both files must
    // still hold after it.
    window.dialog.nextPath = buffer;
    window.action("Save")->trigger();
    QVERIFY(!window.w.isWindowModified());
    QFile savedBuffer(buffer);
    QVERIFY(savedBuffer.open(QIODevice::ReadOnly));
    const QByteArray savedBytes = savedBuffer.readAll();
    savedBuffer.close();
    QFile savedShow(show);
    QVERIFY(savedShow.open(QIODevice::ReadOnly));
    const QByteArray showBytes = savedShow.readAll();
    savedShow.close();

    // The show file alone becomes read-only while the buffer stays writable. That makes the buffer
    // check at the end meaningful: the pair is saved together or not at all.
    QVERIFY(QFile::setPermissions(show, QFile::ReadOwner));
    // Both the track and the steps change, so a write to either file would show up as different
    // bytes.
    window.audio().addMarker(900);
    test::ui(window.w).CommandAdd->click();
    // The first save's traces are cleared, so whatever is found afterwards belongs to the failed
    // one.
    window.w.statusBar()->clearMessage();
    window.messenger.clear();
    window.action("Save")->trigger();

    QCOMPARE(window.messenger.messages.size(), 1);
    const Message &m = window.messenger.messages.constFirst();
    QVERIFY(m.warning);
    QCOMPARE(m.title, QString("Save"));
    QVERIFY2(m.text.startsWith("Data Not Saved!\nThe audio track was not saved to " +
                               QDir::toNativeSeparators(show) + ": "),
             qPrintable(m.text));
    QCOMPARE(window.w.statusBar()->currentMessage(), QString());
    QVERIFY(window.w.isWindowModified());
    QVERIFY(savedBuffer.open(QIODevice::ReadOnly));
    QCOMPARE(savedBuffer.readAll(), savedBytes);
    QVERIFY(savedShow.open(QIODevice::ReadOnly));
    QCOMPARE(savedShow.readAll(), showBytes);
}

void TestForm1Audio::hostileSoundsLeaveTheEditorRunning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: the sound loads
    // A header that claims 2^36 - 1 samples (18 days), over 1 s of sound.
    QTest::newRow("FLAC claiming 18 days") << "claims.flac"
                                           << "";
    // 10 KB that would decode as 85 minutes.
    QTest::newRow("WAV at 1 Hz") << "slow.wav"
                                 << "slow.wav cannot be used: its sample rate is 1 Hz, and a show "
                                    "takes sounds of 8000 to 384000 Hz.";
}

// The same sound comes in by two ways, first through the dialog and then through a show file. An
// empty refusal means that the decode must succeed in both.
void TestForm1Audio::hostileSoundsLeaveTheEditorRunning()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const QString sound = dir_->filePath(name);
    test::ClickTrack click;
    if (name.endsWith(u".flac")) {
        // The count is 68719476735, the largest that the 36-bit sample field of a FLAC header can
        // hold. The cast comes before the shift because 1 << 36 does not fit an int.
        QVERIFY(click.writeFlac(sound, (qint64(1) << 36) - 1));
    } else {
        click.sampleRate = 1;
        // At one sample a second, 5120 samples last 5120 s, which is 85 minutes and 20 seconds.
        click.lengthMs = 5120 * 1000;
        QVERIFY(click.write(sound));
    }

    // Through Load Audio, with an edit not yet saved.
    {
        Window window;
        window.audio().addMarker(250);
        window.dialog.nextPath = sound;
        window.action("LoadAudio")->trigger();
        QCOMPARE(window.decodeEnds(), refusal.isEmpty());
        if (refusal.isEmpty()) {
            // The length shown is that of the sound actually decoded, not the one the header
            // claims.
            QCOMPARE(window.audio().track().description(), name + QStringLiteral(", 1.0 s"));
            QVERIFY(window.messenger.messages.isEmpty());
        } else {
            QCOMPARE(window.messenger.messages, (QList<Message>{{"Audio", refusal}}));
            QVERIFY(!window.audio().track().state().hasSound());
        }
        // The marker set before the load survives in both cases, and so does the unsaved state.
        QCOMPARE(window.audio().track().state().markers.times(), QList<qint64>{250});
        QVERIFY(test::Form1Access::history(window.w).isUnsaved());
    }

    // Named by the show file of a buffer file: the buffer opens all the same.
    const QString buffer = dir_->filePath(QStringLiteral("walk.dat"));
    {
        Window writer;
        writer.dialog.nextPath = buffer;
        test::ui(writer.w).SaveBuffer->trigger();
    }
    QSaveFile show(files::showFilePath(buffer));
    // The show file is written directly because a window would not put the refused sound on its
    // track. An empty string returned means success; 75 is the offset in milliseconds, and 10 and
    // 20 are the markers.
    QCOMPARE(files::saveShowFile(show, {sound, 75, {10, 20}}, buffer), QString());
    Window window;
    window.dialog.nextPath = buffer;
    test::ui(window.w).LoadBuffer->trigger();
    QCOMPARE(window.decodeEnds(), refusal.isEmpty());
    // The box for the buffer comes first, since the sound's refusal is known only when its decode
    // ends.
    QList<Message> said{{"Load", "Data Loaded!"}};
    if (!refusal.isEmpty())
        said.append({"Audio", AudioTrackController::notLoadedText(refusal)});
    QCOMPARE(window.messenger.messages, said);
    // Path and offset are kept even when the sound is refused; hasSound() is what tells the two
    // cases apart.
    QCOMPARE(window.audio().track().state().path, sound);
    QCOMPARE(window.audio().track().state().offsetMs, 75);
    QCOMPARE(window.audio().track().state().hasSound(), refusal.isEmpty());
}

QTEST_MAIN(TestForm1Audio)
#include "tst_form1audio.moc"
