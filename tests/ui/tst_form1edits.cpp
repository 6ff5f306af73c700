// The bulk edits through the main window's controls and the real
// interpolation dialog: clicks, keys, Enter and focus changes.

#include "data/SequenceData.h"
#include "support/EditRows.h"
#include "support/RecordingSeams.h"
#include "support/RowList.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogInterp.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

// Returns the visible interpolation dialog or null. A closed dialog can remain a child of the
// window until its deferred deletion runs, so finding a child is not enough and visibility
// decides.
DialogInterp *openDialog(Form1 &w)
{
    for (DialogInterp *dialog : w.findChildren<DialogInterp *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Rows i = 0..n-1 at position 100 + 10 * i, `ms` each, the given row selected.
void fillList(Form1 &w, int n, int ms, int selected)
{
    for (int i = 0; i < n; ++i)
        test::appendRow(test::stepList(w), enteredRowOf(positionsFrom(100 + 10 * i), ms));
    // The copy test passes -1 here to start without a selected row.
    test::stepList(w).setSelectedIndex(selected);
}

void typeCount(DialogInterp *dialog, const QString &digits)
{
    // Selecting first makes the digits replace the number in the box; otherwise typing 3 would add
    // to the 1 that the dialog opens with.
    dialog->CWNumEditInterp->selectAll();
    QTest::keyClicks(dialog->CWNumEditInterp, digits);
}

// True only if the window and all four parts are enabled. It is not the opposite of
// editingDisabled(): a window with just some parts switched over fails both, which is why the
// tests ask for the one they expect instead of negating the other.
bool editingEnabled(Form1 &w)
{
    return w.isEnabled() && test::ui(w).FrameBuffEdit->isEnabled() &&
           test::ui(w).ListSequence->isEnabled() && test::ui(w).FrameMan->isEnabled() &&
           test::ui(w).FramePCEmu->isEnabled();
}

// Asks for all five to be off, so one part left enabled while the dialog is open makes this false.
bool editingDisabled(Form1 &w)
{
    return !w.isEnabled() && !test::ui(w).FrameBuffEdit->isEnabled() &&
           !test::ui(w).ListSequence->isEnabled() && !test::ui(w).FrameMan->isEnabled() &&
           !test::ui(w).FramePCEmu->isEnabled();
}

} // namespace

// Each test calls window() first to get a fresh form on fresh data, and cleanup() takes the form
// down afterwards. The data and the recorder are members of the class and live on from test to
// test, so window() has to reset both.
class TestForm1Edits : public QObject {
    Q_OBJECT
private:
    // Declared before the form, which is built from it, so the form is also destroyed first.
    Declaration d_;
    std::unique_ptr<Form1> w_;
    RecordingMessenger messages_;

    Form1 &window()
    {
        // Assigned in place before the new form is built. The old form is already gone by then,
        // because cleanup() ran after the previous test.
        d_ = Declaration();
        w_ = std::make_unique<Form1>(d_);
        w_->setMessenger(&messages_);
        // Drops the messages of earlier tests, since several tests expect the list to be empty or
        // to hold exactly one entry.
        messages_.clear();
        w_->show();
        // Typing and focus changes need an active window. If it does not become active the test
        // goes on with a warning, which helps to explain a focus check that fails later.
        if (!QTest::qWaitForWindowActive(w_.get()))
            qWarning("main window not active");
        return *w_;
    }

private Q_SLOTS:
    // Runs after each test, also after a failed one, and takes a dialog left open down with its
    // parent.
    void cleanup() { w_.reset(); }

    void dialogDisablesTheWindowButTakesInput()
    {
        Form1 &w = window();
        fillList(w, 3, 100, 1);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);

        QCOMPARE(dialog->windowTitle(), QStringLiteral("Interpolation"));
        // The dialog is not modal, so the main window is held back by being disabled, which
        // editingDisabled() checks below.
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QCOMPARE(dialog->parentWidget(), &w); // a transient window, not in the task bar
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog->OptionINterp[0]->text(),
                 QStringLiteral("Interpolation With Previous Step"));
        QCOMPARE(dialog->OptionINterp[1]->text(), QStringLiteral("Interpolation With Next Step"));
        QCOMPARE(dialog->LabelInterpSteps->text(), QStringLiteral("Number of Interpolation Steps"));
        QCOMPARE(dialog->CWNumEditInterp->accessibleName(),
                 QStringLiteral("Number of Interpolation Steps"));
        QCOMPARE(dialog->OKButton->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Annulla"));

        // A middle row: neither option, both enabled; the count opens at its
        // lower limit 1 and stops where the list would pass 256 rows.
        QVERIFY(!dialog->OptionINterp[0]->isChecked() && dialog->OptionINterp[0]->isEnabled());
        QVERIFY(!dialog->OptionINterp[1]->isChecked() && dialog->OptionINterp[1]->isEnabled());
        QCOMPARE(dialog->CWNumEditInterp->value(), 1);
        QCOMPARE(dialog->CWNumEditInterp->minimum(), 1);
        // Interpolating into n steps puts n rows in place of one. With 3 rows the list grows to 2
        // + n, and 2 + 254 = 256.
        QCOMPARE(dialog->CWNumEditInterp->maximum(), 254);

        QVERIFY(editingDisabled(w));
        // The dialog is a child of the disabled window and must still be enabled itself, or nobody
        // could close it by its buttons.
        QVERIFY(dialog->isEnabled());
        QVERIFY(dialog->OKButton->isEnabled());
        QVERIFY(dialog->CWNumEditInterp->isEnabled());

        // The main window's controls take no clicks meanwhile.
        QTest::mouseClick(test::ui(w).CommandInvert, Qt::LeftButton);
        QCOMPARE(test::stepList(w).selectedIndex(), 1);

        // The dialog does: choose the next step, type 3, press Enter.
        QTest::mouseClick(dialog->OptionINterp[1], Qt::LeftButton);
        QVERIFY(dialog->OptionINterp[1]->isChecked());
        typeCount(dialog, QStringLiteral("3"));
        // Return in the count box must act like a click on OK.
        QTest::keyClick(dialog->CWNumEditInterp, Qt::Key_Return);

        QVERIFY(!dialog->isVisible());
        QVERIFY(editingEnabled(w));
        // The selected row becomes three: 3 - 1 + 3 = 5.
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 5);
        QCOMPARE(test::stepList(w).selectedIndex(), 1);
        QCOMPARE(test::ui(w).LabelStep->text(), QStringLiteral("Step N° 1"));
        // From 110 to the next row's 120 in three steps gives 110, 113.33 and 116.67, rounded to
        // 110, 113 and 117 in rows 1 to 3. Row 2 is therefore the first new one.
        QCOMPARE(test::stepList(w).rowText(2), enteredRowOf(positionsFrom(113), 20));
        // The first index of EditBuffer is the row, the second the channel; the edit buffer has to
        // follow the list.
        QCOMPARE(d_.edit.EditBuffer[3][0], 117);
        QVERIFY(messages_.messages.isEmpty());
    }

    void refusalKeepsTheDialogAndPutsTheSelectionBack()
    {
        Form1 &w = window();
        fillList(w, 3, 60, 2);
        // Kept to show that neither the refusal nor the cancel changes a row.
        const QStringList rows = test::stepList(w).rows();
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);
        // The last row has no next step, so the previous one is chosen already and the other
        // option is off.
        QVERIFY(dialog->OptionINterp[0]->isChecked());
        QVERIFY(!dialog->OptionINterp[1]->isEnabled());

        // 60 ms over 4 steps would leave 15 ms each, which is refused.
        typeCount(dialog, QStringLiteral("4"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        QCOMPARE(messages_.messages,
                 (QList<RecordingMessenger::Message>{
                     {"Note", "Number of Steps too high for selected Step Time!"}}));
        // It must be the same dialog, still open, and not a second one opened after the message.
        QCOMPARE(openDialog(w), dialog);
        QCOMPARE(test::stepList(w).selectedIndex(), 2);
        QCOMPARE(test::stepList(w).rows(), rows);
        QVERIFY(editingDisabled(w));

        // Only leaving the dialog gives the window back; the refusal alone kept it disabled.
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        QVERIFY(!openDialog(w));
        QVERIFY(editingEnabled(w));
        QCOMPARE(test::stepList(w).rows(), rows);
    }

    void everyOpeningStartsFromThePresets()
    {
        Form1 &w = window();
        // The first row has no previous step, so this opening presets the next one. The second
        // opening below uses the last row and expects the opposite.
        fillList(w, 4, 400, 0);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);
        QVERIFY(dialog->OptionINterp[1]->isChecked());
        QVERIFY(!dialog->OptionINterp[0]->isEnabled());
        typeCount(dialog, QStringLiteral("5"));
        // Closing must act as a cancel: the 5 typed above is thrown away and the list keeps its 4
        // rows.
        dialog->close(); // the close box
        QVERIFY(editingEnabled(w));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 4);
        // The closed dialog is deleted through a DeferredDelete event, which this call delivers at
        // once. From here on the pointer in `dialog` is stale until it is set again below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.findChildren<DialogInterp *>().isEmpty());

        test::stepList(w).setSelectedIndex(3);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        dialog = openDialog(w);
        QVERIFY(dialog);
        QVERIFY(dialog->OptionINterp[0]->isChecked());
        QVERIFY(!dialog->OptionINterp[1]->isChecked());
        QVERIFY(dialog->OptionINterp[0]->isEnabled());
        QVERIFY(!dialog->OptionINterp[1]->isEnabled());
        // The count is back at 1 and not at the 5 typed in the earlier dialog.
        QCOMPARE(dialog->CWNumEditInterp->value(), 1);

        // OK with one step closes and changes nothing.
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        QVERIFY(!openDialog(w));
        QVERIFY(editingEnabled(w));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 4);
        QCOMPARE(test::stepList(w).selectedIndex(), 3);
    }

    // The curve: two options under the count, "Straight" chosen at every
    // opening, reached with Tab and changed with the arrow keys.
    void curveChoiceByKeys()
    {
        Form1 &w = window();
        fillList(w, 3, 100, 0);
        // Rows 1 and 2 must come through unchanged; they are compared at the end of the new list.
        const QStringList rows = test::stepList(w).rows();
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);
        // Activation of a new window arrives as an event; the transient dialog
        // counts as active with its parent before it, so ask the dialog itself.
        QTRY_VERIFY(dialog->isActiveWindow());
        // A copy of the pointers only. The buttons belong to the dialog, so they are not used
        // after OK has closed it.
        const std::array<QRadioButton *, 2> curve = dialog->OptionCurve;
        QCOMPARE(curve[0]->text(), QStringLiteral("Straight"));
        QCOMPARE(curve[1]->text(), QStringLiteral("Ease in and out"));
        QCOMPARE(curve[0]->accessibleName(), QStringLiteral("Straight movement"));
        QCOMPARE(curve[1]->accessibleName(), QStringLiteral("Ease in and out movement"));
        for (QRadioButton *option : curve) {
            QVERIFY(!option->toolTip().isEmpty());
            QCOMPARE(option->accessibleDescription(), option->toolTip());
            QVERIFY(option->isEnabled());
        }
        QVERIFY(curve[0]->isChecked() && !curve[1]->isChecked());
        // The curve is a choice of its own beside the pair's options.
        QVERIFY(dialog->OptionINterp[1]->isChecked());

        // Type 4, Tab to the curve, Right to "Ease in and out", Enter.
        dialog->CWNumEditInterp->setFocus();
        typeCount(dialog, QStringLiteral("4"));
        QTest::keyClick(dialog->CWNumEditInterp, Qt::Key_Tab);
        // Tab enters the group at its checked button. The arrow key then moves focus and check
        // mark together, and the next Tab leaves the group for OK.
        QCOMPARE(QApplication::focusWidget(), curve[0]);
        QTest::keyClick(curve[0], Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), curve[1]);
        QVERIFY(curve[1]->isChecked() && !curve[0]->isChecked());
        QVERIFY(dialog->OptionINterp[1]->isChecked());
        QTest::keyClick(curve[1], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->OKButton);
        QTest::keyClick(dialog->OKButton, Qt::Key_Return);

        // Rows 100 and 110: offsets -28 and -18, 100 ms in four steps. Eased,
        // f = 0, 0.1464, 0.5, 0.8536 of 10 gives -28, -26.54, -23, -19.46,
        // positions 100, 101, 105, 109; straight would give 100, 102, 105, 108.
        QVERIFY(!openDialog(w));
        QVERIFY(editingEnabled(w));
        // The times of the new rows still add up to the 100 ms of the row they replace: 20 + 40 +
        // 20 + 20. The old rows 1 and 2 follow as rows 4 and 5.
        QCOMPARE(
            test::stepList(w).rows(),
            (QStringList{enteredRowOf(positionsFrom(100), 20), enteredRowOf(positionsFrom(101), 40),
                         enteredRowOf(positionsFrom(105), 20), enteredRowOf(positionsFrom(109), 20),
                         rows[1], rows[2]}));
        // Looks at another channel than 0 and at a time, so that the edit buffer is checked beyond
        // its first column.
        QCOMPARE(d_.edit.EditBuffer[1][5], 101);
        QCOMPARE(d_.edit.EditBuffer[3][kTimeRow], 20);
        QVERIFY(messages_.messages.isEmpty());

        // The next opening starts straight again.
        test::stepList(w).setSelectedIndex(3);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        dialog = openDialog(w);
        QVERIFY(dialog);
        QVERIFY(dialog->OptionCurve[0]->isChecked() && !dialog->OptionCurve[1]->isChecked());
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    }

    void interpolateWithOneRowOpensNothing()
    {
        Form1 &w = window();
        fillList(w, 1, 100, 0);
        // Cleared first, so that the true value below can only come from the click.
        d_.store.SequencesChanged = false;
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        QVERIFY(!openDialog(w));
        QVERIFY(editingEnabled(w));
        // The click marks the sequences as changed even though no dialog opens and no row is
        // altered.
        QVERIFY(d_.store.SequencesChanged);
    }

    void amountBoxByKeys()
    {
        Form1 &w = window();
        test::ui(w).TextAddAngle->setFocus();
        test::ui(w).TextAddAngle->clear();
        // The letter is refused while typing, but 200 is let through: the limit applies only on
        // Enter or when the box is left.
        QTest::keyClicks(test::ui(w).TextAddAngle, QStringLiteral("2x00"));
        QCOMPARE(test::ui(w).TextAddAngle->text(), QStringLiteral("200"));
        QTest::keyClick(test::ui(w).TextAddAngle, Qt::Key_Return);
        QCOMPARE(test::ui(w).TextAddAngle->text(), QStringLiteral("127"));
        // One unit is half a degree: 127 gives 63.5 and -99 gives -49.5.
        QCOMPARE(test::ui(w).TextAddAngleDegree->text(), QStringLiteral("63.5 °"));

        test::ui(w).TextAddAngle->clear();
        QTest::keyClicks(test::ui(w).TextAddAngle, QStringLiteral("-999"));
        // The box takes three characters including the sign, so the last 9 is dropped.
        QCOMPARE(test::ui(w).TextAddAngle->text(), QStringLiteral("-99"));
        // Key_Enter is the key on the number pad; Key_Return above is the main one. Both must
        // validate.
        QTest::keyClick(test::ui(w).TextAddAngle, Qt::Key_Enter);
        QCOMPARE(test::ui(w).TextAddAngle->text(), QStringLiteral("-99"));
        QCOMPARE(test::ui(w).TextAddAngleDegree->text(), QStringLiteral("-49.5 °"));

        // A lone minus validates to 0 when the box loses the focus.
        test::ui(w).TextAddAngle->clear();
        QTest::keyClicks(test::ui(w).TextAddAngle, QStringLiteral("-"));
        // Moving the focus to another box is what triggers the validation here.
        test::ui(w).TextChannelToUpdate->setFocus();
        QCOMPARE(test::ui(w).TextAddAngle->text(), QStringLiteral("0"));
        QCOMPARE(test::ui(w).TextAddAngleDegree->text(), QStringLiteral("0 °"));
    }

    void channelBoxValidatesWhenLeft()
    {
        Form1 &w = window();
        d_.config.ChannelCount = 6;
        // Makes the window take over the changed channel count before the box is used.
        w.ConfigRefresh();
        test::ui(w).TextChannelToUpdate->setFocus();
        QVERIFY(test::ui(w).TextChannelToUpdate->hasFocus());
        test::ui(w).TextChannelToUpdate->clear();
        QTest::keyClicks(test::ui(w).TextChannelToUpdate, QStringLiteral("9"));
        // Still 9 while the box has the focus. Channels count from 0, so with six of them the
        // highest is 5, and that value is put in on leaving.
        QCOMPARE(test::ui(w).TextChannelToUpdate->text(), QStringLiteral("9"));
        test::ui(w).TextAddAngle->setFocus();
        QCOMPARE(test::ui(w).TextChannelToUpdate->text(), QStringLiteral("5"));
    }

    // An interpolation not yet stored survives "Update", offset by the amount.
    void updateAfterAnInterpolationKeepsTheNewRows()
    {
        Form1 &w = window();
        storeSequence(d_, 0, {{positionsFrom(100), 200}, {positionsFrom(140), 100}});
        // The steps were written straight into the store, so the list has to be read from it
        // again.
        test::stepList(w).reloadShownSequence();
        test::stepList(w).setSelectedIndex(0);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);
        // Two steps from 100 to 140 put one new row at 120, which so far exists in the list and
        // not in the store.
        typeCount(dialog, QStringLiteral("2"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 3);

        test::ui(w).TextChannelToUpdate->setText(QStringLiteral("4"));
        test::ui(w).TextAddAngle->setFocus();
        test::ui(w).TextAddAngle->clear();
        QTest::keyClicks(test::ui(w).TextAddAngle, QStringLiteral("10"));
        // The click takes the focus from the amount box, which validates the 10 and shows it as 5
        // degrees.
        QTest::mouseClick(test::ui(w).CommandUpdateAdd, Qt::LeftButton);

        QCOMPARE(test::ui(w).TextAddAngleDegree->text(),
                 QStringLiteral("5 °")); // validated on leaving
        // QCOMPARE needs the same type on both sides, hence the cast. The count of 3 shows that
        // the new row was stored too.
        QCOMPARE(d_.store.StepCount[0], std::int16_t(3));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 3);
        // Channel 4 of the rows 100, 120 and 140, each raised by 10.
        const QList<int> expected = {110, 130, 150};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(d_.store.Sequences[0].position(4, i)), expected[i]);
            // The neighbouring channel 3 keeps its old values, since only the channel in the box
            // is offset.
            QCOMPARE(int(d_.store.Sequences[0].position(3, i)), expected[i] - 10);
            QCOMPARE(parseRow(test::stepList(w).rowText(i)).positions[4], expected[i]);
        }
        QCOMPARE(test::ui(w).LabelStep->text(), QStringLiteral("Step N° ..."));
        // A step takes 14 bytes: 3 x 14 = 42. The copy test below has 2 x 14 = 28.
        QCOMPARE(test::ui(w).LabelByte->text(), QStringLiteral("42 bytes"));
        QVERIFY(messages_.messages.isEmpty());
    }

    void invertButton()
    {
        Form1 &w = window();
        fillList(w, 4, 20, 0);
        // Gives the rows different times, 20, 40, 60 and 80 ms, so that a row whose time did not
        // move along with its positions would show.
        for (int i = 0; i < 4; ++i)
            test::setRowText(test::stepList(w), i,
                             enteredRowOf(positionsFrom(100 + 10 * i), 20 * (i + 1)));
        const QStringList rows = test::stepList(w).rows();
        QTest::mouseClick(test::ui(w).CommandInvert, Qt::LeftButton);
        QCOMPARE(test::stepList(w).rows(), (QStringList{rows[3], rows[2], rows[1], rows[0]}));
        // The selection follows its row: row 0 of 4 ends up as row 3.
        QCOMPARE(test::stepList(w).selectedIndex(), 3);
        // Old row 3 with 20 x (3 + 1) = 80 ms now comes first in the edit buffer as well.
        QCOMPARE(d_.edit.EditBuffer[0][kTimeRow], 80);
        QCOMPARE(d_.edit.EditBuffer[3][kTimeRow], 20);
    }

    void copyTargetByKeysAndClick()
    {
        Form1 &w = window();
        fillList(w, 2, 100, -1);
        test::ui(w).TextCopySequence->setFocus();
        test::ui(w).TextCopySequence->clear();
        QTest::keyClicks(test::ui(w).TextCopySequence, QStringLiteral("2a0"));
        QCOMPARE(test::ui(w).TextCopySequence->text(), QStringLiteral("20"));
        QTest::keyClick(test::ui(w).TextCopySequence, Qt::Key_Return);
        // Sequences are numbered from 0 to 15, so Enter brings 20 down to the highest one.
        QCOMPARE(test::ui(w).TextCopySequence->text(), QStringLiteral("15"));

        // Typed and clicked without Enter: copies into 15, the box keeps "20".
        test::ui(w).TextCopySequence->clear();
        QTest::keyClicks(test::ui(w).TextCopySequence, QStringLiteral("20"));
        QTest::mouseClick(test::ui(w).CommandCopy, Qt::LeftButton);
        QCOMPARE(test::ui(w).TextCopySequence->text(), QStringLiteral("20"));
        QCOMPARE(int(d_.store.CurrentSequence), 15);
        // The two rows were only in the list until now; the copy also stores them in sequence 0,
        // which was being edited.
        QCOMPARE(d_.store.StepCount[0], std::int16_t(2));
        QCOMPARE(test::ui(w).LabelSeq->text(), QStringLiteral("Sequence N° 15"));
        QCOMPARE(test::ui(w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(test::ui(w).CommandOffset->text(), QStringLiteral("OffSet Seq. 15"));
        QCOMPARE(test::ui(w).LabelOffset->text(), QStringLiteral("0 bytes"));
        QCOMPARE(test::ui(w).LabelByte->text(), QStringLiteral("28 bytes"));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 2);
    }

    // "+" after the copy stores the list into 7, the sequence it now
    // belongs to, and leaves 3 as it was.
    void copyThreeIntoSevenThenNextSequence()
    {
        Form1 &w = window();
        storeSequence(d_, 3, {{positionsFrom(90, 3), 140}, {positionsFrom(160, -2), 320}});
        storeSequence(d_, 7, {{positionsFrom(20), 60}});
        // A copy by value, taken before the clicks below can store anything into sequence 3.
        const SequenceRecord three = d_.store.Sequences[3];
        // The window opens on sequence 0, so three clicks on "+" lead to 3.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(test::ui(w).CommandMoreSeq, Qt::LeftButton);
        QCOMPARE(int(d_.store.CurrentSequence), 3);
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 2);
        // The target box follows the sequence shown, so it has to be cleared before 7 is typed.
        QCOMPARE(test::ui(w).TextCopySequence->text(), QStringLiteral("3"));

        test::ui(w).TextCopySequence->clear();
        QTest::keyClicks(test::ui(w).TextCopySequence, QStringLiteral("7"));
        QTest::mouseClick(test::ui(w).CommandCopy, Qt::LeftButton);
        QCOMPARE(int(d_.store.CurrentSequence), 7);
        QCOMPARE(test::ui(w).LabelSeq->text(), QStringLiteral("Sequence N° 7"));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 2);
        // Moving on is what stores the list. It must go into 7, and the window then shows 8.
        QTest::mouseClick(test::ui(w).CommandMoreSeq, Qt::LeftButton);

        QCOMPARE(int(d_.store.CurrentSequence), 8);
        // Sequence 7 held one step before; two steps show that it was replaced by the copy.
        QCOMPARE(d_.store.StepCount[7], std::int16_t(2));
        QCOMPARE(d_.store.StepCount[3], std::int16_t(2));
        // Compares each channel and time of both sequences with the copy taken at the start: 7
        // must equal it, and 3 must not have changed.
        for (int s = 0; s < 2; ++s) {
            for (int c = 0; c < kChannels; ++c) {
                QCOMPARE(d_.store.Sequences[7].position(c, s), three.position(c, s));
                QCOMPARE(d_.store.Sequences[3].position(c, s), three.position(c, s));
            }
            QCOMPARE(d_.store.Sequences[7].StepTime[s], three.StepTime[s]);
            QCOMPARE(d_.store.Sequences[3].StepTime[s], three.StepTime[s]);
        }
    }

    void rendersTheDialogToPng()
    {
        Form1 &w = window();
        fillList(w, 2, 100, 0);
        QTest::mouseClick(test::ui(w).CommandInterpolate, Qt::LeftButton);
        DialogInterp *dialog = openDialog(w);
        QVERIFY(dialog);
        // The dialog must be on the screen before its size is compared and its picture taken.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->size(), dialog->sizeHint());
        // The picture goes into the build directory and is overwritten by each run.
        const QString path =
            QStringLiteral(SERVO_TEST_BUILD_DIR) + QStringLiteral("/dialoginterp.png");
        // Checks only that the picture could be written; its content is not compared with
        // anything.
        QVERIFY(dialog->grab().save(path));
    }
};

QTEST_MAIN(TestForm1Edits)
#include "tst_form1edits.moc"
