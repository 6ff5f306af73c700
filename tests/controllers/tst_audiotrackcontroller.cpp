// The audio track's commands: loading a sound (decoded off the caller's
// thread) and removing it, moving it and its markers, each one undo step; a
// sound that cannot be decoded is refused and changes nothing; the show file
// goes along with Save Buffer and Load Buffer, and a missing sound is said
// once while the rest loads; a show file that could not be read is kept
// unless the user agrees, and none is written that could not be read back.

#include "controllers/AudioTrackController.h"
#include "files/ShowFile.h"
#include "support/ClickTrack.h"
#include "support/FilesRig.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QUndoStack>

#include <sys/stat.h>
#include <unistd.h>

using namespace seq;
using namespace seq::test;
using audio::AudioTrackState;

namespace {

struct AudioRig {
    audio::AudioTrack track;
    QUndoStack stack;
    RecordingMessenger messenger;
    AudioTrackController controller{track, stack, messenger};

    // Runs a decode to its end; returns whether it put the sound on the track.
    bool waitForDecode()
    {
        QSignalSpy finished(&controller, &AudioTrackController::decodeFinished);
        return finished.wait(30000) && finished.at(0).at(0).toBool();
    }
};

class FullDiskSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

class TestAudioTrackController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loadingIsOneUndoStep();
    void refusedSoundChangesNothing();
    void editsAreUndoSteps();
    void theTapsOfAPlayAreOneStep();
    void markersAndBeatsGoAlongWithTheSound();
    void theBeatGridIsUndoneAndKept();
    void showFileGoesAlongWithTheBufferFile();
    void missingSoundIsSaidOnce();
    void failedShowFileSaveIsReported();
    void anUnreadShowFileIsKeptUnlessTheUserAgrees_data();
    void anUnreadShowFileIsKeptUnlessTheUserAgrees();
    void aShowFileTooLargeToOpenIsNotSaved();

private:
    QString path(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
    QString song_;
};

void TestAudioTrackController::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    song_ = path(QStringLiteral("song.wav"));
    ClickTrack click;
    click.lengthMs = 3000;
    QVERIFY(click.write(song_));
}

void TestAudioTrackController::loadingIsOneUndoStep()
{
    AudioRig rig;
    rig.controller.addMarker(500);
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    const AudioTrackState loaded = rig.track.state();
    QVERIFY(loaded.hasSound());
    QCOMPARE(loaded.path, song_);
    QCOMPARE(loaded.markers.times(), QList<qint64>{500}); // markers stay
    QCOMPARE(rig.track.description(), QStringLiteral("song.wav, 3.0 s"));
    QCOMPARE(rig.stack.count(), 2);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Load Audio"));

    rig.stack.undo();
    QVERIFY(!rig.track.state().hasSound());
    QCOMPARE(rig.track.state().path, QString());
    QCOMPARE(rig.track.description(), QString());
    rig.stack.redo();
    // The same decoded sound comes back, not a second decode of it.
    QCOMPARE(rig.track.state().envelope, loaded.envelope);
    QVERIFY(rig.messenger.messages.isEmpty());
}

void TestAudioTrackController::refusedSoundChangesNothing()
{
    AudioRig rig;
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    const AudioTrackState before = rig.track.state();
    QSignalSpy changed(&rig.track, &audio::AudioTrack::changed);

    rig.controller.loadAudio(QStringLiteral(SERVO_TEST_SOURCE_DIR "/audio/data/words.mp3"));
    QVERIFY(!rig.waitForDecode());
    QCOMPARE(rig.messenger.messages.size(), 1);
    QCOMPARE(rig.messenger.messages[0].title, QStringLiteral("Audio"));
    QVERIFY(
        rig.messenger.messages[0].text.startsWith(QStringLiteral("words.mp3 cannot be decoded: ")));
    QCOMPARE(rig.track.state(), before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rig.stack.count(), 1);
}

