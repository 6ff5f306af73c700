// Unsaved work in the main window: the title's file name and modified mark,
// the question before the program ends, where the file dialogs start, and
// the recovery copy of the work.

#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace seq;
using namespace seq::test;

namespace {

// Compared word for word with the recorded question in quitQuestion, so a new wording in the
// window has to be repeated here.
const QString kQuitQuestion =
    QStringLiteral("The sequences have unsaved changes. Save them before quitting?");

// The main window with recording seams; "Quit" counts instead of ending.
struct Window : test::WindowRig {
    void add() { ui(w).CommandAdd->click(); }
    void undo() { ui(w).EditUndo->trigger(); }
    void redo() { ui(w).EditRedo->trigger(); }
    // An empty path stands for a cancelled dialog. Success is read from the messenger: endsWith on
    // a string list compares the whole last entry, so a longer or later message counts as no save,
    // and an empty list gives false.
    bool save(const QString &path)
    {
        dialog.nextPath = path;
        ui(w).SaveBuffer->trigger();
        return messenger.texts().endsWith(QStringLiteral("Data Saved!"));
    }
    void load(const QString &path)
    {
        dialog.nextPath = path;
        ui(w).LoadBuffer->trigger();
    }
    QString title() const { return w.windowTitle(); }
};

// "[*]" is Qt's placeholder for the modified mark, and windowTitle() returns it unexpanded. The
// expected title is therefore the same for clean and modified work, for example "a.dat[*] - Servo
// Sequencer 1.0.0", and the mark has to be checked through isWindowModified().
QString titled(const QString &name)
{
    return name + QStringLiteral("[*] - Servo Sequencer 1.0.0");
}

// A file that cannot be opened and an empty one both give an empty array, so the caller has to
// check the parsed result.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A buffer file whose sequence 0 has `steps` steps and whose channel 0 is
// called `label`.
QByteArray bufferFile(int steps, const QString &label)
{
    Declaration d;
    d.config.ChannelLabel[0] = label;
    d.store.StepCount[0] = std::int16_t(steps);
    // Three steps get the values 40, 41 and 42. The cast to eight bits keeps them distinct up to
    // 216 steps, where the last one is 40 + 215 = 255.
    for (int k = 0; k < steps; ++k)
        d.store.Sequences[0].position(3, k) = std::uint8_t(40 + k);
    // Both results are unwrapped without a test, so pass only counts and labels that the file
    // format accepts.
    return files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value();
}

// WriteOnly creates or empties the file but makes no folders, so the folder must exist first. A
// failed write returns -1, which never equals the size.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden files are listed too, so that a lock or copy with a leading dot would still be counted. A
// folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test builds a Window, works it through its menu items and buttons, and compares what the
// title, the recorded dialogs and questions, or the folder on disk then show. The tests share
// nothing but the temporary folder, which init() replaces.
class TestForm1Unsaved : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row as well as every plain test, so no row sees files
    // left by another. Assigning the new folder deletes the one before it.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // What the title says after each gesture: "<name>[*] - ..." and whether
    // the work differs from the file (the undo stack's clean index).
    void titleFollowsTheFile_data()
    {
        // A gesture is a verb, or a verb and a file name without its ending: "save a" writes
        // a.dat. "save " with nothing after it is a cancelled dialog.
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("modified");
        QTest::newRow("start") << QStringList{} << "Untitled" << false;
        QTest::newRow("an edit") << QStringList{"add"} << "Untitled" << true;
        QTest::newRow("undone to the start")
            << QStringList{"add", "add", "undo", "undo"} << "Untitled" << false;
        QTest::newRow("redone") << QStringList{"add", "undo", "redo"} << "Untitled" << true;
        QTest::newRow("saved") << QStringList{"add", "save a"} << "a.dat" << false;
        QTest::newRow("edited after the save")
            << QStringList{"add", "save a", "add"} << "a.dat" << true;
        QTest::newRow("undone back to the save")
            << QStringList{"add", "save a", "add", "undo"} << "a.dat" << false;
        QTest::newRow("undone past the save")
            << QStringList{"add", "save a", "undo"} << "a.dat" << true;
        // Loading is itself a step that can be undone, and the state after it becomes the clean
        // one, although the added step before it was never saved.
        QTest::newRow("loaded") << QStringList{"add", "load b"} << "b.dat" << false;
        // The work before the load is a.dat's again.
        QTest::newRow("undone past the load")
            << QStringList{"add", "save a", "load b", "undo"} << "a.dat" << true;
        QTest::newRow("redone after the load undone")
            << QStringList{"add", "save a", "load b", "undo", "redo"} << "b.dat" << false;
        QTest::newRow("saved elsewhere after the load undone")
            << QStringList{"add", "save a", "load b", "undo", "save c"} << "c.dat" << false;
        // The stack keeps a single clean index. The add leads to state 1 and the load to state 2,
        // which is then clean. After the undo, saving c.dat moves the mark to state 1, so the redo
        // arrives at state 2 with b.dat's name but counted as modified.
        QTest::newRow("redone after that save")
            << QStringList{"add", "save a", "load b", "undo", "save c", "redo"} << "b.dat" << true;
        QTest::newRow("undone past a load over untitled work")
            << QStringList{"add", "load b", "undo"} << "Untitled" << true;
        QTest::newRow("saved again elsewhere")
            << QStringList{"add", "save a", "add", "save c"} << "c.dat" << false;
        QTest::newRow("a cancelled save") << QStringList{"add", "save "} << "Untitled" << true;
        // The folder "missing" is never created, so writing missing/x.dat fails, and neither the
        // name nor the modified state may change.
        QTest::newRow("a failed save")
            << QStringList{"add", "save missing/x"} << "Untitled" << true;
        // A configuration changes part of the work, so it marks the work as modified but leaves it
        // under the buffer file's name.
        QTest::newRow("a configuration loaded")
            << QStringList{"save a", "load config"} << "a.dat" << true;
    }

