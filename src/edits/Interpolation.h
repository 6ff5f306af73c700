#pragma once

// Interpolation: one step of the edited sequence becomes N steps that move
// towards the positions of the step after it, in equal parts or easing in
// and out, and share its time in multiples of 20 ms. The row arithmetic is a
// pure function; the Interpolation class runs the "Interpolate" button and
// the dialog.

#include "data/Declaration.h"
#include "data/Step.h"
#include "data/WorkChanges.h"
#include "edits/EditsWindow.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace seq {

class StepListModel;

// "Number of Steps too high for selected Step Time!" (title "Note").
const QString &stepTimeTooShortMessage();
// A count that would take the list past 256 rows is refused with the
// message of a full list, listFullMessage() of "data/SequenceData.h".

// Every new step lasts at least this long.
inline constexpr int kMinInterpolatedStepMs = 20;

// True when T / N is below 20 ms, so the steps would be too short.
bool stepTimeTooShort(int stepTimeMs, int steps);

// Times of the N new steps: t_j = C(N - j) - C(N - j - 1), C(0) = 0 and
// C(k) = 20 * round(k / N * T / 20), halves to even. N must be at least 1.
QList<int> interpolatedTimes(int stepTimeMs, int steps);

// Offsets of one channel in the N new steps:
// o_j = round(f(j / N) * (next - current) + current), halves to even, where
// f(s) = s for the straight ramp and f(s) = (1 - cos(pi * s)) / 2 for the
// eased one (an S-curve: f(0) = 0, f(1/2) = 1/2, f(1) = 1, flat at both ends).
QList<int> interpolatedOffsets(int currentOffset, int nextOffset, int steps,
                               InterpolationCurve curve = InterpolationCurve::Straight);

// The N entered steps that replace `current`, moving towards `next`. The
// time is the current step's, shared alike by both curves; the break marks
// of both are ignored.
Steps interpolatedSteps(const Step &current, const Step &next, int steps,
                        InterpolationCurve curve = InterpolationCurve::Straight);

// Largest N that keeps a list of `rowCount` rows within 256 rows.
int maxInterpolationSteps(int rowCount);

// Options the dialog opens with for the selected row.
InterpolationOptions interpolationPreset(int selectedIndex, int rowCount);

class Interpolation {
public:
    Interpolation(StepListModel &list, EditsWindow &window, WorkChanges &changes = noWorkChanges());

    // Click of "Interpolate": marks the sequences changed and, with at least
    // two rows and a selection, opens the dialog.
    void interpolateClicked();
    // The dialog's load: disables the main window, presets the count, the
    // options and the straight curve.
    void dialogLoaded(InterpolationDialogView &dialog);
    // Click of "OK".
    void okClicked(InterpolationDialogView &dialog);
    // The dialog's unload, however it was closed.
    void dialogUnloaded();

private:
    StepListModel &list_;
    EditsWindow &window_;
    WorkChanges &changes_;
};

} // namespace seq
