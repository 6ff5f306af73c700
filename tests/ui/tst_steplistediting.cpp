// The step list's range selection, clipboard and keys on the real window:
// Shift+click and Shift+arrows, Ctrl+C / Ctrl+V across sequences through the
// system clipboard, spreadsheet text, Delete and Alt+arrows, Enter and
// Ctrl+PgUp / Ctrl+PgDown, the context menu, and the step-number gutter.

#include "data/RowText.h"
#include "edits/StepClipboard.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using namespace seq;
using seq::test::expandIds;

namespace {

// Each test builds one of these on the stack and gets a fresh window. The member order matters: w
// is constructed from d, so d has to be declared before it.
struct Editor {
    Declaration d;
    Form1 w{d};
    test::RecordingMessenger messages;

    // Sequence 0 with `rows` prepared steps in the list, sequence 4 with two
    // (500 and 501 ms); the window shown and the list focused.
    explicit Editor(int rows = 6)
    {
        // Installed before any step is loaded or key sent, so whatever the window has to say lands
        // in messages.texts() for the tests to compare.
        w.setMessenger(&messages);
        test::fillSequence(d, 0, rows);
        // These steps go into the store, not into the list. Step r of a sequence lasts its first
        // duration plus r ms, so the durations identify the steps: 100, 101, 102 in sequence 0 and
        // 500, 501 in sequence 4.
        test::fillSequence(d, 4, 2, 500);
        OffsetCalc(d.store);
        // The list holds its own rows, so it has to be reloaded after the store is filled, or the
        // tests would start without the prepared steps.
        test::stepList(w).reloadShownSequence();
        w.show();
        w.activateWindow();
        // Keyboard focus and shortcuts need an active window. A timeout only warns here, and the
        // test goes on.
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("main window not active");
        list()->setFocus();
        // The system clipboard outlives each Editor, so it is emptied to keep one test's copy out
        // of the next.
        QGuiApplication::clipboard()->clear();
    }