void TestAudioTrackController::editsAreUndoSteps()
{
    AudioRig rig;
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    rig.controller.setOffset(-250);
    rig.controller.setOffset(-250); // no change, no step
    rig.controller.addMarker(100);
    rig.controller.addMarker(900);
    rig.controller.addMarker(900); // there already
    rig.controller.moveMarker(100, 1300);
    rig.controller.removeMarker(42); // none there
    rig.controller.removeMarker(900);
    rig.controller.removeAudio();

    struct Expected {
        QString step;
        bool sound;
        qint64 offset;
        QList<qint64> markers;
    };
    // From the last step back to the first, each with the state it leaves.
    const QList<Expected> afterUndo{
        {QStringLiteral("Remove Audio"), true, -250, {1300}},
        {QStringLiteral("Delete Marker"), true, -250, {900, 1300}},
        {QStringLiteral("Move Marker"), true, -250, {100, 900}},
        {QStringLiteral("Add 1 Marker"), true, -250, {100}},
        {QStringLiteral("Add 1 Marker"), true, -250, {}},
        {QStringLiteral("Move Audio"), true, 0, {}},
        {QStringLiteral("Load Audio"), false, 0, {}},
    };
    QCOMPARE(rig.stack.count(), afterUndo.size());
    QVERIFY(!rig.track.state().hasSound());
    QCOMPARE(rig.track.state().markers.times(), QList<qint64>{1300});
    for (const Expected &e : afterUndo) {
        QCOMPARE(rig.stack.undoText(), e.step);
        rig.stack.undo();
        QCOMPARE(rig.track.state().hasSound(), e.sound);
        QCOMPARE(rig.track.state().offsetMs, e.offset);
        QCOMPARE(rig.track.state().markers.times(), e.markers);
    }
}

void TestAudioTrackController::theTapsOfAPlayAreOneStep()
{
    AudioRig rig;
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    const int steps = rig.stack.count();
    for (qint64 ms = 100; ms <= 1200; ms += 100)
        rig.controller.addMarker(ms, 1);
    rig.controller.addMarker(500, 1); // there already: not counted
    QCOMPARE(rig.stack.count(), steps + 1);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Add 12 Markers"));
    // The next play's taps are a step of their own, and so is a marker added
    // between them.
    rig.controller.addMarker(1500, 2);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Add 1 Marker"));
    rig.controller.addMarker(1600, 2);
    rig.controller.addMarker(2000);
    rig.controller.addMarker(2100, 2);
    QCOMPARE(rig.stack.count(), steps + 4);
    const QStringList names{"Add 1 Marker", "Add 1 Marker", "Add 2 Markers", "Add 12 Markers"};
    for (const QString &name : names) {
        QCOMPARE(rig.stack.undoText(), name);
        rig.stack.undo();
    }
    QVERIFY(rig.track.state().markers.isEmpty());
    rig.stack.redo();
    QCOMPARE(rig.track.state().markers.times().size(), 12);
}

void TestAudioTrackController::markersAndBeatsGoAlongWithTheSound()
{
    AudioRig rig;
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    rig.controller.addMarker(200);
    rig.controller.addMarker(1000);
    rig.controller.setTempo(120);
    rig.controller.setFirstBeat(40);
    rig.controller.setOffset(500);
    QCOMPARE(rig.track.state().markers.times(), (QList<qint64>{700, 1500}));
    QCOMPARE(rig.track.state().grid.firstBeatMs, 540);
    // Before the timeline's start and back: none is lost.
    rig.controller.setOffset(-300);
    QCOMPARE(rig.track.state().markers.times(), (QList<qint64>{-100, 700}));
    rig.controller.setOffset(0);
    QCOMPARE(rig.track.state().markers.times(), (QList<qint64>{200, 1000}));
    QCOMPARE(rig.track.state().grid.firstBeatMs, 40);
    rig.stack.undo();
    rig.stack.undo();
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Move Audio"));
    rig.stack.undo();
    QCOMPARE(rig.track.state().offsetMs, 0);
    QCOMPARE(rig.track.state().markers.times(), (QList<qint64>{200, 1000}));
}

