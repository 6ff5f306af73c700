#pragma once

// Undo and redo of every change of the user's work.
//
// The commands announce their changes through WorkChanges (a ChangeScope
// around what they change); the history takes the work as it was before and
// as it is after, and when the two differ pushes one step named after the
// command onto a QUndoStack. Undo puts the state before back, redo the state
// after: the rows, the shown sequence, the selected row, the store and its
// figures, the configuration, the break marks and the captions. The window
// then shows it (WorkView) and the history says so (workRestored).
//
// SequencesChanged becomes true on every undo and redo, except when the work
// comes back to what the board's flash holds: what was programmed last, or
// read last.
//
// The work belongs to a buffer file, or to none ("Untitled"). A load (or a
// restore) starts new work that belongs to the file it came from; a save
// gives the work in hand, with all the states of it the history holds, the
// file saved to. Undo and redo bring back the file of the work they put back.
//
// The history also owns the recovery copy of the work (keepRecoveryCopies):
// it asks for a write when the work becomes or stays unsaved and removes the
// copy when the work is back to what a file holds. Its destructor ends the
// two in one order: nothing hears of the steps going, the steps go, and then
// the copy ends as at the normal end of the program.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "history/RecoveryKeeper.h"
#include "history/WorkState.h"

#include <QObject>
#include <QUndoStack>

#include <memory>
#include <optional>

namespace seq {

class StepListModel;

// What the history needs of the window.
class WorkView {
public:
    virtual ~WorkView() = default;
    // What the window shows of the work now.
    virtual ShownWork shownWork() const = 0;
    // Shows work that was put back: the configuration (labels, shown
    // channels, the sequence's name) and what was shown of it then.
    virtual void showWork(const ShownWork &shown) = 0;
};

class EditHistory : public QObject, public WorkChanges {
    Q_OBJECT
public:
    // Undo steps kept; older ones are dropped.
    static constexpr int kUndoLimit = 200;

    EditHistory(SequenceStore &store, Configuration &config, StepListModel &list, WorkView &view,
                QObject *parent = nullptr);
    ~EditHistory() override;

    QUndoStack &stack() { return stack_; }
    const QUndoStack &stack() const { return stack_; }

    void aboutToChange(const QString &what) override;
    void changed() override;
    void startedWithSelection(int row) override;
    void imageStaged() override;
    void imageProgrammed() override;
    void workReadFromBoard() override;
    void boardErased() override;
    // Marks the undo stack clean: the work is what the file holds.
    void workInFile(const QString &path) override;
    void workFromFile(const QString &path) override;
    QString workFile() const override { return *file_; }

    // The buffer file the work belongs to: where it was saved or loaded from
    // (empty for work of no file).
    const QString &filePath() const { return *file_; }
    // Whether the work differs from what was saved to or loaded from a
    // buffer file last (before any, from the empty work of the start).
    bool isUnsaved() const { return !stack_.isClean(); }

    // Keeps a recovery copy of the work in `folder` from now on, made by
    // `content`; returns the keeper, which the history owns.
    RecoveryKeeper &keepRecoveryCopies(const QString &folder, RecoveryKeeper::Content content);
    // The keeper, once keepRecoveryCopies was called.
    RecoveryKeeper *recovery() const { return recovery_.get(); }

Q_SIGNALS:
    // An undo or a redo has put work back and the window shows it.
    void workRestored();
    // The work was saved to or loaded from the buffer file at `path`.
    void filePathChanged(const QString &path);

private:
    class Step;

    WorkState capture() const;
    void restore(const WorkState &state);
    void setFile(std::shared_ptr<QString> file);

    SequenceStore &store_;
    Configuration &config_;
    StepListModel &list_;
    WorkView &view_;
    mutable WorkPools pools_;
    QUndoStack stack_;
    int depth_ = 0;
    std::optional<WorkState> before_;
    QString what_;
    QByteArray stagedContent_;
    std::optional<QByteArray> boardContent_; // unknown until programmed or read
    // The file of the work in hand, shared with every state of that work.
    std::shared_ptr<QString> file_ = std::make_shared<QString>();
    std::unique_ptr<RecoveryKeeper> recovery_;
};

} // namespace seq
