#pragma once

// The step list's model, filled and changed through the rows it shows: for
// tests whose cases are written as the list's rows.

#include "data/Step.h"
#include "data/StepListModel.h"
#include "support/RowParse.h"

#include <QStringList>

#include <array>

namespace seq::test {

inline Steps stepsFromRows(const QStringList &rows)
{
    Steps steps;
    steps.reserve(rows.size());
    for (const QString &row : rows)
        steps << stepFromRow(row);
    return steps;
}

inline QStringList rowsOf(const Steps &steps)
{
    QStringList rows;
    rows.reserve(steps.size());
    for (const Step &step : steps)
        rows << rowText(step);
    return rows;
}

// A row of the list rewritten or added as text, with the step it stands for.
inline void setRowText(StepListModel &list, int index, const QString &row)
{
    list.setStep(index, stepFromRow(row));
}

inline void appendRow(StepListModel &list, const QString &row)
{
    list.appendStep(stepFromRow(row));
}

// Step `index` of the list takes `positions` and `durationMs`, keeping its
// form and mark; the list grows by default steps to reach it.
inline void setStepNumbers(StepListModel &list, int index,
                           const std::array<int, kChannels> &positions, int durationMs)
{
    while (list.count() <= index)
        list.appendStep(Step{});
    Step step = list.step(index);
    for (int c = 0; c < kChannels; ++c)
        step.positions[c] = std::uint8_t(positions[c]);
    step.durationMs = durationMs;
    list.setStep(index, step);
}

class RowList : public StepListModel {
public:
    RowList(SequenceStore &store, EditState &edit, const QStringList &rows = {})
        : StepListModel(store, edit)
    {
        if (!rows.isEmpty())
            setRows(rows);
    }

    void setRows(const QStringList &rows) { setSteps(stepsFromRows(rows)); }
    void appendRow(const QString &row) { appendStep(stepFromRow(row)); }
    void insertRow(int index, const QString &row) { insertStep(index, stepFromRow(row)); }
    void setRowText(int index, const QString &row) { setStep(index, stepFromRow(row)); }
    void removeRow(int index) { removeStep(index); }
};

} // namespace seq::test
