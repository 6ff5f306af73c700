#pragma once

// The one home of the shown sequence's steps: the step list's model.
//
// It holds the steps as numbers (see Step) and presents each as the row of
// text the list shows; everyone else reads the steps from here. The edit
// buffer is the model's own adapter to the store's format, and nobody else
// reads it: its steps 0..n-1 follow the n steps on every change, its rows
// past the list keep what they held (the store takes all 256), and its break
// flags stay with the step numbers while the marks travel with the rows (the
// PC emulator and the timeline stop at the flags). The store takes the shown
// sequence when storeShownSequence() says so, and gives it back with
// reloadShownSequence().
//
// The model also keeps the store's SequencesChanged: every mutator of the
// steps sets it (setStep, the inserts, the removes, moveStep, setSteps,
// clear, clearAll); showing a sequence, the break marks, the selection and
// putting back an undo state leave it alone. The selection is part of the model too (a
// QItemSelectionModel the list's view shares), so that the logic and its
// tests select rows exactly as a user's click does.
//
// The selected row (selectedIndex) is the current row, and every command of
// the window acts on it. The user may select a contiguous range of rows
// around it (Shift+click, Shift+arrows); only the clipboard and Delete use
// the range. Setting the selected row, inserting and removing steps leave the
// range at the current row alone. Inserting keeps the selected row selected
// (its index moves with it); removing the selected row leaves no row
// selected.

#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "data/Step.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

namespace seq {

// Rows first .. last, both included; empty when first is -1.
// The edit buffer's rows as a whole: rows 0..11 the positions, 12 the
// duration, 13 the break flag.
using EditBufferRows = decltype(EditState::EditBuffer);

struct StepRange {
    int first = -1;
    int last = -1;
    bool empty() const { return first < 0; }
    int count() const { return empty() ? 0 : last - first + 1; }
    bool operator==(const StepRange &) const = default;
};

class StepListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Beside the row's text (the display role): whether the step carries the
    // break mark, which its row ends with.
    static constexpr int BreakMarkRole = Qt::UserRole + 1;

    StepListModel(SequenceStore &store, EditState &edit, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Removes steps as removeSteps() does.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // ---- The steps ----
    int count() const { return int(steps_.size()); }
    const Steps &steps() const { return steps_; }
    // The step at `index`; a default step outside the list.
    Step step(int index) const;
    // The row the list shows for the step at `index`; empty outside the list.
    QString rowText(int index) const;
    QStringList rows() const;

    void setStep(int index, const Step &step);
    void insertStep(int index, const Step &step);
    void insertSteps(int index, const Steps &steps);
    void appendStep(const Step &step);
    void removeStep(int index);
    void removeSteps(int first, int count);
    // Takes the step at `from` out and puts it in at `to`; selects nothing.
    void moveStep(int from, int to);
    // The same move on the list alone, leaving SequencesChanged as it is: the
    // list's own drag, which the store takes only at its next store.
    void moveStepOnList(int from, int to);
    // Replaces every step; no row is selected afterwards.
    void setSteps(const Steps &steps);
    void clear();

    // The break mark of one step, on the row and in the edit buffer.
    void setBreakMark(int index, bool on);
    bool hasBreakMark(int index) const;
    // Clears every break flag of the edit buffer and every mark on the list.
    void clearBreakPoints();
    // The break flag of step number `slot` (0..255), which stays with the
    // number when rows move; false outside.
    bool breakFlag(int slot) const;

    // ---- The changed flag ----
    // For the commands that count as a change of the sequences though they
    // change no step (an "Add" refused as the list is full, a "Remove" with
    // nothing to remove, a click on "Interpolation").
    void markChanged();
    // Clears every break point and the whole store, and marks the sequences
    // changed; the list and the shown sequence's number stay. The start of
    // the program.
    void resetStore();

    // ---- For the undo history ----
    // What the edit buffer holds beside the steps: the rows past the list,
    // and every step number's break flag (the rows of the steps hold only
    // those flags here, the rest being the steps themselves).
    EditBufferRows bufferBesideSteps() const;
    // Puts back steps and what the buffer held beside them, as
    // bufferBesideSteps() gave it, leaving SequencesChanged alone; no row is
    // selected afterwards.
    void restoreSteps(const Steps &steps, const EditBufferRows &beside);

    // ---- Between the list, the edit buffer and the store ----
    // Stores the edit buffer into the shown sequence of the store (all 256
    // steps, as many counted as the list has) and recomputes the offsets.
    OffsetReport storeShownSequence();
    // The store as a save would write it now: a copy with the shown sequence
    // stored.
    SequenceStore storeWithShownSequence() const;
    // Empties the list and its break points, then shows the store's current
    // sequence: loaded steps, and the edit buffer filled from the store.
    void reloadShownSequence();
    // Stores the shown sequence, then shows `sequence` instead.
    OffsetReport showSequence(int sequence);
    // "Clear All" on the data: marks the sequences changed, empties the list,
    // clears the breaks and the whole store, and makes sequence 0 current.
    void clearAll();

    // ---- The selection ----
    QItemSelectionModel *selectionModel() { return &selection_; }
    // -1 when no row is selected. Setting it from code triggers no command.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // The selected rows around the current row; empty when no row is
    // selected.
    StepRange selectedRange() const;
    // Selects rows first .. last with `current` among them as the current
    // row; an invalid range selects nothing.
    void setSelectedRange(int first, int last, int current);

private:
    void replaceSteps(const Steps &steps);
    void replaceStep(int index, const Step &step);
    void insertStepsUnmarked(int index, const Steps &steps);
    void removeStepsUnmarked(int first, int count);
    // Copies steps from .. count()-1 into the edit buffer, as far as it goes.
    void followInBuffer(int from);
    void followInBuffer(int from, int to);

    SequenceStore &store_;
    EditState &edit_;
    Steps steps_;
    QItemSelectionModel selection_;
};

} // namespace seq
