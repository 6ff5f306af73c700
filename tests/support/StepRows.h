#pragma once

// Prepared sequences whose steps are told apart by their durations, and a
// compact way to write the expected order of step-list rows.

#include "data/Declaration.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace seq {
class StepListModel;
}

namespace seq::test {

// Duration given to the step the tests let the channel panel offer.
inline constexpr int kNewStepMs = 7;

// Fills store sequence `sequence` with `rows` steps: step s lasts
// firstMs + s ms and its positions differ from channel to channel.
void fillSequence(Declaration &d, int sequence, int rows, int firstMs = 100);

// Identity of each row: "N" for a step of kNewStepMs, otherwise the number
// of the prepared step (duration - firstMs).
QStringList rowIds(const StepListModel &list, int firstMs = 100);

// "0-2,N,3" -> {"0", "1", "2", "N", "3"}
QStringList expandIds(const QString &compact);

// Steps as the positions of the first channels (the others at the centre)
// and a duration.
using LoadedSteps = QList<QPair<QList<int>, int>>;
// Empties `list` and writes `steps` into it (and so the edit buffer) as a
// load leaves them (no break marks).
void loadSteps(StepListModel &list, const LoadedSteps &steps);

} // namespace seq::test