    StepListView *list() { return test::ui(w).ListSequence; }
    QWidget *area() { return list()->viewport(); }
    // The centre of the row in the viewport's coordinates, which is why click() sends its events
    // to area() and not to the list itself.
    QPoint rowPoint(int row) { return list()->visualRect(list()->model()->index(row, 0)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(area(), Qt::LeftButton, modifiers, rowPoint(row));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(list(), Qt::Key(key), modifiers);
    }
    // The range gives the first and last selected rows in ascending order, while current() is the
    // row last reached and may be at either end.
    StepRange range() { return test::stepList(w).selectedRange(); }
    int current() { return test::stepList(w).selectedIndex(); }
    // Names each row by its duration minus firstMs, so a step keeps its id wherever it moves. A
    // step from another sequence shows up as an odd number: 101 ms read with firstMs 500 is
    // "-399".
    QStringList ids(int firstMs = 100) { return test::rowIds(test::stepList(w), firstMs); }
};

// Ctrl+letter as the keyboard reports it: the control character it types.
void ctrlKey(QWidget *widget, Qt::Key key)
{
    // Ctrl+A is character 1, so Ctrl+C gives 3 and Ctrl+V gives 22.
    const QString control(QChar(key - Qt::Key_A + 1));
    QTest::sendKeyEvent(QTest::Press, widget, key, control, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, control, Qt::ControlModifier);
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared, and uses a slot ending in _data
// only to supply rows to its namesake. The tests share no members; each relies on its own Editor.
class TestStepListEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shiftClickAndShiftArrowsSelectARange()
    {
        Editor e;
        // The plain click sets the anchor at row 1. Shift then moves only the current row, so the
        // range spans anchor to current whichever is higher.
        e.click(1);
        e.click(3, Qt::ShiftModifier);
        QCOMPARE(e.range(), (StepRange{1, 3}));
        QCOMPARE(e.current(), 3);
        // With several rows selected no single step number applies, so the label shows dots.
        QCOMPARE(test::ui(e.w).LabelStep->text(), QStringLiteral("Step N° ..."));

        e.key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(e.range(), (StepRange{1, 2}));
        QCOMPARE(e.current(), 2);
        // The current row passes the anchor: from 2 it goes to 1, where the range is just the
        // anchor row, then to 0, giving 0..1 with the current row now on top.
        e.key(Qt::Key_Up, Qt::ShiftModifier);
        e.key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(e.range(), (StepRange{0, 1}));
        QCOMPARE(e.current(), 0);

        // A plain click or arrow leaves one row.
        e.key(Qt::Key_Down);
        QCOMPARE(e.range(), (StepRange{1, 1}));
        e.click(4);
        QCOMPARE(e.range(), (StepRange{4, 4}));

        // A row selected from code anchors the next Shift+arrow.
        test::stepList(e.w).setSelectedIndex(2);
        e.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(e.range(), (StepRange{2, 3}));
        QCOMPARE(e.current(), 3);
    }

    void upAndDownMoveTheCurrentRowAsAClickDoes()
    {
        Editor e;
        test::ui(e.w).CheckShift->setChecked(true);
        e.click(2);
        e.key(Qt::Key_Down);
        QCOMPARE(e.current(), 3);
        // DragSourceIndex is what a mouse press on a row records, so this shows that an arrow key
        // takes the same path as a click.
        QCOMPARE(int(e.d.edit.DragSourceIndex), 3); // the press a click reports
        e.key(Qt::Key_Up);
        e.key(Qt::Key_Up);
        QCOMPARE(e.current(), 1);
        QCOMPARE(int(e.d.edit.DragSourceIndex), 1);
        // With "Shift Enable" ticked a click moves no row, nor does a key.
        QCOMPARE(e.ids(), expandIds("0-5"));
    }

    void copyThenPasteIntoAnotherSequence()
    {
        Editor e;
        e.click(1);
        e.click(3, Qt::ShiftModifier);
        e.key(Qt::Key_C, Qt::ControlModifier);

        const QMimeData *content = QGuiApplication::clipboard()->mimeData();
        QVERIFY(content->hasFormat(stepsMimeType()));
        // The text ends in a newline, which would otherwise give a fourth, empty line.
        const QStringList lines = content->text().split('\n', Qt::SkipEmptyParts);
        // An angle is (position - 128) / 2, so channel 0 at 21 reads -53.5 and channel 11 at 32
        // reads -48. The duration follows as the thirteenth field.
        QCOMPARE(lines.size(), 3);
        // Step 1: channel c at 21 + c, 101 ms.
        QCOMPARE(lines[0], QStringLiteral("-53.5\t-53\t-52.5\t-52\t-51.5\t-51\t-50.5\t-50\t-49.5"
                                          "\t-49\t-48.5\t-48\t101"));
        QCOMPARE(e.ids(), expandIds("0-5")); // Copy changes nothing
        QVERIFY(!test::ui(e.w).EditUndo->isEnabled());

        for (int i = 0; i < 4; ++i)
            e.key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(int(e.d.store.CurrentSequence), 4);
        QCOMPARE(test::ui(e.w).LabelSeq->text(), QStringLiteral("Sequence N° 4"));
        // Paste inserts below the selected row, so with row 0 selected the three steps land in
        // rows 1 to 3 and the old row 1 moves to row 4.
        e.click(0);
        e.key(Qt::Key_V, Qt::ControlModifier);

        // Durations are now 500, 101, 102, 103, 501. The pasted rows become the selection, with
        // the last of them current.
        QCOMPARE(e.ids(500), QStringList({"0", "-399", "-398", "-397", "1"}));
        QCOMPARE(e.range(), (StepRange{1, 3}));
        QCOMPARE(e.current(), 3);
        // The steps were copied from rows 1 to 3 and pasted at rows 1 to 3, so the same index
        // serves both sequences. Reading the store shows that a paste reaches it at once, without
        // a change of sequence.
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(e.d.store.Sequences[4].position(c, 1 + k),
                         e.d.store.Sequences[0].position(c, 1 + k));
        }
        QCOMPARE(int(e.d.store.StepCount[4]), 5);
        QVERIFY(e.messages.messages.isEmpty());

        // Back in sequence 0 with Ctrl+PgUp, which is as it was.
        for (int i = 0; i < 4; ++i)
            e.key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(int(e.d.store.CurrentSequence), 0);
        QCOMPARE(e.ids(), expandIds("0-5"));
    }

