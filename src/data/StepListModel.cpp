/*
 * Keeps the shown sequence's steps and carries each change of them to the views, the edit buffer
 * and the selection. Mutators such as insertSteps() set SequencesChanged and then call an unmarked
 * helper, which edits the list between Qt's begin and end calls, copies the affected steps into
 * the buffer and puts the selection right; undo, reloads and drags use the helpers directly. On
 * the way to the store the values come from the buffer and only the count from the list, so a
 * change that bypassed the buffer would not be stored.
 */
#include "data/StepListModel.h"

#include "data/Position.h"

#include <algorithm>

namespace seq {

namespace {

// The edit buffer into the store's shown sequence: all 256 steps, `rows` of
// them counted.
OffsetReport storeBuffer(SequenceStore &store, const EditState &edit, int rows)
{
    SequenceRecord &sequence = store.Sequences[store.CurrentSequence];
    // The list may hold more steps than a sequence has room for; those past kSteps are neither
    // counted nor stored.
    store.StepCount[store.CurrentSequence] = static_cast<std::int16_t>(std::min(rows, kSteps));
    for (int s = 0; s < kSteps; ++s) {
        for (int c = 0; c < kChannels; ++c)
            sequence.position(c, s) = clampToByte(edit.EditBuffer[s][c]);
        sequence.StepTime[s] = clampToInt16(edit.EditBuffer[s][kTimeRow]);
    }
    return OffsetCalc(store);
}

} // namespace

// The store and the edit state are held by reference and must outlive the model. The list starts
// empty: nothing is read from the store until reloadShownSequence().
StepListModel::StepListModel(SequenceStore &store, EditState &edit, QObject *parent)
    : QAbstractListModel(parent)
    , store_(store)
    , edit_(edit)
    , selection_(this)
{
}

int StepListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no rows below a row, so a valid parent gets 0, as Qt expects of a list model.
    return parent.isValid() ? 0 : count();
}

QVariant StepListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return seq::rowText(steps_.at(index.row()));
    if (role == BreakMarkRole)
        return steps_.at(index.row()).breakMark;
    return {};
}

bool StepListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > this->count())
        return false;
    removeSteps(row, count);
    return true;
}

Step StepListModel::step(int index) const
{
    return index >= 0 && index < count() ? steps_.at(index) : Step{};
}

QString StepListModel::rowText(int index) const
{
    return index >= 0 && index < count() ? seq::rowText(steps_.at(index)) : QString();
}

QStringList StepListModel::rows() const
{
    QStringList rows;
    rows.reserve(count());
    for (const Step &step : steps_)
        rows << seq::rowText(step);
    return rows;
}

void StepListModel::followInBuffer(int from)
{
    // Inserting or removing shifts every later step to a new number, so the copy runs to the end
    // of the list.
    followInBuffer(from, count());
}

void StepListModel::followInBuffer(int from, int to)
{
    to = std::min(to, kSteps);
    for (int i = std::max(from, 0); i < to; ++i) {
        const Step &step = steps_.at(i);
        auto &row = edit_.EditBuffer[std::size_t(i)];
        // Positions and duration are copied but not the break flag, which belongs to the step
        // number and not to the step.
        std::copy(step.positions.begin(), step.positions.end(), row.begin());
        row[kTimeRow] = step.durationMs;
    }
}

void StepListModel::setStep(int index, const Step &step)
{
    if (index < 0 || index >= count())
        return;
    // Set even when the new step equals the old one, in which case replaceStep() does nothing
    // more.
    markChanged();
    replaceStep(index, step);
}

void StepListModel::replaceStep(int index, const Step &step)
{
    if (index < 0 || index >= count() || steps_.at(index) == step)
        return;
    steps_[index] = step;
    // The buffer is brought up to date before the signal, so that a slot reading a break flag or
    // storing the sequence finds the new step there.
    followInBuffer(index, index + 1);
    const QModelIndex changed = this->index(index);
    Q_EMIT dataChanged(changed, changed);
}

void StepListModel::insertStep(int index, const Step &step)
{
    insertSteps(index, Steps{step});
}

void StepListModel::insertSteps(int index, const Steps &steps)
{
    if (steps.isEmpty())
        return;
    markChanged();
    insertStepsUnmarked(index, steps);
}