void TestAudioTrackController::theBeatGridIsUndoneAndKept()
{
    Rig work;
    work.fillWork();
    AudioRig rig;
    work.commands.setCompanion(&rig.controller);
    rig.controller.loadAudio(song_);
    QVERIFY(rig.waitForDecode());
    rig.controller.setTempo(128);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Set Tempo"));
    rig.controller.setFirstBeat(-35);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Set First Beat"));
    const int steps = rig.stack.count();
    // The taps of one run: one step, whatever the tempo went through.
    rig.controller.tapTempo(100, std::nullopt, 7);
    rig.controller.tapTempo(101.5, 250, 7);
    QCOMPARE(rig.stack.count(), steps + 1);
    QCOMPARE(rig.stack.undoText(), QStringLiteral("Tap Tempo"));
    QCOMPARE(rig.track.state().grid, (audio::BeatGrid{101.5, 250}));
    rig.stack.undo();
    QCOMPARE(rig.track.state().grid, (audio::BeatGrid{128, -35}));
    rig.stack.redo();

    // Kept with the show: the show file holds it, the next session has it.
    work.dialog.nextPath = path(QStringLiteral("beats.dat"));
    work.commands.saveBuffer();
    QCOMPARE(work.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QVERIFY(readAll(path(QStringLiteral("beats.show"))).contains("\"tempoBpm\": 101.5"));
    Rig nextWork;
    AudioRig next;
    nextWork.commands.setCompanion(&next.controller);
    nextWork.dialog.nextPath = work.dialog.nextPath;
    nextWork.commands.loadBuffer();
    QVERIFY(next.waitForDecode());
    QCOMPARE(next.track.state().grid, (audio::BeatGrid{101.5, 250}));
    QCOMPARE(next.controller.pairing(), rig.controller.pairing());
}

void TestAudioTrackController::showFileGoesAlongWithTheBufferFile()
{
    // The buffer file as a save without the audio track writes it.
    Rig plain;
    plain.fillWork();
    plain.dialog.nextPath = path(QStringLiteral("plain.dat"));
    plain.commands.saveBuffer();

    Rig rig;
    rig.fillWork();
    AudioRig audio;
    rig.commands.setCompanion(&audio.controller);
    audio.controller.loadAudio(song_);
    QVERIFY(audio.waitForDecode());
    audio.controller.setOffset(120);
    audio.controller.addMarker(400);
    audio.controller.addMarker(1000);

    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("a/b")));
    rig.dialog.nextPath = path(QStringLiteral("a/walk.dat"));
    rig.commands.saveBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QCOMPARE(readAll(rig.dialog.nextPath), readAll(path(QStringLiteral("plain.dat"))));
    QVERIFY(readAll(path(QStringLiteral("a/walk.show"))).contains("\"../song.wav\""));

    // Saved to a new name elsewhere: the show file follows, its path re-made.
    rig.dialog.nextPath = path(QStringLiteral("a/b/renamed.dat"));
    rig.commands.saveBuffer();
    QVERIFY(readAll(path(QStringLiteral("a/b/renamed.show"))).contains("\"../../song.wav\""));

    // Loaded by another session: the sound, its offset and markers come back.
    Rig next;
    AudioRig nextAudio;
    next.commands.setCompanion(&nextAudio.controller);
    next.dialog.nextPath = path(QStringLiteral("a/b/renamed.dat"));
    next.commands.loadBuffer();
    QVERIFY(nextAudio.waitForDecode());
    const AudioTrackState &state = nextAudio.track.state();
    QCOMPARE(state.path, song_);
    QVERIFY(state.hasSound());
    QCOMPARE(state.offsetMs, 120);
    QCOMPARE(state.markers.times(), (QList<qint64>{400, 1000}));
    QCOMPARE(next.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));
    QVERIFY(nextAudio.messenger.messages.isEmpty());

    // A buffer file without one leaves no sound from before.
    next.dialog.nextPath = path(QStringLiteral("plain.dat"));
    next.commands.loadBuffer();
    QCOMPARE(nextAudio.track.state(), AudioTrackState());
}