    // Text from a spreadsheet: semicolons, decimal commas, CR LF.
    void pasteOfSpreadsheetText()
    {
        Editor e(2);
        e.click(0);
        // Two lines of twelve angles and a duration. The angles include both ends of the range:
        // -64 is position 0 and 63,5 is position 255.
        QGuiApplication::clipboard()->setText(
            "10,5;0;0;0;0;0;0;0;0;0;0;-64;250\r\n-3;1;2;3;4;5;6;7;8;9;10;63,5;4000\r\n");
        e.key(Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(test::stepList(e.w).rowCount(), 4);
        // 10.5 degrees is 21 half-degree units above the centre at 128; -3 in the second line is 6
        // units below it.
        QCOMPARE(e.d.store.Sequences[0].position(0, 1), 128 + 21);
        QCOMPARE(e.d.store.Sequences[0].position(11, 1), 0);
        QCOMPARE(int(e.d.store.Sequences[0].StepTime[1]), 250);
        QCOMPARE(e.d.store.Sequences[0].position(0, 2), 128 - 6);
        QCOMPARE(e.d.store.Sequences[0].position(11, 2), 255);
        QCOMPARE(int(e.d.store.Sequences[0].StepTime[2]), 4000);
        QCOMPARE(test::ui(e.w).EditUndo->text(), QStringLiteral("Undo Paste"));

        // What is not steps is refused, naming the line.
        QGuiApplication::clipboard()->setText("1;2;3\n");
        // A refused paste leaves the rows alone. The earlier good paste raised no message, so this
        // one is the whole record.
        e.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.messages.texts(),
                 QStringList{"Line 1 is not a step: it has 3 fields, a step has 13 (twelve "
                             "angles and a duration)."});
        QCOMPARE(test::stepList(e.w).rowCount(), 4);
    }

