// Undo and redo through the main window's "Edit" menu: every command that
// changes the work is one step, and undo and redo put back exactly what the
// window held before and after it.

#include "data/SequenceData.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/DialogInterp.h"
#include "ui/Form1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace seq;
using namespace seq::test;

namespace {

// All a user can see of the work, and the store behind it.
struct Seen {
    // The fields are compared member by member. A change has to show in at least one of them for a
    // test to notice it, and undo has to put back all of them.
    QStringList rows;
    int selected = -1;
    int current = 0;
    // Holds the raw records of the sequences with their step counts, so a difference in a sequence
    // that is not on show is found too.
    QByteArray store;
    QStringList texts; // captions, labels, names
    QList<int> axes;
    QList<int> buffer;

    // The defaulted comparison takes in new members by itself, but a new member proves nothing
    // until seen() fills it.
    bool operator==(const Seen &) const = default;
};

// Builds the snapshot in a fixed order, so two snapshots can be compared entry by entry. It reads
// both the stored values and the widgets showing them: an undo that repairs the store but leaves a
// label or slider behind still counts as different.
Seen seen(Form1 &w)
{
    const Declaration &d = Form1Access::declaration(w);
    Seen s;
    s.rows = stepList(w).rows();
    s.selected = stepList(w).selectedIndex();
    s.current = d.store.CurrentSequence;
    for (int i = 0; i < kSequences; ++i) {
        // The whole record is copied, not just the steps that StepCount covers. Undo must
        // therefore also put back the bytes behind the last step in use.
        s.store.append(reinterpret_cast<const char *>(&d.store.Sequences[i]),
                       sizeof(SequenceRecord));
        s.store.append(QByteArray::number(d.store.StepCount[i]));
        s.texts << d.config.SequenceName[i];
    }
    for (int c = 0; c < kChannels; ++c) {
        s.texts << d.config.ChannelLabel[c] << ui(w).LabelChannels[c]->text();
        // Takes the slider's limits together with the configured ones, so a restored constraint
        // that did not reach the slider makes the snapshots differ.
        s.axes << ui(w).CWSlide1[c]->axisMinimum() << ui(w).CWSlide1[c]->axisMaximum()
               << d.config.ConstraintMin[c] << d.config.ConstraintMax[c];
        // isVisibleTo() asks whether the slider would show if the window did, so the answer does
        // not depend on the window being on the screen.
        s.texts << QString::number(ui(w).CWSlide1[c]->isVisibleTo(&w));
    }
    s.axes << d.config.ChannelCount;
    for (const QLabel *label : {ui(w).LabelSeq, ui(w).LabelSequenceName, ui(w).LabelStep,
                                ui(w).LabelByte, ui(w).CommandOffset, ui(w).LabelOffset})
        s.texts << label->text();
    // Depends on s.rows having been filled above. With 6 rows, entries 0 to 5 of the edit buffer
    // are compared, and whatever lies behind them is left out. The inner loop includes kBreakRow
    // itself, so a lost break mark is a difference.
    for (int k = 0; k < int(s.rows.size()); ++k) {
        for (int r = 0; r <= kBreakRow; ++r)
            s.buffer << d.edit.EditBuffer[k][r];
    }
    return s;
}

// Opens the dialog through its menu action and hands it back for the test to fill in. This works
// because the trigger returns while the dialog is still open; the caller has to close it.
DialogConfig *configDialog(Form1 &w)
{
    ui(w).Configuration->trigger();
    return Form1Access::dialogConfig(w);
}

} // namespace

// The main test is driven by a table: a row names a preparation, a change and the text expected
// after "Undo ". The remaining tests cover what must not be recorded, undo across sequences, the
// keys, and the time the dialog is open.
class TestForm1Undo : public QObject {
    Q_OBJECT
private:
    // One object serves all the tests. cleanup() drops its window so that no history reaches the
    // next test or table row, and a reference from window() is invalid from then on.
    EditingWindow work_;
    Form1 &window() { return work_.open(); }

private Q_SLOTS:
    // The timeline window keeps its place in the settings: the tests' own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { work_.messages.clear(); }
    void cleanup() { work_.w.reset(); }

