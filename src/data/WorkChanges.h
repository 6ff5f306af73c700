#pragma once

// How the program's commands announce a change of the user's work (the
// sixteen sequences, the edited sequence and its list, the configuration and
// the break marks), so that the change can be undone as one step. A command
// opens a ChangeScope around what it changes:
//
//     void StepEditing::CommandAdd()
//     {
//         const ChangeScope change(changes_, QStringLiteral("Add"));
//         ...
//     }
//
// Scopes nest; only the outermost one counts, so "Replace", which adds and
// removes, is one change. A scope that leaves the work as it was is no change.
// The edit history implements this; without one, nothing is recorded.

#include <QString>

namespace seq {

class WorkChanges {
public:
    virtual ~WorkChanges() = default;

    // The work is about to change by `what` (the caption of the command:
    // "Add", "Clear All", "Load Buffer").
    virtual void aboutToChange(const QString &what) = 0;
    // The change announced last is complete.
    virtual void changed() = 0;
    // The change now announced began with `row` of the list selected, though
    // the list shows another by now (a drag selects the rows it passes).
    virtual void startedWithSelection(int row) { Q_UNUSED(row); }

    // The flash image has been staged from the work as it is now.
    virtual void imageStaged() {}
    // The image staged last is in the board's flash.
    virtual void imageProgrammed() {}
    // The work is what the board's flash holds (a read has been committed).
    virtual void workReadFromBoard() {}
    // The board's flash has been erased.
    virtual void boardErased() {}

    // The work is what the buffer file at `path` holds now: it was saved
    // there, or loaded from there.
    virtual void workInFile(const QString &path) { Q_UNUSED(path); }
    // Inside the change that replaces the work with what the buffer file at
    // `path` holds (empty: work of no file): the new work belongs to it.
    virtual void workFromFile(const QString &path) { Q_UNUSED(path); }
    // The buffer file the work belongs to, as far as known (empty: none).
    virtual QString workFile() const { return QString(); }
};

// Records nothing.
WorkChanges &noWorkChanges();

class ChangeScope {
public:
    ChangeScope(WorkChanges &changes, const QString &what)
        : changes_(changes)
    {
        changes_.aboutToChange(what);
    }
    ~ChangeScope() { changes_.changed(); }
    ChangeScope(const ChangeScope &) = delete;
    ChangeScope &operator=(const ChangeScope &) = delete;

private:
    WorkChanges &changes_;
};

} // namespace seq