    // The list's keys stay out of the text boxes.
    void ctrlVInABoxPastesIntoTheBox()
    {
        Editor e;
        // A row is selected so that a key wrongly taken by the list would have a step to act on
        // and would change the rows or enable Undo.
        e.click(1);
        const QStringList rows = test::stepList(e.w).rows();
        TextBox *offset = test::ui(e.w).channelBoxes[3];
        offset->setFocus();
        offset->selectAll();
        QGuiApplication::clipboard()->setText("12");
        ctrlKey(offset, Qt::Key_V);
        QCOMPARE(offset->text(), QStringLiteral("12"));
        // Left puts the caret between 1 and 2, so Delete takes the 2. The same key is the shortcut
        // of the list's Delete action.
        QTest::keyClick(offset, Qt::Key_Left);
        QTest::keyClick(offset, Qt::Key_Delete);
        QCOMPARE(offset->text(), QStringLiteral("1"));
        ctrlKey(offset, Qt::Key_A);
        ctrlKey(offset, Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
        QCOMPARE(test::stepList(e.w).rows(), rows);
        QVERIFY(!test::ui(e.w).EditUndo->isEnabled());
    }

    void deleteAndAltArrowsEditTheRange()
    {
        Editor e;
        e.click(1);
        e.key(Qt::Key_Down, Qt::ShiftModifier);
        e.key(Qt::Key_Down, Qt::AltModifier);
        // The block of steps 1 and 2 moves down one row, so step 3 passes above it, and the
        // selection travels with the block.
        QCOMPARE(e.ids(), expandIds("0,3,1,2,4,5"));
        QCOMPARE(e.range(), (StepRange{2, 3}));
        e.key(Qt::Key_Up, Qt::AltModifier);
        e.key(Qt::Key_Up, Qt::AltModifier);
        e.key(Qt::Key_Up, Qt::AltModifier); // at the top: nothing
        QCOMPARE(e.ids(), expandIds("1,2,0,3-5"));
        QCOMPARE(test::ui(e.w).EditUndo->text(), QStringLiteral("Undo Move Up"));
        // The copies go in below the range and become the selection, so the Delete that follows
        // removes them and not the originals.
        e.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.ids(), expandIds("1,2,1,2,0,3-5"));
        QCOMPARE(e.range(), (StepRange{2, 3}));
        e.key(Qt::Key_Delete);
        QCOMPARE(e.ids(), expandIds("1,2,0,3-5"));
        // After a delete the row that moved up into the gap becomes current, here step 0, which
        // the Cut below then takes.
        QCOMPARE(e.current(), 2);
        e.key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e.ids(), expandIds("1,2,3-5"));
        // The last field of the cut row is its duration, 100 ms for step 0.
        QCOMPARE(QGuiApplication::clipboard()->text().split('\t').constLast(),
                 QStringLiteral("100\n"));

        // Each is one undo step.
        for (const char *what : {"Cut", "Delete", "Duplicate", "Move Up", "Move Up"}) {
            // Undo runs newest first. Only two "Move Up" entries are expected for three key
            // presses, because the press at the top changed nothing and left no entry.
            QCOMPARE(test::ui(e.w).EditUndo->text(), QStringLiteral("Undo ") + what);
            test::ui(e.w).EditUndo->trigger();
        }
        // The first Alt+Down has not been undone, so this is the order it left, not 0-5.
        QCOMPARE(e.ids(), expandIds("0,3,1,2,4,5"));
    }

    void enterShowsAndSendsTheStep()
    {
        Editor e;
        e.click(2);
        e.key(Qt::Key_Down);
        e.key(Qt::Key_Return);
        // Enter loads the current row into the controls: each slider takes its channel's position
        // in step 3, and the time box takes 100 + 3 ms.
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(test::ui(e.w).CWSlide1[c]->value(), e.d.store.Sequences[0].position(c, 3));
        QCOMPARE(test::ui(e.w).CWNumEditTimeStep->value(), 103);
        QCOMPARE(test::ui(e.w).LabelStep->text(), QStringLiteral("Step N° 3"));
    }