void StepListModel::insertStepsUnmarked(int index, const Steps &steps)
{
    if (steps.isEmpty())
        return;
    // Read before the insertion, because the selection model shifts its own indexes while the rows
    // go in.
    const int selected = selectedIndex();
    index = std::clamp(index, 0, count());
    beginInsertRows(QModelIndex(), index, index + int(steps.size()) - 1);
    steps_.insert(index, steps.size(), Step{});
    std::copy(steps.begin(), steps.end(), steps_.begin() + index);
    endInsertRows();
    followInBuffer(index);
    // With row 3 selected, two steps put in at 1 or at 3 move the selection to 5, and at 4 leave
    // it at 3. Without a selection the -1 passes through and clears.
    setSelectedIndex(selected >= index ? selected + int(steps.size()) : selected);
}

void StepListModel::appendStep(const Step &step)
{
    markChanged();
    // Appending leaves the selection as it is, a range included.
    beginInsertRows(QModelIndex(), count(), count());
    steps_.append(step);
    endInsertRows();
    // No earlier step changes its number, so only the new one needs copying.
    followInBuffer(count() - 1);
}

void StepListModel::removeStep(int index)
{
    removeSteps(index, 1);
}

void StepListModel::removeSteps(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > this->count())
        return;
    markChanged();
    removeStepsUnmarked(first, count);
}

void StepListModel::removeStepsUnmarked(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > this->count())
        return;
    // Read before the removal, because Qt's selection model picks another current row by itself
    // when the current one goes.
    const int selected = selectedIndex();
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    steps_.remove(first, count);
    endRemoveRows();
    // Only the steps that moved up are copied. With five steps and one removed, buffer row 4 keeps
    // its former values.
    followInBuffer(first);
    // Removing rows 3 and 4 clears a selection on either, turns a selected 6 into 4 and leaves a
    // selected 1 alone.
    if (selected >= first && selected < first + count)
        setSelectedIndex(-1);
    else
        setSelectedIndex(selected >= first + count ? selected - count : selected);
}

void StepListModel::moveStep(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    markChanged();
    moveStepOnList(from, to);
}

void StepListModel::moveStepOnList(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Copied first, since the removal destroys the element. `to` counts in the list without the
    // moved step: moving 1 to 3 in A B C D gives A C D B.
    const Step moved = steps_.at(from);
    removeStepsUnmarked(from, 1);
    insertStepsUnmarked(to, Steps{moved});
}

void StepListModel::setSteps(const Steps &steps)
{
    markChanged();
    replaceSteps(steps);
}

void StepListModel::replaceSteps(const Steps &steps)
{
    beginResetModel();
    steps_ = steps;
    endResetModel();
    followInBuffer(0);
    setSelectedIndex(-1);
}

void StepListModel::clear()
{
    setSteps({});
}

void StepListModel::setBreakMark(int index, bool on)
{
    if (index < 0 || index >= count())
        return;
    // A step past the buffer gets its mark on the row only.
    if (index < kSteps)
        edit_.EditBuffer[std::size_t(index)][kBreakRow] = on ? 1 : 0;
    Step marked = steps_.at(index);
    marked.breakMark = on;
    // Goes through replaceStep() and not setStep(), so that a break mark does not count as a
    // change of the sequences.
    replaceStep(index, marked);
}

bool StepListModel::hasBreakMark(int index) const
{
    return index >= 0 && index < count() && steps_.at(index).breakMark;
}

