#include "history/EditHistory.h"

#include "data/StepList.h"

#include <QUndoCommand>

namespace seq {

// One change: the work before and after it. Pushing runs redo() at once; the
// change has happened by then, so the first redo does nothing.
class EditHistory::Step : public QUndoCommand {
public:
    Step(EditHistory &history, const QString &what, WorkState before, WorkState after)
        : QUndoCommand(what)
        , history_(history)
        , before_(std::move(before))
        , after_(std::move(after))
    {
    }

    void undo() override { history_.restore(before_); }
    void redo() override
    {
        if (pushed_)
            history_.restore(after_);
        pushed_ = true;
    }

private:
    EditHistory &history_;
    WorkState before_;
    WorkState after_;
    bool pushed_ = false;
};

EditHistory::EditHistory(SequenceStore &store, EditState &edit, Configuration &config,
                         StepList &list, WorkView &view, QObject *parent)
    : QObject(parent)
    , store_(store)
    , edit_(edit)
    , config_(config)
    , list_(list)
    , view_(view)
{
    stack_.setUndoLimit(kUndoLimit);
}

EditHistory::~EditHistory()
{
    // The steps refer to the history; they go first.
    stack_.clear();
}

WorkState EditHistory::capture() const
{
    return WorkState::capture(store_, edit_, config_, list_, view_.shownWork(), pools_);
}

void EditHistory::aboutToChange(const QString &what)
{
    if (depth_++ > 0)
        return;
    what_ = what;
    before_ = capture();
}

void EditHistory::changed()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    WorkState after = capture();
    WorkState before = std::move(*before_);
    before_.reset();
    if (before.sameWork(after))
        return;
    stack_.push(new Step(*this, what_, std::move(before), std::move(after)));
}

void EditHistory::startedWithSelection(int row)
{
    if (depth_ == 1 && before_)
        before_->setSelectedIndex(row);
}

void EditHistory::imageStaged()
{
    stagedContent_ = capture().boardContent();
}

void EditHistory::imageProgrammed()
{
    boardContent_ = stagedContent_;
}

void EditHistory::workReadFromBoard()
{
    boardContent_ = capture().boardContent();
}

void EditHistory::boardErased()
{
    // An erased board holds no work: reading it finds nothing.
    boardContent_.reset();
}

void EditHistory::workInFile(const QString &path)
{
    stack_.setClean();
    if (path == filePath_)
        return;
    filePath_ = path;
    Q_EMIT filePathChanged(path);
}

void EditHistory::restore(const WorkState &state)
{
    state.restore(store_, edit_, config_, list_);
    store_.SequencesChanged = !(boardContent_ && *boardContent_ == state.boardContent());
    view_.showWork(state.shown());
    Q_EMIT workRestored();
}

} // namespace seq
