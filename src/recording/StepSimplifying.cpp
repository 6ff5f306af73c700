#include "recording/StepSimplifying.h"

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/EditsWindow.h"
#include "recording/ExactReduction.h"

#include <QCoreApplication>

namespace seq {

namespace {

constexpr qint64 kMsNs = 1'000'000;
// The reduction follows the motion every millisecond; longer ranges would
// take more memory than an edit should.
constexpr qint64 kLongestRangeMs = 10 * 60 * 1000;

qint64 totalMs(const Steps &steps)
{
    qint64 total = 0;
    for (const Step &step : steps)
        total += std::max<qint64>(step.durationMs, 0);
    return total;
}

// The steps between the range's first and last as the board plays them: a
// recording from the first pose, each step's positions commanded at its start.
RecordedPath innerPath(const Steps &range)
{
    RecordedPath path;
    path.start = range.front().positions;
    qint64 at = 0;
    for (qsizetype i = 1; i + 1 < range.size(); ++i) {
        const Step &step = range[i];
        for (int c = 0; c < kChannels; ++c)
            path.writes.push_back({at * kMsNs, c, step.positions[std::size_t(c)]});
        at += std::max<qint64>(step.durationMs, 0);
    }
    path.endNs = at * kMsNs;
    return path;
}

} // namespace

Steps simplifiedSteps(const Steps &range, double toleranceDegrees, ServoSpeed speed)
{
    // The first and the last step stay as they are; what lies between is
    // reduced.
    if (range.size() < 4 || totalMs(range) > kLongestRangeMs)
        return range;
    const RecordedPath inner = innerPath(range);
    const std::vector<ReducedStep> reduced =
        ExactReduction::reduce(ReferenceMotion(inner, speed), toleranceDegrees).steps;
    if (qsizetype(reduced.size()) + 2 >= range.size())
        return range;

    Steps steps;
    steps.reserve(qsizetype(reduced.size()) + 2);
    steps << range.front();
    qint64 placed = 0;
    for (const ReducedStep &r : reduced) {
        Step step;
        step.origin = range[1].origin;
        step.positions = r.positions;
        step.durationMs = r.durationMs();
        placed += step.durationMs;
        steps << step;
    }
    // The grid's last edge may pass the end of the steps between (when
    // their time is not whole units): the last of them ends where they did.
    steps.back().durationMs =
        std::int32_t(steps.back().durationMs - (placed - inner.durationNs() / kMsNs));
    Step last = range.back();
    steps << last;
    for (Step &step : steps)
        step.breakMark = false;
    return steps;
}

StepSimplifying::StepSimplifying(SequenceStore &store, StepListModel &list, EditsWindow &view,
                                 WorkChanges &changes)
    : store_(store)
    , list_(list)
    , view_(view)
    , changes_(changes)
{
}

Steps StepSimplifying::selectedSteps() const
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return {};
    return list_.steps().mid(range.first, range.count());
}

QString StepSimplifying::refusal() const
{
    const Steps steps = selectedSteps();
    if (steps.size() < 4)
        return QCoreApplication::translate(
            "StepSimplifying", "Select four or more steps to simplify: the first and the last "
                               "stay as they are, the ones between become fewer.");
    if (totalMs(steps) > kLongestRangeMs)
        return QCoreApplication::translate(
            "StepSimplifying", "The selected steps last more than ten minutes: select fewer.");
    return {};
}

int StepSimplifying::selectedCount() const
{
    return int(selectedSteps().size());
}

int StepSimplifying::countAt(double toleranceDegrees) const
{
    return int(simplifiedSteps(selectedSteps(), toleranceDegrees).size());
}

bool StepSimplifying::apply(double toleranceDegrees)
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        view_.inform(programTitle(), refused);
        return false;
    }
    const StepRange range = list_.selectedRange();
    const Steps before = selectedSteps();
    const Steps after = simplifiedSteps(before, toleranceDegrees);
    if (after.size() >= before.size())
        return false;

    const ChangeScope change(changes_,
                             QCoreApplication::translate("StepSimplifying", "Simplify Steps"));
    list_.removeSteps(range.first, range.count());
    list_.insertSteps(range.first, after);
    const int last = range.first + int(after.size()) - 1;
    list_.setSelectedRange(range.first, last, last);

    view_.showOffsetReport(list_.storeShownSequence());
    view_.setStepLabel(stepLabelText(last));
    view_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
    return true;
}

} // namespace seq
