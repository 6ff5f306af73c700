#pragma once

// "Simplify Steps...": the selected range of steps made into fewer steps
// that play the same motion within a tolerance. The range's first and last
// steps stay as they are, so it starts and ends in the same poses at the same
// times. The steps between are taken as a recording of their own: from the
// first pose, each step's positions are commanded at its start and the
// servos turn towards them (the servo model of PathReduction), and that
// motion is reduced again at the tolerance, to the fewest steps where that
// search is quick (ExactReduction::reduce). Their edges fall on the 20-ms
// grid from the first step's end; the last of them takes what the grid
// leaves, so the range's total time stays as it was even when the steps
// between do not last whole 20-ms units. A range that the reduction cannot
// make shorter stays as it is.
//
// Applying it replaces the range with the new steps (no break marks), selects
// them, stores the list as every edit does and is one undo step
// "Simplify Steps".

#include "data/Step.h"
#include "data/WorkChanges.h"
#include "timeline/ServoMotion.h"

#include <QString>

namespace seq {

class EditsWindow;
class StepListModel;
struct StepRange;

// What `range` becomes at `toleranceDegrees`; `range` itself when it cannot
// be made shorter (it has fewer than four steps, or lasts too long).
Steps simplifiedSteps(const Steps &range, double toleranceDegrees, ServoSpeed speed = ServoSpeed());

class StepSimplifying {
public:
    StepSimplifying(SequenceStore &store, StepListModel &list, EditsWindow &view,
                    WorkChanges &changes = noWorkChanges());

    // Why the selection cannot be simplified (too few steps, too long);
    // empty when it can.
    QString refusal() const;
    // How many steps the selected range has, and how many it would have.
    int selectedCount() const;
    int countAt(double toleranceDegrees) const;
    // Replaces the selected range with its simplified steps; false (nothing
    // changed) when it cannot be simplified or would not get shorter. A
    // refusal is shown.
    bool apply(double toleranceDegrees);

private:
    Steps selectedSteps() const;

    SequenceStore &store_;
    StepListModel &list_;
    EditsWindow &view_;
    WorkChanges &changes_;
};

} // namespace seq