void TestAudioTrackController::missingSoundIsSaidOnce()
{
    const QString buffer = path(QStringLiteral("walk.dat"));
    Rig writer;
    writer.dialog.nextPath = buffer;
    writer.commands.saveBuffer();
    QSaveFile show(files::showFilePath(buffer));
    const QString gone = path(QStringLiteral("gone.flac"));
    QCOMPARE(files::saveShowFile(show, {gone, 75, {10, 20}}, buffer), QString());

    Rig rig;
    AudioRig audio;
    rig.commands.setCompanion(&audio.controller);
    rig.dialog.nextPath = buffer;
    rig.commands.loadBuffer();
    QCOMPARE(audio.messenger.messages,
             (QList<Message>{{"Audio", AudioTrackController::missingAudioText(gone)}}));
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));
    QVERIFY(!audio.controller.isDecoding());
    QCOMPARE(audio.track.state().offsetMs, 75);
    QCOMPARE(audio.track.state().markers.times(), (QList<qint64>{10, 20}));
    QVERIFY(!audio.track.state().hasSound());

    // Saved again, the pairing is kept for when the sound is back; said no more.
    rig.dialog.nextPath = buffer;
    rig.commands.saveBuffer();
    QString reason;
    QCOMPARE(files::loadShowFile(buffer, reason)->audioPath, gone);
    QCOMPARE(audio.messenger.messages.size(), 1);
}

void TestAudioTrackController::failedShowFileSaveIsReported()
{
    Rig rig;
    AudioRig audio;
    rig.commands.setCompanion(&audio.controller);
    audio.controller.addMarker(300);
    audio.controller.setSaveFileMaker(
        [](const QString &p) { return std::make_unique<FullDiskSaveFile>(p); });
    const QString buffer = path(QStringLiteral("walk.dat"));
    rig.dialog.nextPath = buffer;
    rig.commands.saveBuffer();
    const QString show = QDir::toNativeSeparators(files::showFilePath(buffer));
    // The pair is saved as one: the buffer file is not written without it,
    // and the save is a failure.
    QCOMPARE(rig.messenger.messages,
             (QList<Message>{{"Save", "Data Not Saved!\nThe audio track was not saved to " + show +
                                          ": No space left on device"}}));
    QVERIFY(rig.messenger.messages.constFirst().warning);
    QVERIFY(!QFile::exists(files::showFilePath(buffer)));
    QVERIFY(!QFile::exists(buffer));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"song.wav"});
}

// A show file there that the program could not read (or that is no file at
// all) is replaced or removed only when the user says "Yes"; a "No" saves
// nothing. Nothing that is not a regular file is read.
void TestAudioTrackController::anUnreadShowFileIsKeptUnlessTheUserAgrees_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withSound"); // else the work has none: the file would go
    QTest::addColumn<Answer>("answer");
    // A link to a device is "link to a fifo" here: a save that went wrong
    // could then harm the test's own folder only (tst_showfile reads one).
    for (const char *kind :
         {"trailing comma", "garbage", "too large", "fifo", "link loop", "link to a fifo"}) {
        for (const bool withSound : {true, false}) {
            for (const Answer answer : {Answer::Yes, Answer::No})
                QTest::addRow("%s, %s, %s", kind, withSound ? "markers" : "none",
                              answer == Answer::Yes ? "Yes" : "No")
                    << QString(kind) << withSound << answer;
        }
    }
}