void StepListModel::clearBreakPoints()
{
    // All rows of the buffer are cleared, not just the listed ones, because a flag stays with its
    // number after the step there is gone.
    for (auto &row : edit_.EditBuffer)
        row[kBreakRow] = 0;
    for (int i = 0; i < count(); ++i) {
        if (steps_.at(i).breakMark) {
            steps_[i].breakMark = false;
            const QModelIndex changed = index(i);
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

bool StepListModel::breakFlag(int slot) const
{
    return slot >= 0 && slot < kSteps && edit_.EditBuffer[std::size_t(slot)][kBreakRow] == 1;
}

void StepListModel::markChanged()
{
    store_.SequencesChanged = true;
}

void StepListModel::resetStore()
{
    clearBreakPoints();
    DataInit(store_);
    markChanged();
}

EditBufferRows StepListModel::bufferBesideSteps() const
{
    EditBufferRows beside = edit_.EditBuffer;
    const int shown = std::min(count(), kSteps);
    for (int i = 0; i < shown; ++i) {
        auto &row = beside[std::size_t(i)];
        // Clears positions and duration but stops short of the break flag. The zeros do no harm on
        // the way back, as restoreSteps() writes the steps over them.
        std::fill(row.begin(), row.begin() + kBreakRow, 0);
    }
    return beside;
}

void StepListModel::restoreSteps(const Steps &steps, const EditBufferRows &beside)
{
    // The buffer first, whole: then the steps fill their rows.
    edit_.EditBuffer = beside;
    replaceSteps(steps);
}

OffsetReport StepListModel::storeShownSequence()
{
    return storeBuffer(store_, edit_, count());
}

SequenceStore StepListModel::storeWithShownSequence() const
{
    // Works on a copy, so the live store keeps its own counts, offsets and stored steps.
    SequenceStore store = store_;
    storeBuffer(store, edit_, count());
    return store;
}

void StepListModel::reloadShownSequence()
{
    const SequenceRecord &sequence = store_.Sequences[store_.CurrentSequence];
    // A stored count outside 0 to kSteps would otherwise index beyond the sequence's arrays.
    const int stored = std::clamp<int>(store_.StepCount[store_.CurrentSequence], 0, kSteps);
    Steps loaded;
    loaded.reserve(stored);
    for (int s = 0; s < stored; ++s) {
        Step step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = sequence.position(c, s);
        step.durationMs = sequence.StepTime[s];
        loaded << step;
    }
    // The store holds no break marks and the loaded steps have none, so the flags are cleared to
    // agree with the rows.
    for (auto &row : edit_.EditBuffer)
        row[kBreakRow] = 0;
    replaceSteps(loaded);
}

OffsetReport StepListModel::showSequence(int sequence)
{
    // Must come before CurrentSequence changes: the buffer still holds the old sequence, and the
    // reload below overwrites it.
    const OffsetReport report = storeShownSequence();
    // The reload empties the list and its break points in one reset.
    store_.CurrentSequence = static_cast<std::uint8_t>(std::clamp(sequence, 0, kSequences - 1));
    reloadShownSequence();
    return report;
}

void StepListModel::clearAll()
{
    clear();
    // Emptying the list leaves the buffer's flags standing, so they are cleared separately.
    clearBreakPoints();
    DataInit(store_);
    store_.CurrentSequence = 0;
}

int StepListModel::selectedIndex() const
{
    const QModelIndex current = selection_.currentIndex();
    // The current row can be unselected, for instance after a Ctrl+click on it; that counts as no
    // selection.
    return current.isValid() && selection_.isSelected(current) ? current.row() : -1;
}

void StepListModel::setSelectedIndex(int index)
{
    if (index >= 0 && index < count())
        selection_.setCurrentIndex(this->index(index), QItemSelectionModel::ClearAndSelect);
    else
        selection_.clear();
}

StepRange StepListModel::selectedRange() const
{
    const int current = selectedIndex();
    if (current < 0)
        return {};
    StepRange range{current, current};
    // Grows outward from the current row and stops at the first gap: with rows 2, 3, 4 and 7
    // selected and 3 current, the range is 2 to 4.
    while (range.first > 0 && selection_.isRowSelected(range.first - 1))
        --range.first;
    while (range.last + 1 < count() && selection_.isRowSelected(range.last + 1))
        ++range.last;
    return range;
}

void StepListModel::setSelectedRange(int first, int last, int current)
{
    if (first < 0 || first > current || current > last || last >= count()) {
        setSelectedIndex(-1);
        return;
    }
    // NoUpdate moves the current row without touching the selection; the select() that follows
    // then replaces the selection with the whole range.
    selection_.setCurrentIndex(index(current), QItemSelectionModel::NoUpdate);
    selection_.select(QItemSelection(index(first), index(last)),
                      QItemSelectionModel::ClearAndSelect);
}

} // namespace seq