    void theMenusHoldTheActionsWithTheirKeys_data()
    {
        // The column names and types have to match the QFETCH calls in the test below.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("cut") << "EditCut"
                             << "Cut" << QKeySequence("Ctrl+X");
        QTest::newRow("copy") << "EditCopy"
                              << "Copy" << QKeySequence("Ctrl+C");
        QTest::newRow("paste") << "EditPaste"
                               << "Paste" << QKeySequence("Ctrl+V");
        QTest::newRow("delete") << "EditDelete"
                                << "Delete" << QKeySequence(Qt::Key_Delete);
        QTest::newRow("duplicate") << "EditDuplicate"
                                   << "Duplicate" << QKeySequence("Ctrl+Shift+D");
        QTest::newRow("move up") << "EditMoveUp"
                                 << "Move Up" << QKeySequence("Alt+Up");
        QTest::newRow("move down") << "EditMoveDown"
                                   << "Move Down" << QKeySequence("Alt+Down");
    }
    void theMenusHoldTheActionsWithTheirKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        Editor e;
        auto *action = e.w.findChild<QAction *>(name);
        // Stops the test here if no action has that object name, before the pointer is used.
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), key);
        // The tooltip spells the key the platform's way, so the expected text is built with
        // NativeText too.
        QVERIFY(action->toolTip().contains(key.toString(QKeySequence::NativeText)));
        QVERIFY(test::ui(e.w).MenuEdit->actions().contains(action));
        // The same action object sits in the Edit menu and on the list. With ActionsContextMenu,
        // Qt builds the context menu from the widget's own actions, so an action missing from the
        // list would be missing there.
        QVERIFY(e.list()->actions().contains(action));
        QCOMPARE(e.list()->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Ctrl+D stays "Configuration Window".
        QCOMPARE(test::ui(e.w).Configuration->shortcut(), QKeySequence("Ctrl+D"));
    }

    void theEditMenuRunsOnTheListWhereverTheFocusIs()
    {
        Editor e;
        e.click(4);
        // The focus leaves the list but its selection stays, so the menu action still duplicates
        // row 4.
        test::ui(e.w).channelBoxes[0]->setFocus();
        test::ui(e.w).EditDuplicate->trigger();
        QCOMPARE(e.ids(), expandIds("0-4,4,5"));
    }

    // The numbers are painted beside the rows: the rows read as before.
    void theGutterLeavesTheRowTextsAlone()
    {
        // Twelve rows, so the gutter has two-digit numbers to fit.
        Editor e(12);
        test::setRowText(test::stepList(e.w), 3, test::stepList(e.w).rowText(3) + breakMarker());
        e.click(2);
        e.click(4, Qt::ShiftModifier);
        // The expected texts are built from the store, not read back from the list, so a number
        // slipped into a row's text would show as a difference.
        QStringList loaded;
        for (int s = 0; s < 12; ++s) {
            std::array<int, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[c] = e.d.store.Sequences[0].position(c, s);
            loaded << loadedRow(positions, e.d.store.Sequences[0].StepTime[s]) +
                          (s == 3 ? breakMarker() : QString());
        }
        QCOMPARE(test::stepList(e.w).rows(), loaded);
        QCOMPARE(e.list()->model()->index(0, 0).data().toString(), loaded[0]);

        // The rows start right of the gutter, whose numbers are painted.
        QWidget *gutter = e.list()->findChild<QWidget *>("ListSequenceGutter");
        QVERIFY(gutter && gutter->isVisible());
        QCOMPARE(gutter->width(), e.list()->gutterWidth());
        // QRect::right() is the last column inside the rectangle, so a viewport that starts
        // directly beside the gutter passes.
        QVERIFY(e.area()->geometry().left() >= gutter->geometry().right());
        const QImage shot = e.list()->grab().toImage();
        // Pictures are written only when this variable names a folder; a normal run leaves no
        // files.
        if (qEnvironmentVariableIsSet("SERVO_SAVE_SHOTS")) {
            shot.save(qEnvironmentVariable("SERVO_SAVE_SHOTS") + "/steplist.png");
            e.w.grab().save(qEnvironmentVariable("SERVO_SAVE_SHOTS") + "/window.png");
        }
        // Trims the gutter's right edge so that a line drawn there would not count as a number.
        const QRect numbers = gutter->geometry().adjusted(0, 0, -2, 0);
        // The pixel just inside the top left corner stands for the background, and every pixel of
        // another colour counts as ink. The check asks only for some ink, so it does not depend on
        // the font.
        const QRgb background = shot.pixel(numbers.left() + 1, numbers.top() + 1);
        int inked = 0;
        for (int y = numbers.top(); y < numbers.bottom(); ++y) {
            for (int x = numbers.left(); x < numbers.right(); ++x)
                inked += shot.pixel(x, y) != background;
        }
        QVERIFY(inked > 0);
        // No horizontal scroll bar: every column fits beside the gutter.
        QVERIFY(!e.list()->horizontalScrollBar()->isVisible());
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestStepListEditing)
#include "tst_steplistediting.moc"