void TestAudioTrackController::anUnreadShowFileIsKeptUnlessTheUserAgrees()
{
    QFETCH(QString, kind);
    QFETCH(bool, withSound);
    QFETCH(Answer, answer);
    const QString buffer = path(QStringLiteral("walk.dat"));
    const QString show = files::showFilePath(buffer);
    const QByteArray native = QFile::encodeName(show);
    if (kind == "trailing comma")
        QVERIFY(writeAll(show, "{\"markers\": [1, 2],}"));
    else if (kind == "garbage")
        QVERIFY(writeAll(show, QByteArray("\x7f\x00garbage", 10)));
    else if (kind == "too large")
        QVERIFY(writeAll(show, "{\"markers\": [" + QByteArray(files::kMaxFileBytes, ' ') + "1]}"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "link loop")
        QCOMPARE(::symlink(native.constData(), native.constData()), 0);
    else {
        const QByteArray fifo = QFile::encodeName(path(QStringLiteral("pipe")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::symlink(fifo.constData(), native.constData()), 0);
    }
    const auto entry = [&show] {
        struct stat status {};
        return ::lstat(QFile::encodeName(show).constData(), &status) == 0
                   ? QFileInfo(show).isSymLink() ? "link"
                     : S_ISFIFO(status.st_mode)  ? "fifo"
                                                 : "file"
                   : "none";
    };
    const QString before = QString::fromLatin1(entry());
    const QByteArray bytesBefore = QFileInfo(show).isFile() ? readAll(show) : QByteArray();

    // Opened: said once, no sound, no wait.
    {
        Rig writer;
        writer.dialog.nextPath = buffer;
        writer.commands.saveBuffer();
    }
    Rig rig;
    AudioRig audio;
    rig.commands.setCompanion(&audio.controller);
    rig.dialog.nextPath = buffer;
    rig.commands.loadBuffer();
    QCOMPARE(audio.messenger.messages.size(), 1);
    QVERIFY(audio.messenger.messages[0].text.startsWith(QDir::toNativeSeparators(show)));
    QVERIFY(!audio.track.state().hasSound());

    // Saved again: asked first.
    if (withSound)
        audio.controller.addMarker(250);
    rig.fillWork();
    rig.messenger.clear();
    rig.messenger.yesNoAnswer = answer;
    const bool saved = rig.commands.saveBufferTo(buffer);
    QCOMPARE(rig.messenger.questions.size(), 1);
    const QString question = rig.messenger.questions[0].text;
    QVERIFY2(question.startsWith(audio.messenger.messages[0].text + "\n"), qPrintable(question));
    QVERIFY2(question.endsWith(withSound ? "Replace it?" : "Remove it?"), qPrintable(question));
    QCOMPARE(saved, answer == Answer::Yes);
    if (answer == Answer::No) {
        QVERIFY(rig.messenger.messages.isEmpty());
        QCOMPARE(QString::fromLatin1(entry()), before);
        if (before == "file")
            QCOMPARE(readAll(show), bytesBefore);
        return;
    }
    QCOMPARE(QString::fromLatin1(entry()), withSound ? "file" : "none");
    // The link is replaced, never what it leads to.
    if (kind == "link to a fifo") {
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
    if (withSound) {
        QString reason;
        QCOMPARE(files::loadShowFile(buffer, reason)->markers, QList<qint64>{250});
    }
}

// What the program writes it can open again: a show file past the size the
// readers take is refused, and nothing is saved.
void TestAudioTrackController::aShowFileTooLargeToOpenIsNotSaved()
{
    Rig rig;
    AudioRig audio;
    rig.commands.setCompanion(&audio.controller);
    QList<qint64> markers;
    for (qint64 ms = 0; markers.size() < 1'100'000; ms += 3)
        markers.append(ms);
    audio::AudioTrackState state;
    state.markers = audio::AudioMarkers(markers);
    audio.track.setState(state);
    const QString buffer = path(QStringLiteral("walk.dat"));
    QVERIFY(writeAll(buffer, "the old file\r\n"));
    QVERIFY(!rig.commands.saveBufferTo(buffer));
    QCOMPARE(rig.messenger.messages.size(), 1);
    const QString show = QDir::toNativeSeparators(files::showFilePath(buffer));
    QCOMPARE(rig.messenger.messages[0].text,
             QString("Data Not Saved!\nThe audio track was not saved to %1: its 1100000 markers "
                     "make a show file of more than %2 bytes, more than can be opened again. "
                     "Remove markers and save again.")
                 .arg(show)
                 .arg(files::kMaxFileBytes));
    QCOMPARE(readAll(buffer), QByteArray("the old file\r\n"));
    QVERIFY(!QFile::exists(files::showFilePath(buffer)));

    // The most that fits opens again.
    markers.resize(700'000);
    state.markers = audio::AudioMarkers(markers);
    audio.track.setState(state);
    rig.messenger.clear();
    QVERIFY(rig.commands.saveBufferTo(buffer));
    QString reason;
    QCOMPARE(files::loadShowFile(buffer, reason)->markers.size(), 700'000);
}

QTEST_GUILESS_MAIN(TestAudioTrackController)
#include "tst_audiotrackcontroller.moc"
