#include "edits/Interpolation.h"

#include "data/Position.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace seq {

namespace {

// C(k): the time of the first k of the N new steps, in whole 20 ms units.
int cumulativeTime(int k, int steps, int stepTimeMs)
{
    if (k <= 0)
        return 0;
    const double share = double(k) / double(steps) * double(stepTimeMs) / 20.0;
    return 20 * int(roundHalfEven(share));
}

// f(j / N) of the eased curve, (1 - cos(pi * j / N)) / 2. The cosine is a
// rational number only at j / N = 0, 1/3, 1/2, 2/3 (and 1), where the share
// is 0, 1/4, 1/2, 3/4; there the computed cosine misses by an ulp, enough to
// turn a tie such as 255 / 2 the wrong way, so those shares are exact. For
// every N up to 256, every other share times a whole difference of at most
// 255 lies more than 2e-7 from a tie, far beyond the error of the double
// arithmetic.
double easedShare(int j, int steps)
{
    if (j == 0)
        return 0.0;
    if (3 * j == steps)
        return 0.25;
    if (2 * j == steps)
        return 0.5;
    if (3 * j == 2 * steps)
        return 0.75;
    return (1.0 - std::cos(std::numbers::pi * double(j) / double(steps))) / 2.0;
}

} // namespace

const QString &stepTimeTooShortMessage()
{
    static const QString text = QCoreApplication::translate(
        "Interpolation", "Number of Steps too high for selected Step Time!");
    return text;
}

bool stepTimeTooShort(int stepTimeMs, int steps)
{
    return double(stepTimeMs) / double(steps) < double(kMinInterpolatedStepMs);
}

QList<int> interpolatedTimes(int stepTimeMs, int steps)
{
    QList<int> times;
    times.reserve(steps);
    for (int j = 0; j < steps; ++j)
        times << cumulativeTime(steps - j, steps, stepTimeMs) -
                     cumulativeTime(steps - j - 1, steps, stepTimeMs);
    return times;
}

QList<int> interpolatedOffsets(int currentOffset, int nextOffset, int steps,
                               InterpolationCurve curve)
{
    QList<int> offsets;
    offsets.reserve(steps);
    for (int j = 0; j < steps; ++j) {
        const double share = curve == InterpolationCurve::EaseInAndOut ? easedShare(j, steps)
                                                                       : double(j) / double(steps);
        offsets << int(
            roundHalfEven(share * double(nextOffset - currentOffset) + double(currentOffset)));
    }
    return offsets;
}

Steps interpolatedSteps(const Step &current, const Step &next, int steps, InterpolationCurve curve)
{
    std::array<QList<int>, kChannels> channels;
    for (int c = 0; c < kChannels; ++c)
        channels[c] = interpolatedOffsets(current.positions[c] - kCentre,
                                          next.positions[c] - kCentre, steps, curve);
    const QList<int> times = interpolatedTimes(current.durationMs, steps);

    Steps result;
    result.reserve(steps);
    for (int j = 0; j < steps; ++j) {
        Step step;
        step.origin = StepOrigin::Entered;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = clampToByte(channels[c][j] + kCentre);
        step.durationMs = times[j];
        result << step;
    }
    return result;
}

int maxInterpolationSteps(int rowCount)
{
    // The current row is replaced, so the list grows by N - 1.
    return std::max(1, kSteps + 1 - rowCount);
}

InterpolationOptions interpolationPreset(int selectedIndex, int rowCount)
{
    InterpolationOptions options;
    if (selectedIndex == rowCount - 1) {
        options.previousChosen = true;
        options.nextEnabled = false;
    } else if (selectedIndex == 0) {
        options.nextChosen = true;
        options.previousEnabled = false;
    }
    return options;
}

Interpolation::Interpolation(StepListModel &list, EditsWindow &window, WorkChanges &changes)
    : list_(list)
    , window_(window)
    , changes_(changes)
{
}

void Interpolation::interpolateClicked()
{
    // The click counts as a change of the sequences, the dialog opened or not.
    list_.markChanged();
    if (list_.rowCount() >= 2 && list_.selectedIndex() >= 0)
        window_.openInterpolationDialog();
}

void Interpolation::dialogLoaded(InterpolationDialogView &dialog)
{
    window_.setEditingEnabled(false);
    // The count opens at 0, which its lower limit of 1 raises at once.
    dialog.setCountLimits(1, maxInterpolationSteps(list_.rowCount()));
    dialog.setCount(0);
    dialog.setOptions(interpolationPreset(list_.selectedIndex(), list_.rowCount()));
    dialog.setCurve(InterpolationCurve::Straight);
}

void Interpolation::okClicked(InterpolationDialogView &dialog)
{
    const int steps = dialog.count();
    if (steps == 1) {
        dialog.close();
        return;
    }
    if (steps < 1)
        return;

    const bool previous = dialog.previousChosen();
    if (!previous && !dialog.nextChosen())
        return;
    const int selected = list_.selectedIndex();
    const int a = previous ? selected - 1 : selected;
    if (selected < 0 || a < 0 || a + 1 >= list_.rowCount())
        return;

    if (steps > maxInterpolationSteps(list_.rowCount())) {
        window_.inform(programTitle(), listFullMessage());
        return;
    }
    // The whole interpolation is one change; a refusal below changes nothing.
    const ChangeScope change(changes_, QCoreApplication::translate("Interpolation", "Interpolate"));
    if (previous)
        list_.setSelectedIndex(a);
    const Step current = list_.step(a);
    if (stepTimeTooShort(current.durationMs, steps)) {
        window_.inform(QCoreApplication::translate("Interpolation", "Note"),
                       stepTimeTooShortMessage());
        if (previous)
            list_.setSelectedIndex(selected);
        return;
    }

    const Steps made = interpolatedSteps(current, list_.step(a + 1), steps, dialog.curve());
    list_.removeStep(a);
    list_.insertSteps(a, made);
    list_.setSelectedIndex(a);
    window_.setStepLabel(stepLabelText(a));
    dialog.close();
}

void Interpolation::dialogUnloaded()
{
    window_.setEditingEnabled(true);
}

} // namespace seq
