/*
 * The commands that change the list work in one order: they return early when there is nothing to
 * do or no room, open a ChangeScope, change the rows, set the new selection and then call store().
 * The selection has to come before store(), because store() builds the step label from the
 * selected row. Cut and delete meet in removeRange(), paste and duplicate in roomFor() and
 * insertSteps(), and the two moves in moveRange(). Steps cross the clipboard as ClipboardStep,
 * which is filled with the positions and the duration alone.
 */
#include "controllers/StepRangeEditing.h"

#include "controllers/ChannelPanelView.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/StepClipboard.h"
#include "seams/Clipboard.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

namespace {

// The step's breakMark is not handed over, so a copied row leaves its marker behind.
ClipboardStep clipboardStep(const Step &step)
{
    ClipboardStep copied;
    copied.positions = step.positions;
    copied.durationMs = step.durationMs;
    return copied;
}

// A pasted step comes in as a loaded one.
Step pastedStep(const ClipboardStep &step)
{
    // Fields that are not assigned here keep the defaults of Step.
    Step pasted;
    pasted.positions = step.positions;
    pasted.durationMs = step.durationMs;
    return pasted;
}

} // namespace

StepRangeEditing::StepRangeEditing(SequenceStore &store, StepListModel &list,
                                   ChannelPanelView &view, Clipboard &clipboard,
                                   WorkChanges &changes)
    : store_(store)
    , list_(list)
    , view_(view)
    , clipboard_(clipboard)
    , changes_(changes)
{
}

QString StepRangeEditing::noStepsMessage()
{
    return QCoreApplication::translate("StepRangeEditing", "The clipboard holds no steps.");
}

bool StepRangeEditing::copyRange(const StepRange &range)
{
    // An empty range leaves the clipboard's content alone, and the false result makes cut() stop
    // before it removes anything.
    if (range.empty())
        return false;
    QList<ClipboardStep> steps;
    steps.reserve(range.count());
    // The last row belongs to the range: rows 2 to 4 give three steps.
    for (int row = range.first; row <= range.last; ++row)
        steps << clipboardStep(list_.step(row));
    const ClipboardForms forms = clipboardForms(steps);
    clipboard_.setContent(forms.mimeType, forms.ownForm, forms.text);
    return true;
}

void StepRangeEditing::copy()
{
    copyRange(list_.selectedRange());
}

void StepRangeEditing::cut()
{
    const StepRange range = list_.selectedRange();
    if (!copyRange(range))
        return;
    // The scope lasts until the function returns, so it also covers the selection change and
    // store() inside removeRange().
    const ChangeScope change(changes_, QCoreApplication::translate("StepRangeEditing", "Cut"));
    removeRange(range);
}

void StepRangeEditing::deleteRows()
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    const ChangeScope change(changes_, QCoreApplication::translate("StepRangeEditing", "Delete"));
    removeRange(range);
}

void StepRangeEditing::removeRange(const StepRange &range)
{
    list_.removeSteps(range.first, range.count());
    // With 10 rows, removing 3 to 5 leaves 7 and selects row 3. Removing 7 to 9 also leaves 7, row
    // 7 is gone and row 6 is selected. Removing all rows gives -1, which store() shows as a
    // cleared step label.
    list_.setSelectedIndex(range.first < list_.rowCount() ? range.first : range.first - 1);
    store();
}

void StepRangeEditing::paste()
{
    const QByteArray ownForm = clipboard_.data(stepsMimeType());
    const QString text = clipboard_.text();
    // all_of is true for an empty text as well, so an empty clipboard and one with only white
    // space end here alike.
    if (ownForm.isEmpty() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) {
        view_.inform(programTitle(), noStepsMessage());
        return;
    }
    // Counted before anything is read or converted: a paste of a million
    // lines is refused at once, not after building a million rows.
    const int room = kSteps - list_.rowCount();
    if (pastedStepCount(ownForm, text, room) > room) {
        view_.inform(programTitle(), listFullMessage());
        return;
    }
    // The whole clipboard is converted before the list is touched, so a bad line cannot leave half
    // a paste behind.
    const PastedSteps pasted = pastedSteps(ownForm, text);
    if (!pasted.ok()) {
        view_.inform(programTitle(), notStepsMessage(pasted));
        return;
    }
    Steps steps;
    steps.reserve(pasted.steps.size());
    for (const ClipboardStep &step : pasted.steps)
        steps << pastedStep(step);
    if (!roomFor(steps))
        return;
    const ChangeScope change(changes_, QCoreApplication::translate("StepRangeEditing", "Paste"));
    insertSteps(list_.selectedIndex() + 1, steps); // the top when nothing is selected
}

void StepRangeEditing::duplicate()
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    // mid() returns a list of its own, so clearing breakMark below changes the copies and not the
    // rows they came from.
    Steps steps = list_.steps().mid(range.first, range.count());
    for (Step &step : steps)
        step.breakMark = false;
    if (!roomFor(steps))
        return;
    const ChangeScope change(changes_,
                             QCoreApplication::translate("StepRangeEditing", "Duplicate"));
    insertSteps(range.last + 1, steps);
}

bool StepRangeEditing::roomFor(const Steps &steps)
{
    // Filling the list exactly is allowed: 250 rows take 6 more steps, but not 7.
    if (list_.rowCount() + steps.size() <= kSteps)
        return true;
    view_.inform(programTitle(), listFullMessage());
    return false;
}

void StepRangeEditing::insertSteps(int at, const Steps &steps)
{
    list_.insertSteps(at, steps);
    // Three steps inserted at row 5 occupy rows 5 to 7, and row 7 becomes the current one.
    const int last = at + int(steps.size()) - 1;
    list_.setSelectedRange(at, last, last);
    store();
}

void StepRangeEditing::moveUp()
{
    moveRange(-1);
}

void StepRangeEditing::moveDown()
{
    moveRange(+1);
}

void StepRangeEditing::moveRange(int by)
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    // The row beside the range goes to its other side.
    const int passed = by < 0 ? range.first - 1 : range.last + 1;
    // Without a neighbouring row there is nothing to swap with. Returning before the ChangeScope
    // keeps such a call from being announced as a change.
    if (passed < 0 || passed >= list_.rowCount())
        return;
    const ChangeScope change(changes_,
                             by < 0 ? QCoreApplication::translate("StepRangeEditing", "Move Up")
                                    : QCoreApplication::translate("StepRangeEditing", "Move Down"));
    const int current = list_.selectedIndex();
    // One row is moved instead of the whole range. For rows 3 to 5 moving up, row 2 goes to row 5,
    // and the range slides to rows 2 to 4 by itself.
    list_.moveStep(passed, by < 0 ? range.last : range.first);
    list_.setSelectedRange(range.first + by, range.last + by, current + by);
    store();
}

void StepRangeEditing::store()
{
    // The sequence is stored first, so the offset caption and label below are read from the store
    // as it stands afterwards.
    view_.showOffsetReport(list_.storeShownSequence());
    const int current = list_.selectedIndex();
    view_.setStepLabel(current < 0 ? stepLabelCleared() : stepLabelText(current));
    view_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
}

} // namespace seq
