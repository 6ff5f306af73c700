// The File menu's everyday commands in the main window: "New", "Save", "Open
// Recent", files dropped on the window and a file named at the start, with
// their results in the status line and the unsaved-work question first.

#include "files/FileFormat.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace seq;
using namespace seq::test;

namespace {

// "New" and "Open Recent" must both ask in exactly these words, so their tests share the text.
const QString kReplaceQuestion =
    QStringLiteral("The sequences have unsaved changes. Save them first?");

// A buffer file whose sequence 0 has `steps` steps.
QByteArray bufferFile(int steps)
{
    // Step k holds 40 + k at index 3, so the steps differ from one another. The position is stored
    // in 8 bits and the tests ask for nine steps at most, which gives values from 40 to 48.
    Declaration d;
    d.store.StepCount[0] = std::int16_t(steps);
    for (int k = 0; k < steps; ++k)
        d.store.Sequences[0].position(3, k) = std::uint8_t(40 + k);
    return files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value();
}

// Everything but the first channel's label stays at its default, so that label is what shows that
// the configuration was taken over.
QByteArray configFile(const QString &label)
{
    Declaration d;
    d.config.ChannelLabel[0] = label;
    return files::writeConfigFile(files::ConfigData::from(d.config)).value();
}

// False when the file cannot be opened or when fewer bytes were taken than given. An existing file
// is replaced.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, the same as one with no content, so compare the
// result with content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The steps of sequence 0 in the buffer file at `path` (-1: none read).
int stepsIn(const QString &path)
{
    const files::ReadResult<files::BufferData> read = files::readBufferFile(readAll(path));
    return read.ok() ? read.data->stepCount[0] : -1;
}

// Where the window keeps its recent files and folders; made before the
// window and gone after it.
struct Locations {
    // The order of these members matters. The settings take their path from dir, so dir comes
    // first; on the way out the settings go first and write their file while the folder still
    // exists.
    QTemporaryDir dir;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
};

// Bases are built in the order listed and destroyed in reverse. Locations must stay in front,
// because the window is given a pointer to the settings and may use it until it is gone.
struct Window : Locations, test::WindowRig {
    Window() { w.rememberFileLocations(&settings); }
    QString path(const QString &name) const { return dir.filePath(name); }
    int rows() const { return Form1Access::stepList(w).rowCount(); }
    void add() { ui(w).CommandAdd->click(); }
    // Sets up work that comes from a file and wipes the traces of doing so. The "Data Loaded!" box
    // and the dialog are forgotten, so a test can count from zero afterwards. The name is taken
    // relative to the temporary folder.
    void load(const QString &file)
    {
        dialog.nextPath = path(file);
        ui(w).LoadBuffer->trigger();
        messenger.clear();
        dialog.nextPath.clear(); // the next dialog is cancelled
        dialog.shown.clear();
    }
    QString status() const { return w.statusBar()->currentMessage(); }
    QString title() const { return w.windowTitle(); }
    // Plays a drop as its two events, with the window as the target when no widget is given. A
    // QVERIFY that fails in here leaves this helper and not the calling test, which is marked as
    // failed but runs on.
    void drop(const QList<QUrl> &urls, QWidget *on = nullptr)
    {
        QMimeData data;
        data.setUrls(urls);
        QWidget *target = on ? on : &w;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        // sendEvent() returns after the event has been handled, so the mime data on the stack
        // outlives its use by both events.
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }
    QStringList recentMenu()
    {
        // The menu is filled when it is about to show. Without this signal its actions would be
        // those of the last time, so tests also call this just to refresh the menu before they
        // trigger an entry.
        Q_EMIT ui(w).MenuRecent->aboutToShow();
        QStringList texts;
        for (QAction *a : ui(w).MenuRecent->actions())
            texts << a->text();
        return texts;
    }
};

} // namespace

