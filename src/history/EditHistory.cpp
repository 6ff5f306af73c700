#include "history/EditHistory.h"

#include "data/StepListModel.h"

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

EditHistory::EditHistory(SequenceStore &store, Configuration &config, StepListModel &list,
                         WorkView &view, QObject *parent)
    : QObject(parent)
    , store_(store)
    , config_(config)
    , list_(list)
    , view_(view)
{
    stack_.setUndoLimit(kUndoLimit);
}

EditHistory::~EditHistory()
{
    // Clearing makes the stack clean; nobody may hear of it now, the window
    // and the recovery copy least of all.
    stack_.blockSignals(true);
    // The steps refer to the history; they go first.
    stack_.clear();
    // The normal end: the copy and its lock go (unless kept past the end).
    recovery_.reset();
}

RecoveryKeeper &EditHistory::keepRecoveryCopies(const QString &folder,
                                                RecoveryKeeper::Content content)
{
    recovery_ = std::make_unique<RecoveryKeeper>(folder, std::move(content));
    connect(&stack_, &QUndoStack::cleanChanged, recovery_.get(), [this](bool clean) {
        if (clean)
            recovery_->discard();
    });
    connect(&stack_, &QUndoStack::indexChanged, recovery_.get(), [this] {
        if (isUnsaved())
            recovery_->workChanged();
    });
    if (isUnsaved())
        recovery_->workChanged();
    return *recovery_;
}

WorkState EditHistory::capture() const
{
    return WorkState::capture(store_, config_, list_, view_.shownWork(), file_, pools_);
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
    if (path == *file_)
        return;
    // A save: the work in hand, as far back as it goes, is that file's now.
    *file_ = path;
    Q_EMIT filePathChanged(path);
}

void EditHistory::workFromFile(const QString &path)
{
    // New work begins; the states before it keep the file they belong to.
    setFile(std::make_shared<QString>(path));
}

void EditHistory::setFile(std::shared_ptr<QString> file)
{
    const bool renamed = *file != *file_;
    file_ = std::move(file);
    if (renamed)
        Q_EMIT filePathChanged(*file_);
}

void EditHistory::restore(const WorkState &state)
{
    state.restore(store_, config_, list_);
    setFile(state.file());
    store_.SequencesChanged = !(boardContent_ && *boardContent_ == state.boardContent());
    view_.showWork(state.shown());
    Q_EMIT workRestored();
}

} // namespace seq
