/*
 * Gives the step list interface its defaults, built on the virtual row and selection calls, and
 * implements a list held in memory. The in-memory list keeps a current row and a range around it:
 * changes to the selection go through setSelectedIndex, which shrinks the range to the current
 * row, and only setSelectedRange widens it.
 */
#include "data/StepList.h"

#include <algorithm>

namespace seq {

QStringList StepList::rows() const
{
    QStringList result;
    result.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        result << rowText(i);
    return result;
}

void StepList::setRows(const QStringList &rows)
{
    clear();
    for (const QString &row : rows)
        appendRow(row);
}

StepRange StepList::selectedRange() const
{
    const int current = selectedIndex();
    return current < 0 ? StepRange{} : StepRange{current, current};
}

void StepList::setSelectedRange(int first, int last, int current)
{
    const bool valid = first >= 0 && first <= current && current <= last && last < rowCount();
    setSelectedIndex(valid ? current : -1);
}

void MemoryStepList::setSelectedIndex(int index)
{
    selected_ = (index >= 0 && index < rowCount()) ? index : -1;
    range_ = selected_ < 0 ? StepRange{} : StepRange{selected_, selected_};
}

StepRange MemoryStepList::selectedRange() const
{
    return range_;
}

void MemoryStepList::setSelectedRange(int first, int last, int current)
{
    if (first >= 0 && first <= current && current <= last && last < rowCount()) {
        selected_ = current;
        range_ = {first, last};
    } else {
        setSelectedIndex(-1);
    }
}

QString MemoryStepList::rowText(int index) const
{
    return (index >= 0 && index < rowCount()) ? rows_.at(index) : QString();
}

void MemoryStepList::setRowText(int index, const QString &text)
{
    if (index >= 0 && index < rowCount())
        rows_[index] = text;
}

void MemoryStepList::insertRow(int index, const QString &text)
{
    index = std::clamp(index, 0, rowCount());
    rows_.insert(index, text);
    // A row at or below the insertion point moves down: with row 2 selected, inserting at 1
    // selects 3. With nothing selected, -1 is below every clamped index and stays.
    setSelectedIndex(selected_ >= index ? selected_ + 1 : selected_);
}

void MemoryStepList::appendRow(const QString &text)
{
    rows_.append(text);
}

void MemoryStepList::removeRow(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    rows_.removeAt(index);
    // Rows below the removed one move up, so selected row 4 becomes 3 when row 1 goes.
    if (selected_ == index)
        setSelectedIndex(-1);
    else
        setSelectedIndex(selected_ > index ? selected_ - 1 : selected_);
}

void MemoryStepList::clear()
{
    rows_.clear();
    setSelectedIndex(-1);
}

void MemoryStepList::setRows(const QStringList &rows)
{
    rows_ = rows;
    setSelectedIndex(-1);
}

} // namespace seq
