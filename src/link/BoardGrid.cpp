/*
 * Measures how far the board's playback in 20-ms units strays from the timeline, and refits
 * durations so that it does not. Durations are first clamped to what the store holds, then played
 * and shown times are summed side by side; the difference at a step's end is its drift. The check
 * of a whole store runs this per sequence and keeps the ones with off-grid steps, and the text
 * function words one such result. The functions share no state.
 */
#include "link/BoardGrid.h"

#include "link/Commands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace seq {

namespace {

int shownDuration(int ms)
{
    return std::clamp(ms, 0, int(std::numeric_limits<std::int16_t>::max()));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("BoardGrid", text);
}

} // namespace

qint64 nearestGridPoint(double ms)
{
    // Written as a negated test so that NaN also gives 0 and never reaches the integer conversion.
    if (!(ms > 0))
        return 0;
    return qint64(std::floor(ms / kBoardGridMs + 0.5)) * kBoardGridMs;
}

qint64 gridPointAtOrBefore(double ms)
{
    if (!(ms > 0))
        return 0;
    return qint64(std::floor(ms / kBoardGridMs)) * kBoardGridMs;
}

int boardPlayedMs(int durationMs)
{
    return durationUnits(shownDuration(durationMs)) * kBoardGridMs;
}

bool onBoardGrid(int durationMs)
{
    // Both sides are clamped, so -5 counts as on the grid (0 and 0), while 32767 does not (32760
    // played).
    return boardPlayedMs(durationMs) == shownDuration(durationMs);
}

BoardDrift boardDrift(const std::vector<int> &durationsMs)
{
    BoardDrift drift;
    qint64 shown = 0;
    qint64 played = 0;
    for (std::size_t k = 0; k < durationsMs.size(); ++k) {
        const int ms = durationsMs[k];
        shown += shownDuration(ms);
        played += boardPlayedMs(ms);
        // Off-grid steps can cancel out: 510 and 530 both play as 520, so both are listed although
        // the drift goes from 10 back to 0.
        if (!onBoardGrid(ms))
            drift.offGridSteps.push_back(int(k));
        const qint64 now = played - shown;
        if (std::llabs(now) > std::llabs(drift.largestMs)) {
            drift.largestMs = now;
            drift.largestStep = int(k);
        }
    }
    drift.endMs = played - shown;
    return drift;
}

std::vector<int> fittedToBoardGrid(const std::vector<int> &durationsMs)
{
    std::vector<int> fitted;
    fitted.reserve(durationsMs.size());
    qint64 edge = 0;    // where the step ends in the sequence as it was
    qint64 gridded = 0; // and in the fitted one
    for (const int ms : durationsMs) {
        edge += shownDuration(ms);
        // Rounding the running edge carries the error forward: 510, 510 has edges 510 and 1020,
        // which become 520 and 1020, so the fitted durations are 520 and 500.
        const qint64 next =
            std::min(nearestGridPoint(double(edge)), gridded + qint64(kLongestGridStepMs));
        fitted.push_back(int(next - gridded));
        gridded = next;
    }
    return fitted;
}

std::vector<SequenceDrift> offGridSequences(const SequenceStore &store)
{
    std::vector<SequenceDrift> sequences;
    for (int n = 0; n < kSequences; ++n) {
        const int steps = std::clamp<int>(store.StepCount[n], 0, kSteps);
        const auto &times = store.Sequences[n].StepTime;
        BoardDrift drift = boardDrift(std::vector<int>(times.begin(), times.begin() + steps));
        if (!drift.onGrid())
            sequences.push_back({n, std::move(drift)});
    }
    return sequences;
}

QString boardDriftText(const BoardDrift &drift)
{
    if (drift.onGrid())
        return tr("Every step is on the board's 20-ms grid");
    const int steps = int(drift.offGridSteps.size());
    QString text = steps == 1 ? tr("1 step off the board's 20-ms grid")
                              : tr("%1 steps off the board's 20-ms grid").arg(steps);
    if (drift.endMs > 0)
        text += tr(": the board would end %1 ms late").arg(drift.endMs);
    else if (drift.endMs < 0)
        text += tr(": the board would end %1 ms early").arg(-drift.endMs);
    else
        text += tr(": the board would end on time");
    // The step number is the zero-based index.
    if (std::llabs(drift.largestMs) > std::llabs(drift.endMs))
        text += tr(", %1 ms off at worst (step %2)")
                    .arg(std::llabs(drift.largestMs))
                    .arg(drift.largestStep);
    return text;
}

} // namespace seq