    // The rows are built before a window is open, so they hold functions that receive the window
    // later rather than pointers to its widgets.
    void everyChangeIsOneStep_data()
    {
        QTest::addColumn<Action>("prepare"); // not undone by the test
        QTest::addColumn<Action>("change");
        QTest::addColumn<QString>("what");

        // An action that does nothing, not an empty one, since the test calls the preparation
        // without checking it.
        const Action none = [](Form1 &, FakeFileDialog &, const QString &) {};
        // Takes a pointer to a member of Form1Controls, which is resolved against the window only
        // when the row runs.
        const auto click = [](QPushButton *Form1Controls::*button) {
            return Action([button](Form1 &w, FakeFileDialog &, const QString &) {
                QTest::mouseClick(ui(w).*button, Qt::LeftButton);
            });
        };
        QTest::newRow("add") << none << click(&Form1Controls::CommandAdd) << "Add";
        QTest::newRow("remove") << none << click(&Form1Controls::CommandRem) << "Remove";
        QTest::newRow("replace") << none << click(&Form1Controls::CommandReplace) << "Replace";
        QTest::newRow("clear") << none << click(&Form1Controls::CommandClear) << "Clear Sequence";
        QTest::newRow("clear all") << none << click(&Form1Controls::CommandClearAll) << "Clear All";
        QTest::newRow("invert") << none << click(&Form1Controls::CommandInvert) << "Invert";
        // A break mark is not a step of its own, but goes back with the next one.
        QTest::newRow("break, then remove")
            << click(&Form1Controls::CommandBrk) << click(&Form1Controls::CommandRem) << "Remove";
        QTest::newRow("copy in") << none << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            typeInto(ui(w).TextCopySequence, "9");
            QTest::mouseClick(ui(w).CommandCopy, Qt::LeftButton);
        }) << "Copy in";
        QTest::newRow("angle") << none << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            typeInto(ui(w).TextChannelToUpdate, "2");
            typeInto(ui(w).TextAddAngle, "40");
            QTest::mouseClick(ui(w).CommandUpdateAdd, Qt::LeftButton);
        }) << "Add Angle";
        // The row is selected in the preparation, so the selection belongs to the state before the
        // change and undo has to bring it back.
        QTest::newRow("interpolate") << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            stepList(w).setSelectedIndex(3);
        }) << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            QTest::mouseClick(ui(w).CommandInterpolate, Qt::LeftButton);
            DialogInterp *dialog = w.findChild<DialogInterp *>();
            QVERIFY(dialog && dialog->isVisible());
            dialog->OptionINterp[0]->click(); // with the step before
            dialog->CWNumEditInterp->setValue(2);
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        }) << "Interpolate";
        // The drag goes from row 1 to row 4. Mouse events are sent to the viewport because
        // visualRect() gives its coordinates. The check box is not part of Seen, so leaving it
        // checked does not disturb the comparison.
        QTest::newRow("move") << none << Action([](Form1 &w, FakeFileDialog &, const QString &) {
            ui(w).CheckShift->setChecked(true);
            QListView *list = ui(w).ListSequence;
            const auto at = [list](int row) {
                return list->visualRect(list->model()->index(row, 0)).center();
            };
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at(1));
            QTest::mouseMove(list->viewport(), at(4));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(4));
        }) << "Move Step";
        // The step list's edits, by their keys with the list focused; row 1
        // is selected, Shift+Down takes row 2 in too.
        const auto keys = [](QList<QPair<int, Qt::KeyboardModifiers>> presses) {
            return Action([presses](Form1 &w, FakeFileDialog &, const QString &) {
                ui(w).ListSequence->setFocus();
                for (const auto &[key, modifiers] : presses)
                    QTest::keyClick(ui(w).ListSequence, Qt::Key(key), modifiers);
            });
        };
        // Copies rows 1 and 2. The plain Down afterwards gives up the range, so the paste starts
        // from a single selected row.
        const Action copyRows = keys({{Qt::Key_Down, Qt::ShiftModifier},
                                      {Qt::Key_C, Qt::ControlModifier},
                                      {Qt::Key_Down, {}}});
        QTest::newRow("paste") << copyRows << keys({{Qt::Key_V, Qt::ControlModifier}}) << "Paste";
        QTest::newRow("paste into another sequence")
            << Action([copyRows](Form1 &w, FakeFileDialog &f, const QString &folder) {
                   // The copy is made in sequence 0 and three clicks lead to sequence 3, so the
                   // copied steps must outlast the change of sequence.
                   copyRows(w, f, folder);
                   for (int i = 0; i < 3; ++i)
                       QTest::mouseClick(ui(w).CommandMoreSeq, Qt::LeftButton);
               })
            << Action(
                   [](Form1 &w, FakeFileDialog &, const QString &) { ui(w).EditPaste->trigger(); })
            << "Paste";
        const Action range = keys({{Qt::Key_Down, Qt::ShiftModifier}}); // rows 1 and 2
        QTest::newRow("delete") << range << keys({{Qt::Key_Delete, {}}}) << "Delete";
        QTest::newRow("cut") << range << keys({{Qt::Key_X, Qt::ControlModifier}}) << "Cut";
        QTest::newRow("duplicate")
            << range << keys({{Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier}}) << "Duplicate";
        QTest::newRow("move up") << range << keys({{Qt::Key_Up, Qt::AltModifier}}) << "Move Up";
        // The break is set before the range is selected, so it is part of the state that undo must
        // restore.
        QTest::newRow("move down, a break on the way")
            << Action([range](Form1 &w, FakeFileDialog &f, const QString &folder) {
                   ui(w).CommandBrk->click();
                   range(w, f, folder);
               })
            << keys({{Qt::Key_Down, Qt::AltModifier}}) << "Move Down";
        // The file holds the work as it is after the preparation's Clear All
        // was undone; loading it over sequence 3 shown changes the work back.
        QTest::newRow("load buffer") << Action([](Form1 &w, FakeFileDialog &files,
                                                  const QString &folder) {
            // The file is saved before the Add. The work then differs from the file, which gives
            // the load something to change.
            files.nextPath = folder + "/work.dat";
            ui(w).SaveBuffer->trigger();
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(ui(w).CommandMoreSeq, Qt::LeftButton);
            QTest::mouseClick(ui(w).CommandAdd, Qt::LeftButton);
        }) << Action([](Form1 &w, FakeFileDialog &files, const QString &folder) {
            files.nextPath = folder + "/work.dat";
            ui(w).LoadBuffer->trigger();
        }) << "Load Buffer";
        QTest::newRow("load configuration") << Action([](Form1 &w, FakeFileDialog &files,
                                                         const QString &folder) {
            // OK takes the history from 0 to 1, and the undo after saving takes it back to 0. The
            // file then holds a configuration that the window does not, and loading it is the one
            // new step.
            DialogConfig *dialog = configDialog(w);
            typeInto(dialog->TextChannels[0], "Grip");
            typeInto(dialog->TextChannelNum, "5");
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
            files.nextPath = folder + "/grip.cfg";
            ui(w).SaveConfig->trigger();
            ui(w).EditUndo->trigger();
        }) << Action([](Form1 &w, FakeFileDialog &files, const QString &folder) {
            files.nextPath = folder + "/grip.cfg";
            ui(w).LoadConfig->trigger();
        }) << "Load Configuration";
        const auto configure = [](QPushButton *DialogConfig::*button) {
            return Action([button](Form1 &w, FakeFileDialog &, const QString &) {
                DialogConfig *dialog = configDialog(w);
                QVERIFY(dialog);
                typeInto(dialog->TextChannels[1], "Elbow");
                typeInto(dialog->TextSeqName[0], "Wave");
                typeInto(dialog->TextChannelNum, "4");
                // A narrower range for channel 2, in position units.
                typeInto(dialog->TextConstrains_Up[2], "20");
                typeInto(dialog->TextConstrains_Down[2], "-30");
                QTest::mouseClick(dialog->*button, Qt::LeftButton);
                // A dialog still open after the button, as Update may leave it, is cancelled here.
                // That must not add a second step, since the test expects exactly one.
                if (dialog->isVisible())
                    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
            });
        };
        QTest::newRow("configuration OK")
            << none << configure(&DialogConfig::OKButton) << "Configuration";
        // The timeline's drags, each one step however many moves it took.
        QTest::newRow("timeline duration")
            << none << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   TimelineController &timeline = Form1Access::timeline(w);
                   QVERIFY(timeline.beginDurationDrag(2));
                   for (double ms : {150.0, 400.0, 733.0})
                       timeline.dragDurationTo(ms);
                   // The test reads the history only after the drag has ended, when the three
                   // moves must stand as one entry.
                   timeline.endDrag();
               })
            << "Change Duration";
        QTest::newRow("timeline point")
            << none << Action([](Form1 &w, FakeFileDialog &, const QString &) {
                   TimelineController &timeline = Form1Access::timeline(w);
                   QVERIFY(timeline.beginPointDrag(4, 3));
                   for (double position : {10.0, 200.0, 170.4})
                       timeline.dragPointTo(position);
                   timeline.endDrag();
               })
            << "Move Point";
        QTest::newRow("configuration Update")
            << none << configure(&DialogConfig::CommandUpdate) << "Configuration";
    }
    // Takes a snapshot on either side of the change, then checks that undo gives the first and
    // redo the second.
    void everyChangeIsOneStep()
    {
        QFETCH(Action, prepare);
        QFETCH(Action, change);
        QFETCH(QString, what);
        Form1 &w = window();
        QVERIFY(!ui(w).EditUndo->isEnabled());
        prepare(w, work_.files, work_.folder.path());
        // Read after the preparation, which may record steps of its own. For "load buffer" its Add
        // makes the depth 1, so 2 is expected after the load.
        const int depth = Form1Access::history(w).stack().index();
        const Seen before = seen(w);

        change(w, work_.files, work_.folder.path());
        const Seen after = seen(w);
        // Without this check, a change that did nothing would pass the comparisons below.
        QVERIFY(after != before);
        QCOMPARE(Form1Access::history(w).stack().index(), depth + 1);
        QCOMPARE(ui(w).EditUndo->text(), "Undo " + what);
        QVERIFY(ui(w).EditUndo->isEnabled());
        QVERIFY(ui(w).EditUndo->toolTip().contains("Ctrl+Z"));

        ui(w).EditUndo->trigger();
        QVERIFY(seen(w) == before);
        QCOMPARE(ui(w).EditRedo->text(), "Redo " + what);
        QVERIFY(ui(w).EditRedo->isEnabled());

        ui(w).EditRedo->trigger();
        QVERIFY(seen(w) == after);
        QCOMPARE(ui(w).EditUndo->text(), "Undo " + what);
        QVERIFY(!ui(w).EditRedo->isEnabled());
    }

    // What is only posed or looked at is no step: nothing to undo after it.
    void posingAndBrowsingAreNoSteps()
    {
        Form1 &w = window();
        ui(w).CWSlide1[3]->setValue(200);
        typeInto(ui(w).channelBoxes[4], "30");
        QTest::keyClick(ui(w).channelBoxes[4], Qt::Key_Return);
        QTest::mouseClick(ui(w).CommandUpdate, Qt::LeftButton);
        QTest::mouseClick(ui(w).CommandBrk, Qt::LeftButton);
        QTest::mouseClick(ui(w).CommandMoreSeq, Qt::LeftButton);
        QTest::mouseClick(ui(w).CommandLessSeq, Qt::LeftButton);
        // A move onto the same row changes nothing.
        ui(w).CheckShift->setChecked(true);
        QListView *list = ui(w).ListSequence;
        const QPoint row = list->visualRect(list->model()->index(2, 0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(!ui(w).EditUndo->isEnabled());
        // Stronger than the disabled menu item: no step was recorded at all.
        QCOMPARE(Form1Access::history(w).stack().count(), 0);
    }

    // Undo goes back to the sequence that the change was made in, through
    // changes made in others.
    void undoFollowsTheChangedSequence()
    {
        Form1 &w = window();
        QTest::mouseClick(ui(w).CommandAdd, Qt::LeftButton); // sequence 0: 7 rows
        const Seen afterFirst = seen(w);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(ui(w).CommandMoreSeq, Qt::LeftButton);
        stepList(w).setSelectedIndex(0);
        QTest::mouseClick(ui(w).CommandRem, Qt::LeftButton); // sequence 3: 1 row
        QCOMPARE(stepList(w).rowCount(), 1);

        ui(w).EditUndo->trigger();
        QCOMPARE(int(Form1Access::declaration(w).store.CurrentSequence), 3);
        QCOMPARE(stepList(w).rowCount(), 2);
        QCOMPARE(ui(w).LabelSeq->text(), QStringLiteral("Sequence N° 3"));
        // Sequence 3 is still on show here, so this undo has to switch to sequence 0 before its 7
        // rows become 6 again.
        ui(w).EditUndo->trigger();
        QCOMPARE(int(Form1Access::declaration(w).store.CurrentSequence), 0);
        QCOMPARE(stepList(w).rowCount(), 6);
        QCOMPARE(ui(w).LabelSeq->text(), QStringLiteral("Sequence N° 0"));
        QVERIFY(!ui(w).EditUndo->isEnabled());
        ui(w).EditRedo->trigger();
        // The snapshot matches because the removal in sequence 3 is still undone; only the Add has
        // been redone.
        QVERIFY(seen(w) == afterFirst);

        // A new change drops what could be redone.
        QTest::mouseClick(ui(w).CommandClear, Qt::LeftButton);
        QVERIFY(!ui(w).EditRedo->isEnabled());
        QCOMPARE(ui(w).EditUndo->text(), QStringLiteral("Undo Clear Sequence"));
    }

    // The window starts with 6 rows and Add makes 7, so 6 stands for an undo and 7 for a redo.
    void keys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("Ctrl+Z") << QKeySequence("Ctrl+Z") << 6;
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence("Ctrl+Shift+Z") << 7;
        QTest::newRow("Ctrl+Y") << QKeySequence("Ctrl+Y") << 7;
    }
    void keys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, rowsAfter);
        Form1 &w = window();
        QTest::mouseClick(ui(w).CommandAdd, Qt::LeftButton);
        // A redo key needs something to redo, so the Add is undone first and the key must bring
        // the rows from 6 back to 7.
        if (rowsAfter == 7)
            ui(w).EditUndo->trigger();
        QTest::keySequence(&w, key);
        QCOMPARE(stepList(w).rowCount(), rowsAfter);
    }

    // While the configuration dialog holds the window, its "Edit" menu and
    // keys do nothing.
    void dialogDisablesUndo()
    {
        Form1 &w = window();
        QTest::mouseClick(ui(w).CommandAdd, Qt::LeftButton);
        DialogConfig *dialog = configDialog(w);
        QVERIFY(dialog && dialog->isVisible());
        // Any one of the three being disabled is enough; the test does not fix which.
        QVERIFY(!ui(w).MenuEdit->isEnabled() || !w.menuBar()->isEnabled() || !w.isEnabled());
        QTest::keySequence(&w, QKeySequence("Ctrl+Z"));
        QCOMPARE(stepList(w).rowCount(), 7);
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        // The same key works once the dialog is gone. Going from 7 rows to 6 also shows that
        // Cancel recorded no step, as the key would have undone that one instead.
        QTest::keySequence(&w, QKeySequence("Ctrl+Z"));
        QCOMPARE(stepList(w).rowCount(), 6);
    }
};

QTEST_MAIN(TestForm1Undo)
#include "tst_form1undo.moc"
