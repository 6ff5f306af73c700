// A buffer file and its show file saved as one: a save cut short at any
// step (as a kill would leave it) is finished or cleared when the buffer
// file is next opened, so that the pair is both old or both new and no
// temporary is left; a part that cannot be written changes neither file.

#include "controllers/AudioTrackController.h"
#include "files/PairSave.h"
#include "files/ShowFile.h"
#include "support/FilesRig.h"
#include "support/Privileges.h"

#include <QSaveFile>
#include <QUndoStack>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

Q_DECLARE_METATYPE(seq::files::SaveStep)

namespace {

const QByteArray kOldBuffer = "the old buffer file\r\n";
const QByteArray kNewBuffer = "the new buffer file\r\n";
const QByteArray kOldShow = "{\"markers\": [1]}";
const QByteArray kNewShow = "{\"markers\": [2]}";

// What is at `path`: its bytes, or "(none)".
QByteArray held(const QString &path)
{
    return QFileInfo::exists(path) ? readAll(path) : QByteArray("(none)");
}

} // namespace

class TestPairSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutShortThenOpened_data();
    void cutShortThenOpened();
    void aPartThatCannotBeWrittenChangesNeither_data();
    void aPartThatCannotBeWrittenChangesNeither();
    void theEditorFinishesACutSaveOnOpening();
};

// `show`: the show file before and after the save ("old"/"new", "none").
void TestPairSave::cutShortThenOpened_data()
{
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("finished"); // the save is finished, not cleared
    const struct {
        const char *name;
        SaveStep step;
        bool finished;
    } steps[] = {
        {"companion written", SaveStep::CompanionWritten, false},
        {"buffer written", SaveStep::MainWritten, true},
        {"companion replaced", SaveStep::CompanionReplaced, true},
        {"buffer replaced", SaveStep::MainReplaced, true},
    };
    const struct {
        const char *name;
        QByteArray before, after;
    } shows[] = {
        {"show replaced", kOldShow, kNewShow},
        {"show removed", kOldShow, "(none)"},
        {"show new", "(none)", kNewShow},
        {"no show", "(none)", "(none)"},
    };
    for (const auto &show : shows) {
        for (const auto &step : steps)
            QTest::addRow("%s, cut when the %s", show.name, step.name)
                << step.step << show.before << show.after << step.finished;
    }
}

void TestPairSave::cutShortThenOpened()
{
    QFETCH(SaveStep, step);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, finished);
    Scratch scratch;
    QVERIFY(scratch.isValid());
    const QString buffer = scratch.path(QStringLiteral("walk.dat"));
    const QString show = showFilePath(buffer);
    QVERIFY(writeAll(buffer, kOldBuffer));
    if (before != "(none)")
        QVERIFY(writeAll(show, before));

    PairPart companion{show, std::nullopt, {}};
    if (after != "(none)")
        companion.bytes = after;
    const PairSaveResult result =
        savePair({buffer, kNewBuffer, {}}, companion, [step](SaveStep at) { return at != step; });
    QVERIFY(result.stopped);

    // Opened again: one save or the other, whole.
    QCOMPARE(finishCutSave(buffer, show), finished && step != SaveStep::MainReplaced);
    QCOMPARE(held(buffer), finished ? kNewBuffer : kOldBuffer);
    QCOMPARE(held(show), finished ? after : before);
    QStringList files{QStringLiteral("walk.dat")};
    if (held(show) != "(none)")
        files << QStringLiteral("walk.show");
    QCOMPARE(scratch.files(), files);
}

void TestPairSave::aPartThatCannotBeWrittenChangesNeither_data()
{
    QTest::addColumn<bool>("lockShow"); // else the buffer file is locked
    QTest::addColumn<QString>("failed");
    QTest::newRow("show file read-only") << true << "companion";
    QTest::newRow("buffer file read-only") << false << "main";
}

void TestPairSave::aPartThatCannotBeWrittenChangesNeither()
{
    QFETCH(bool, lockShow);
    QFETCH(QString, failed);
    if (!dropFilePermissionOverrides())
        QSKIP("permission bits cannot be made to bind for this process");
    Scratch scratch;
    const QString buffer = scratch.path(QStringLiteral("walk.dat"));
    const QString show = showFilePath(buffer);
    QVERIFY(writeAll(buffer, kOldBuffer));
    QVERIFY(writeAll(show, kOldShow));
    QVERIFY(QFile::setPermissions(lockShow ? show : buffer, QFile::ReadOwner));

    const PairSaveResult result = savePair({buffer, kNewBuffer, {}}, PairPart{show, kNewShow, {}});
    QCOMPARE(result.failed,
             failed == "main" ? PairSaveResult::Part::Main : PairSaveResult::Part::Companion);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(held(buffer), kOldBuffer);
    QCOMPARE(held(show), kOldShow);
    QCOMPARE(scratch.files(), (QStringList{"walk.dat", "walk.show"}));
}

// Load Buffer itself finishes a save cut between the two renames, so the
// audio track comes back with the sequences it was saved with.
void TestPairSave::theEditorFinishesACutSaveOnOpening()
{
    Scratch scratch;
    const QString buffer = scratch.path(QStringLiteral("walk.dat"));
    {
        Rig old;
        old.dialog.nextPath = buffer;
        old.commands.saveBuffer();
    }
    QSaveFile oldShow(showFilePath(buffer));
    QCOMPARE(saveShowFile(oldShow, {QString(), 0, {100}}, buffer), QString());

    Rig rig;
    rig.fillWork();
    audio::AudioTrack track;
    QUndoStack stack;
    RecordingMessenger audioMessages;
    AudioTrackController audio(track, stack, audioMessages);
    audio.addMarker(700);
    rig.commands.setCompanion(&audio);
    rig.commands.setSaveSteps([](SaveStep at) { return at != SaveStep::CompanionReplaced; });
    QVERIFY(!rig.commands.saveBufferTo(buffer));
    QVERIFY(scratch.files().size() > 2); // the buffer file's temporary is left

    Rig next;
    audio::AudioTrack nextTrack;
    AudioTrackController nextAudio(nextTrack, stack, audioMessages);
    next.commands.setCompanion(&nextAudio);
    next.dialog.nextPath = buffer;
    next.commands.loadBuffer();
    QCOMPARE(next.messenger.texts(), QStringList{"Data Loaded!"});
    QVERIFY(sameStore(next.d.store.Sequences, rig.d.store.Sequences));
    QCOMPARE(nextTrack.state().markers.times(), QList<qint64>{700});
    QCOMPARE(scratch.files(), (QStringList{"walk.dat", "walk.show"}));
}

QTEST_GUILESS_MAIN(TestPairSave)
#include "tst_pairsave.moc"