    void titleFollowsTheFile()
    {
        QFETCH(QStringList, gestures);
        QFETCH(QString, name);
        QFETCH(bool, modified);
        QVERIFY(writeFile(path("b.dat"), bufferFile(3, "B")));
        {
            Declaration d;
            d.config.ChannelLabel[0] = QStringLiteral("Cfg");
            QVERIFY(writeFile(path("config.cfg"),
                              files::writeConfigFile(files::ConfigData::from(d.config)).value()));
        }
        Window win;
        // mid(5) drops "save " or "load ", both five characters long. The size test catches "save
        // " alone and passes on an empty path, because path() would turn even an empty name into a
        // path that is not empty.
        for (const QString &gesture : gestures) {
            if (gesture == "add")
                win.add();
            else if (gesture == "undo")
                win.undo();
            else if (gesture == "redo")
                win.redo();
            else if (gesture.startsWith("save "))
                win.save(gesture.size() > 5 ? path(gesture.mid(5) + ".dat") : QString());
            else if (gesture == "load config") {
                // This branch has to come before the general "load " one, which would look for
                // config.dat.
                win.dialog.nextPath = path("config.cfg");
                ui(win.w).LoadConfig->trigger();
            } else if (gesture.startsWith("load "))
                win.load(path(gesture.mid(5) + ".dat"));
        }
        // The title, the window's flag and the history must tell the same story after any row.
        QCOMPARE(win.title(), titled(name));
        QCOMPARE(win.w.isWindowModified(), modified);
        QCOMPARE(Form1Access::history(win.w).isUnsaved(), modified);
    }