// A test begins by building its own Window, which brings an empty folder and empty settings.
// Recent files and saved work therefore do not carry over between tests or data rows.
class TestForm1FileMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newAsksThenLeavesEmptyUntitledWork_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("discard") << Answer::Discard << true;
        QTest::newRow("cancel") << Answer::Cancel << false;
        QTest::newRow("save") << Answer::Save << true;
    }
    void newAsksThenLeavesEmptyUntitledWork()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, emptied);
        Window win;
        QVERIFY(writeFile(win.path("walk.dat"), bufferFile(3)));
        win.load("walk.dat");
        // Three steps loaded and one added make four, and the added one is what makes the work
        // unsaved.
        win.add();
        win.messenger.answer = answer;

        ui(win.w).NewWork->trigger();

        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.messenger.questions[0].text, kReplaceQuestion);
        QCOMPARE(win.messenger.questions[0].buttons,
                 (QList<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
        QCOMPARE(win.rows(), emptied ? 0 : 4);
        // windowTitle() returns the text with Qt's "[*]" placeholder still in it, whether or not
        // the work is modified; the modified state is checked separately.
        QCOMPARE(win.title(),
                 QString("%1[*] - Servo Sequencer 1.0.0").arg(emptied ? "Untitled" : "walk.dat"));
        QCOMPARE(win.w.isWindowModified(), !emptied);
        // "Save" wrote the work to its file first, without a dialog.
        QVERIFY(win.dialog.shown.isEmpty());
        if (answer == Answer::Save) {
            // Four steps in the file show that the save ran before "New" emptied the list; the
            // file held three at first.
            QCOMPARE(stepsIn(win.path("walk.dat")), 4);
        }
        if (emptied) {
            // Discarded work is not lost for good: "New" is an undo step, and undoing it brings
            // all four steps back.
            QCOMPARE(ui(win.w).EditUndo->text(), QString("Undo New"));
            ui(win.w).EditUndo->trigger();
            QCOMPARE(win.rows(), 4);
        }
    }

    void saveWritesTheWorksFileWithoutADialog()
    {
        Window win;
        QVERIFY(writeFile(win.path("walk.dat"), bufferFile(3)));
        win.load("walk.dat");
        win.add();
        win.messenger.yesNoAnswer = Answer::No; // the file is the work's own: nothing to ask

        ui(win.w).Save->trigger();

        QVERIFY(win.dialog.shown.isEmpty());
        QVERIFY(win.messenger.messages.isEmpty());
        QVERIFY(win.messenger.questions.isEmpty());
        // The count went from three to four, so the file was really rewritten and not just
        // reported as saved.
        QCOMPARE(stepsIn(win.path("walk.dat")), 4);
        QVERIFY(!win.w.isWindowModified());
        QCOMPARE(win.status(), QString("Saved %1").arg(win.path("walk.dat")));
    }

    // Untitled work asks for a name as Save Buffer does, replace question included.
    void saveOfUntitledWorkAsksForAName()
    {
        Window win;
        win.add();
        QVERIFY(writeFile(win.path("taken.dat"), "keep\r\n"));
        win.dialog.nextPath = win.path("taken.dat");
        // The hook runs while the replace question is being asked. It changes the path for the
        // dialog that follows the "No"; without it that dialog would name taken.dat again.
        win.messenger.onQuestion = [&](const RecordingMessenger::Question &) {
            win.dialog.nextPath = win.path("new.dat"); // "No", then another name
        };
        win.messenger.yesNoAnswer = Answer::No;

        ui(win.w).Save->trigger();

        // The first dialog gave taken.dat, which was declined, and the second gave new.dat, where
        // nothing had to be replaced.
        QCOMPARE(win.dialog.shown.size(), 2);
        QVERIFY(win.dialog.shownAsSave.at(0));
        QCOMPARE(readAll(win.path("taken.dat")), QByteArray("keep\r\n"));
        QCOMPARE(stepsIn(win.path("new.dat")), 1);
        QCOMPARE(win.title(), QString("new.dat[*] - Servo Sequencer 1.0.0"));
        QCOMPARE(win.status(), QString("Saved %1").arg(win.path("new.dat")));
        QVERIFY(win.messenger.messages.isEmpty());
    }

    // The keys reach the commands from the window.
    void keysOfTheFileMenu_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("dialog"); // Save Buffer's dialog shown
        QTest::newRow("Ctrl+S saves to the file") << QKeySequence("Ctrl+S") << false;
        QTest::newRow("Ctrl+Shift+S asks for a name") << QKeySequence("Ctrl+Shift+S") << true;
    }
    void keysOfTheFileMenu()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, dialog);
        Window win;
        QVERIFY(writeFile(win.path("walk.dat"), bufferFile(3)));
        win.load("walk.dat");
        win.add();
        win.w.show();
        // Qt delivers shortcuts to the active window, so the window must be shown and active
        // before the keys are sent.
        QApplication::setActiveWindow(&win.w);
        QVERIFY(QTest::qWaitForWindowActive(&win.w));
        QTest::keySequence(&win.w, keys);
        QCOMPARE(win.dialog.shown.size(), dialog ? 1 : 0);
        QCOMPARE(win.w.isWindowModified(), dialog); // the dialog was cancelled
        QCOMPARE(ui(win.w).NewWork->shortcut(), QKeySequence("Ctrl+N"));
        QVERIFY(ui(win.w).Save->toolTip().endsWith("(Ctrl+S)"));
    }

    void openRecentListsTheLastEightNewestFirst()
    {
        Window win;
        QCOMPARE(win.recentMenu(), QStringList{"No recent files"});
        // File i has i + 1 steps, so the number of rows tells which file is loaded: f8.dat gives
        // nine.
        for (int i = 0; i < 9; ++i) {
            QVERIFY(writeFile(win.path(QString("f%1.dat").arg(i)), bufferFile(i + 1)));
            win.load(QString("f%1.dat").arg(i));
        }
        win.dialog.nextPath = win.path("saved.dat");
        ui(win.w).SaveBuffer->trigger();
        // Loading f0 to f8 has already pushed f0 off the list of eight, and saving saved.dat
        // pushes off f1. Loading f3 again moves its entry to the front instead of adding a second
        // one, so f2 stays on as the last.
        win.load("f3.dat");
        QCOMPARE(win.recentMenu(),
                 (QStringList{"&1 f3.dat", "&2 saved.dat", "&3 f8.dat", "&4 f7.dat", "&5 f6.dat",
                              "&6 f5.dat", "&7 f4.dat", "&8 f2.dat"}));

        QVERIFY(ui(win.w).MenuRecent->toolTipsVisible());
        // Entries show the bare file name, so the tool tip carries the full path, written with the
        // platform's separators.
        QCOMPARE(ui(win.w).MenuRecent->actions().at(2)->toolTip(),
                 QDir::toNativeSeparators(win.path("f8.dat")));
        // Picking one loads it, the result in the status line.
        win.messenger.clear();
        ui(win.w).MenuRecent->actions().at(2)->trigger();
        QCOMPARE(win.rows(), 9);
        QCOMPARE(win.title(), QString("f8.dat[*] - Servo Sequencer 1.0.0"));
        QVERIFY(win.messenger.messages.isEmpty());
        QCOMPARE(win.status(), QString("Loaded %1").arg(win.path("f8.dat")));
        // Picking an entry counts as using the file, so f8.dat moves from third place to first.
        QCOMPARE(win.recentMenu().constFirst(), QString("&1 f8.dat"));

        // A second window of the program finds the same list.
        Declaration d2;
        Form1 other(d2);
        // Both windows use the same settings object, and the first one is still open. The list
        // must be in the settings by now, not held back until that window closes.
        other.rememberFileLocations(&win.settings);
        Q_EMIT ui(other).MenuRecent->aboutToShow();
        QCOMPARE(ui(other).MenuRecent->actions().constFirst()->text(), QString("&1 f8.dat"));
    }

    void aRecentFileThatIsGoneIsSaidAndTakenOff()
    {
        Window win;
        QVERIFY(writeFile(win.path("a.dat"), bufferFile(2)));
        QVERIFY(writeFile(win.path("b.dat"), bufferFile(3)));
        win.load("a.dat");
        win.load("b.dat");
        win.add();
        QVERIFY(QFile::remove(win.path("a.dat")));
        // The file is already deleted when the menu is filled, and its entry is still there:
        // whether a file exists is found out when it is picked. b.dat was loaded last, so a.dat is
        // at index 1.
        win.recentMenu();

        ui(win.w).MenuRecent->actions().at(1)->trigger();

        QCOMPARE(win.messenger.messages.size(), 1);
        QCOMPARE(win.messenger.messages[0].text,
                 QString("%1 no longer exists; it was taken off the recent files.")
                     .arg(win.path("a.dat")));
        QVERIFY(win.messenger.messages[0].warning);
        QVERIFY(win.messenger.questions.isEmpty()); // nothing to replace the work with
        // The three loaded steps and the added one are still there, so the failed pick left the
        // work alone.
        QCOMPARE(win.rows(), 4);
        QCOMPARE(win.recentMenu(), QStringList{"&1 b.dat"});
    }

    void openRecentAsksAboutUnsavedWorkFirst()
    {
        Window win;
        QVERIFY(writeFile(win.path("a.dat"), bufferFile(2)));
        win.load("a.dat");
        win.add();
        win.add();
        win.messenger.answer = Answer::Cancel;
        win.recentMenu();
        ui(win.w).MenuRecent->actions().at(0)->trigger();
        QCOMPARE(win.messenger.questions.size(), 1);
        QCOMPARE(win.messenger.questions[0].text, kReplaceQuestion);
        // The entry picked is the file this work came from, with two steps. Four rows show that
        // the two added ones were not thrown away by a reload.
        QCOMPARE(win.rows(), 4);
        QVERIFY(win.w.isWindowModified());
        QVERIFY(win.status().isEmpty());
    }

    // A file dropped on the window, or on a control that takes text drops.
    void droppedFilesLoadByWhatTheyHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("onATextBox");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("label0");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("asks"); // only a buffer file replaces the work
        // A buffer file must leave the configuration alone, so its rows expect the default label
        // of the first channel.
        const QString label = Declaration().config.ChannelLabel[0];
        QTest::newRow("buffer file")
            << "walk.dat" << bufferFile(5) << false << 5 << label << "Loaded %1" << true;
        QTest::newRow("buffer file, any name, on a text box")
            << "walk.txt" << bufferFile(2) << true << 2 << label << "Loaded %1" << true;
        // One row is expected because a configuration leaves the sequences as they are, and the
        // test adds one step before the drop.
        QTest::newRow("configuration file")
            << "arm.cfg" << configFile("Shoulder") << false << 1 << "Shoulder"
            << "Configuration loaded from %1" << false;
        QTest::newRow("configuration file, on a text box")
            << "arm.txt" << configFile("Elbow") << true << 1 << "Elbow"
            << "Configuration loaded from %1" << false;
    }
    void droppedFilesLoadByWhatTheyHold()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, onATextBox);
        QFETCH(int, rows);
        QFETCH(QString, label0);
        QFETCH(QString, status);
        QFETCH(bool, asks);
        Window win;
        QVERIFY(writeFile(win.path(name), content));
        win.add();
        // This answer is used in the rows with a buffer file, where the added step is unsaved work
        // that the drop would replace.
        win.messenger.answer = Answer::Discard;

        // The text box is the harder case: it can take drops itself, so the file must be loaded
        // there too and not end up as text in the box.
        win.drop({QUrl::fromLocalFile(win.path(name))},
                 onATextBox ? static_cast<QWidget *>(ui(win.w).TextAddAngle) : nullptr);

        QCOMPARE(win.rows(), rows);
        QCOMPARE(win.d.config.ChannelLabel[0], label0);
        QCOMPARE(win.status(), status.arg(win.path(name)));
        QVERIFY(win.messenger.messages.isEmpty());
        QCOMPARE(win.messenger.questions.size(), asks ? 1 : 0);
    }

    void anythingElseDroppedIsRefusedByName_data()
    {
        QTest::addColumn<QString>("name"); // empty: the folder itself
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // The length is given because the data contains zero bytes; without it QByteArray would
        // end at the first of them.
        QTest::newRow("a picture")
            << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
            << "%1 is neither a buffer file nor a configuration file; it was not loaded.";
        // Cut off after 200 bytes, the file begins like a real buffer file but is not complete, so
        // a check of its beginning alone would not be enough.
        QTest::newRow("a damaged buffer file")
            << "broken.dat" << bufferFile(3).left(200)
            << "%1 is neither a buffer file nor a configuration file; it was not loaded.";
        QTest::newRow("a folder") << "" << QByteArray() << "%1 is not a file; it was not loaded.";
    }
    void anythingElseDroppedIsRefusedByName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        Window win;
        win.add();
        const QString path = name.isEmpty() ? win.dir.path() : win.path(name);
        if (!name.isEmpty())
            QVERIFY(writeFile(path, content));

        win.drop({QUrl::fromLocalFile(path)});

        QCOMPARE(win.messenger.messages.size(), 1);
        QCOMPARE(win.messenger.messages[0].text, text.arg(path));
        QVERIFY(win.messenger.messages[0].warning);
        // The work has an unsaved step, yet nothing is asked: a file is judged first, and the
        // question comes up only if there is something to load.
        QVERIFY(win.messenger.questions.isEmpty());
        QCOMPARE(win.rows(), 1);
        QVERIFY(win.status().isEmpty());
    }

    void aFileNamedAtTheStartShowsInTheStatusLine()
    {
        Window win;
        QVERIFY(writeFile(win.path("walk.dat"), bufferFile(2)));
        win.w.openFile(win.path("walk.dat"));
        QCOMPARE(win.rows(), 2);
        QVERIFY(win.messenger.messages.isEmpty());
        QCOMPARE(win.status(), QString("Loaded %1").arg(win.path("walk.dat")));

        // A failure gets a warning box, while the success above was told in the status line alone.
        win.w.openFile(win.path("missing.dat"));
        QCOMPARE(win.messenger.messages.size(), 1);
        QVERIFY(win.messenger.messages[0].text.startsWith("Data Not Loaded!"));
        QVERIFY(win.messenger.messages[0].warning);
    }

    // The commands that were there before keep their boxes.
    void loadBufferKeepsItsBox()
    {
        Window win;
        QVERIFY(writeFile(win.path("walk.dat"), bufferFile(2)));
        // The steps of load() are written out here because load() clears the messages, and the box
        // is what this test is about.
        win.dialog.nextPath = win.path("walk.dat");
        ui(win.w).LoadBuffer->trigger();
        QCOMPARE(win.messenger.texts(), QStringList{"Data Loaded!"});
        QVERIFY(!win.messenger.messages[0].warning);
        // The result is told once, in the box, so the status line stays empty, the reverse of a
        // file opened from the recent list.
        QVERIFY(win.status().isEmpty());
    }
};

QTEST_MAIN(TestForm1FileMenu)
#include "tst_form1filemenu.moc"
