#pragma once

// The step list's clipboard and its keyboard edits: "Cut", "Copy", "Paste",
// "Delete", "Duplicate", "Move Up" and "Move Down". They act on the selected
// range of rows (StepListModel::selectedRange), where every other command acts on
// the current row alone.
//
// - Copy puts the range on the clipboard in both forms (StepClipboard.h) and
//   changes nothing. Cut copies, then deletes.
// - Paste inserts the clipboard's steps after the current row, or at the top
//   when no row is selected, and selects them (the last one is current). It
//   takes the program's own form when the clipboard holds one, the text
//   otherwise; text that is not steps is refused naming the first line that
//   is not one, and a paste that would pass 256 rows with "Impossible add
//   other lines, max # of lines is 256!". A refused paste changes nothing.
// - Delete removes the range; the row after it becomes current (the one
//   before when the range ended the list).
// - Duplicate inserts a copy of the range right after it and selects the
//   copy; the 256 rows hold as for Paste.
// - Move Up / Move Down move the range one row, as a drag with "Shift
//   Enable" moves a row; at the top (bottom) nothing moves.
//
// Break marks follow the rule of the drag: a row's marker travels with the
// row, the break flags stay with the step numbers. Rows that come in (a
// paste, a duplicate) carry no marker. Each edit that changes the list
// stores it (list, edit buffer and store in step, as Add does), marks the
// sequences changed and is one undo step.

#include "data/Declaration.h"
#include "data/Step.h"
#include "data/WorkChanges.h"

#include <QString>

namespace seq {

class ChannelPanelView;
class Clipboard;
class StepListModel;
struct StepRange;

class StepRangeEditing {
public:
    StepRangeEditing(SequenceStore &store, StepListModel &list, ChannelPanelView &view,
                     Clipboard &clipboard, WorkChanges &changes = noWorkChanges());

    void cut();
    void copy();
    void paste();
    void deleteRows();
    void duplicate();
    void moveUp();
    void moveDown();

    // "The clipboard holds no steps.": a paste from an empty clipboard.
    static QString noStepsMessage();

private:
    bool copyRange(const StepRange &range);
    void removeRange(const StepRange &range);
    // False, with the message, when `steps` more would pass 256 rows.
    bool roomFor(const Steps &steps);
    // Inserts `steps` at `at` and selects them.
    void insertSteps(int at, const Steps &steps);
    void moveRange(int by);
    // List to buffer and store, the sequences marked changed, the labels.
    void store();

    SequenceStore &store_;
    StepListModel &list_;
    ChannelPanelView &view_;
    Clipboard &clipboard_;
    WorkChanges &changes_;
};

} // namespace seq