    // Save Buffer offers the file of the work an undo or redo brought back,
    // and never the file of other work: one Enter must not write old work
    // over the file just loaded.
    void saveOffersTheFileOfTheWork_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QString>("offered");
        // Undoing the add would only change arm.dat's work. Here the one undo takes back the load
        // of next.dat, so the edited work of arm.dat returns and its file must be offered.
        QTest::newRow("loaded over edited work, undone")
            << QStringList{"load arm", "add", "load next", "undo"} << "arm.dat";
        QTest::newRow("and redone")
            << QStringList{"load arm", "add", "load next", "undo", "redo"} << "next.dat";
        // Work without a file gets the usual name, but in the folder of the file loaded last,
        // since the test compares the full path.
        QTest::newRow("loaded over untitled work, undone")
            << QStringList{"add", "load next", "undo"} << "Sequences 1";
    }

    void saveOffersTheFileOfTheWork()
    {
        QFETCH(QStringList, gestures);
        QFETCH(QString, offered);
        QVERIFY(writeFile(path("arm.dat"), bufferFile(3, "Arm")));
        QVERIFY(writeFile(path("next.dat"), bufferFile(5, "Next")));
        Window win;
        for (const QString &gesture : gestures) {
            if (gesture == "add")
                win.add();
            else if (gesture == "undo")
                win.undo();
            else if (gesture == "redo")
                win.redo();
            else
                win.load(path(gesture.mid(5) + ".dat"));
        }
        // With no path to answer, the dialog counts as cancelled: nothing is written and the title
        // stays, while the name it offered is still recorded.
        win.dialog.nextPath.clear();
        ui(win.w).SaveBuffer->trigger();
        QCOMPARE(win.dialog.shown.last().fileName, path(offered));
        // Work without a file is "Untitled" in the title even though the dialog offers "Sequences
        // 1".
        const QString name = offered.endsWith(".dat") ? offered : QStringLiteral("Untitled");
        QCOMPARE(win.title(), titled(name));
    }

    // A clean state that fell off the end of the history cannot come back.
    void cleanStateBeyondTheLimitStaysModified()
    {
        Window win;
        win.add();
        QVERIFY(win.save(path("a.dat")));
        // One round more than the limit pushes the saved state out of the stack. Undoing as far as
        // possible then ends at the oldest state still kept, which must not pass for the saved
        // one.
        for (int i = 0; i < EditHistory::kUndoLimit + 1; ++i)
            ui(win.w).CommandClearAll->click(), win.add();
        while (Form1Access::history(win.w).stack().canUndo())
            win.undo();
        QVERIFY(win.w.isWindowModified());
    }

    void quitQuestion_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("savePath"); // what the save dialog answers
        QTest::addColumn<bool>("ends");
        // Both ways out get the same five answers, ten rows in all. An empty save path is a
        // cancelled save dialog, and a save that is cancelled or fails must keep the program
        // running.
        for (bool byClose : {false, true}) {
            const char *way = byClose ? "close" : "quit";
            QTest::addRow("%s, save", way) << byClose << Answer::Save << "saved.dat" << true;
            QTest::addRow("%s, save cancelled", way) << byClose << Answer::Save << "" << false;
            QTest::addRow("%s, save failed", way)
                << byClose << Answer::Save << "missing/saved.dat" << false;
            QTest::addRow("%s, discard", way) << byClose << Answer::Discard << "" << true;
            QTest::addRow("%s, cancel", way) << byClose << Answer::Cancel << "" << false;
        }
    }

    void quitQuestion()
    {
        QFETCH(bool, byClose);
        QFETCH(Answer, answer);
        QFETCH(QString, savePath);
        QFETCH(bool, ends);
        Window win;
        // The close rows judge the result by isVisible(), which would be false from the start for
        // a window never shown.
        win.w.show();
        win.add();
        // The save offers the name it would offer from the menu: the file saved last.
        QVERIFY(win.save(path("first.dat")));
        // The work has to differ from first.dat again, or no question would be asked.
        win.add();
        win.messenger.answer = answer;
        win.dialog.nextPath = savePath.isEmpty() ? QString() : path(savePath);
        // Counted after the first save, so that only a dialog opened by the question adds to it.
        const qsizetype dialogsBefore = win.dialog.shown.size();
        if (byClose)
            win.w.close();
        else
            ui(win.w).Quit->trigger();

        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.messenger.questions[0].text, kQuitQuestion);
        QCOMPARE(win.messenger.questions[0].buttons,
                 (QList<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
        if (answer == Answer::Save) {
            QCOMPARE(win.dialog.shown.size(), dialogsBefore + 1);
            QCOMPARE(win.dialog.shown.last().fileName, path("first.dat"));
            // saved.dat may exist only in the row whose save succeeds, which is also the only Save
            // row that ends the program.
            QCOMPARE(QFile::exists(path("saved.dat")), ends);
        } else {
            QCOMPARE(win.dialog.shown.size(), dialogsBefore);
        }
        // The rig only counts "Quit" and leaves the window open, so each way out needs its own
        // check.
        if (byClose)
            QCOMPARE(win.w.isVisible(), !ends);
        else
            QCOMPARE(win.ended, ends ? 1 : 0);
    }

    void nothingUnsavedAsksNothing_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::newRow("nothing done") << QStringList{};
        QTest::newRow("undone to the start") << QStringList{"add", "undo"};
        QTest::newRow("saved") << QStringList{"add", "save"};
    }

    void nothingUnsavedAsksNothing()
    {
        QFETCH(QStringList, gestures);
        Window win;
        win.w.show();
        for (const QString &gesture : gestures) {
            if (gesture == "add")
                win.add();
            else if (gesture == "undo")
                win.undo();
            else
                QVERIFY(win.save(path("a.dat")));
        }
        // Because "Quit" does not really end the program here, the same window can be closed
        // afterwards, and both ways are checked for a question.
        ui(win.w).Quit->trigger();
        QCOMPARE(win.ended, 1);
        win.w.close();
        QVERIFY(!win.w.isVisible());
        QVERIFY(win.messenger.questions.isEmpty());
    }

    // The dialogs start where the last window left off, across runs.
    void fileLocationsOutliveTheWindow()
    {
        const QString ini = path("settings.ini");
        {
            // Declared before the window, so it is destroyed after it and the window's pointer
            // stays valid. Its destruction also writes the file that the second half reads back.
            QSettings settings(ini, QSettings::IniFormat);
            Window first;
            first.w.rememberFileLocations(&settings);
            // Nothing stored: the usual names.
            ui(first.w).SaveBuffer->trigger();
            QCOMPARE(first.dialog.shown.last().fileName, QStringLiteral("Sequences 1"));
            ui(first.w).LoadBuffer->trigger();
            QCOMPARE(first.dialog.shown.last().fileName, QString());
            first.add();
            // Saving does not create folders, as the "failed save" row above relies on.
            QVERIFY(QDir().mkpath(path("work")));
            QVERIFY(first.save(path("work/walk.dat")));
        }
        QSettings settings(ini, QSettings::IniFormat);
        Window second;
        second.w.rememberFileLocations(&settings);
        ui(second.w).SaveBuffer->trigger();
        QCOMPARE(second.dialog.shown.last().fileName, path("work/walk.dat"));
        ui(second.w).LoadBuffer->trigger();
        // Saving and loading buffers share one remembered file, so a path only ever saved to is
        // offered for loading too.
        QCOMPARE(second.dialog.shown.last().fileName, path("work/walk.dat"));
        // No configuration file yet: the usual name, in the folder used last.
        ui(second.w).SaveConfig->trigger();
        QCOMPARE(second.dialog.shown.last().fileName, path("work/Configuration 1"));
        ui(second.w).LoadConfig->trigger();
        // The closing slash means the folder alone, with no file name suggested.
        QCOMPARE(second.dialog.shown.last().fileName, path("work") + "/");
    }

    // While the work is unsaved a copy of it waits in the folder; saving,
    // discarding and the normal end remove it.
    void recoveryCopyFollowsTheWork()
    {
        const QString folder = path("recovery");
        // Held by pointer so that the test can end the window itself and look at the folder
        // afterwards.
        auto win = std::make_unique<Window>();
        win->w.keepRecoveryCopies(folder);
        RecoveryKeeper *keeper = Form1Access::recovery(win->w);
        QVERIFY(keeper && keeper->isActive());
        // Twenty milliseconds, so the waits below stay short.
        keeper->setDelay(20);
        QVERIFY(win->messenger.questions.isEmpty());
        QCOMPARE(filesIn(folder).size(), 1); // the lock alone

        win->add();
        win->add();
        QTRY_VERIFY(QFile::exists(keeper->copyPath()));
        const auto copy = files::readBufferFile(readAll(keeper->copyPath()));
        QVERIFY(copy.ok());
        // Both clicks come before QTRY_VERIFY lets events run, so the first copy is expected to
        // hold both steps.
        QCOMPARE(copy.data->stepCount[0], std::int16_t(2));

        QVERIFY(win->save(path("a.dat")));
        QVERIFY(!QFile::exists(keeper->copyPath()));
        // More than twice the delay of 20 ms: a write still pending from before the save would
        // bring the copy back in this time.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(keeper->copyPath()));

        win->add();
        QTRY_VERIFY(QFile::exists(keeper->copyPath()));
        // The copy must go within the undo itself, so there is no waiting before the check.
        win->undo(); // back to what was saved
        QVERIFY(!QFile::exists(keeper->copyPath()));

        win->add();
        QTRY_VERIFY(QFile::exists(keeper->copyPath()));
        win->messenger.answer = Answer::Discard;
        ui(win->w).Quit->trigger();
        QCOMPARE(win->ended, 1);
        QVERIFY(!QFile::exists(keeper->copyPath()));

        // Discarding does not switch the copies off: the next edit must produce one again.
        win->add();
        QTRY_VERIFY(QFile::exists(keeper->copyPath()));
        win.reset(); // the normal end
        // Neither the copy nor the lock may remain, although the work was unsaved. The keeper went
        // with the window, so only the folder can be examined here.
        QCOMPARE(filesIn(folder), QStringList{});
    }

    void orphanedCopyIsOffered_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("restore") << Answer::Restore;
        QTest::newRow("discard") << Answer::Discard;
    }

    void orphanedCopyIsOffered()
    {
        QFETCH(Answer, answer);
        const QString folder = path("recovery");
        QVERIFY(QDir().mkpath(folder));
        // Left by an instance that is gone: a copy, no lock held.
        const QString orphan = folder + "/left.dat";
        QVERIFY(writeFile(orphan, bufferFile(4, "Left")));
        // Read beforehand, because the question quotes this time and the file is gone once it has
        // been answered.
        const QDateTime when = QFileInfo(orphan).lastModified();

        Window win;
        // Set first, because the question is asked and answered inside keepRecoveryCopies().
        win.messenger.answer = answer;
        win.w.keepRecoveryCopies(folder);
        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.messenger.questions[0].text,
                 QStringLiteral("Unsaved work from %1 was found. Restore it?")
                     .arg(QLocale().toString(when, QLocale::ShortFormat)));
        QCOMPARE(win.messenger.questions[0].buttons,
                 (QList<Answer>{Answer::Restore, Answer::Discard}));
        // Either answer uses up the orphan, or the next start would offer it again.
        QVERIFY(!QFile::exists(orphan));
        RecoveryKeeper *keeper = Form1Access::recovery(win.w);
        if (answer == Answer::Restore) {
            QCOMPARE(ui(win.w).ListSequence->model()->rowCount(), 4);
            QCOMPARE(Form1Access::declaration(win.w).config.ChannelLabel[0],
                     QStringLiteral("Left"));
            // Restored work belongs to no file and counts as unsaved, and it arrives as a single
            // step that undo can take back.
            QCOMPARE(win.title(), titled("Untitled"));
            QVERIFY(win.w.isWindowModified());
            QCOMPARE(ui(win.w).EditUndo->text(), QStringLiteral("Undo Restore"));
            // Its own copy holds the work at once.
            QVERIFY(QFile::exists(keeper->copyPath()));
        } else {
            QCOMPARE(ui(win.w).ListSequence->model()->rowCount(), 0);
            QVERIFY(!win.w.isWindowModified());
            QVERIFY(!QFile::exists(keeper->copyPath()));
        }
        // Asked once only.
        Window other;
        // The first window is still open, and after "Restore" its own copy lies in this folder. A
        // copy that belongs to a running instance must not be offered as an orphan.
        other.w.keepRecoveryCopies(folder);
        QVERIFY(other.messenger.questions.isEmpty());
    }

private:
    // Only builds the path, without creating anything. An empty name still gives a path, so a
    // cancelled dialog needs an empty QString instead.
    QString path(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestForm1Unsaved)
#include "tst_form1unsaved.moc"
