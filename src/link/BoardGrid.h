#pragma once

// The board's 20-ms grid: the board counts a step's duration in whole units
// of 20 ms, so it plays a step as long as the timeline shows it only when the
// duration is a multiple of 20 ms. A duration that is not is written to the
// flash as the nearest whole unit (halves to the even unit, durationUnits in
// link/Commands.h), and the error adds up step after step: 100 steps of
// 510 ms are played as 100 of 520 ms, 1000 ms longer than the sound they were
// made for.
//
// The contract:
// - Times are whole ms from the sequence's start; an edge is a step's end.
// - Durations are taken as the timeline takes them, within 0..32767 ms.
// - What the board plays of a duration is its flash units times 20 ms.
// - The drift at an edge is where the board plays it minus where the
//   timeline shows it: above 0 the board is late, below 0 early.
// - The fit puts every edge on the grid point nearest to where it is (by its
//   time from the start, not by rounding each duration), so no edge moves by
//   more than 10 ms and the error never adds up. The one exception: a fitted
//   duration is at most 32760 ms, so a step of more than 32750 ms may be
//   held short of its nearest grid point, and over a run of such steps the
//   edges fall behind (by up to 7 ms a step, as the board itself plays
//   them); the first edge after the run that can reach its nearest grid
//   point is on it again.

#include "data/Declaration.h"

#include <QString>

#include <vector>

namespace seq {

inline constexpr int kBoardGridMs = 20;
// The longest duration on the grid that the store holds (1638 units).
inline constexpr int kLongestGridStepMs = 32760;

// The grid point nearest to `ms` (a time half way goes to the later one);
// 0 for a time before 0 or not a number.
qint64 nearestGridPoint(double ms);
// The grid point at or before `ms` (0 for a time before 0).
qint64 gridPointAtOrBefore(double ms);

// The duration the board plays for a duration the sequence holds.
int boardPlayedMs(int durationMs);
// Whether the board plays `durationMs` as the timeline shows it.
bool onBoardGrid(int durationMs);

struct BoardDrift {
    std::vector<int> offGridSteps; // the steps the board plays other than shown, in order
    qint64 endMs = 0;              // drift at the last edge
    qint64 largestMs = 0;          // the drift farthest from 0 at any edge (the first such)
    int largestStep = -1;          // the step that ends there; -1 when no edge drifts

    bool onGrid() const { return offGridSteps.empty(); }
    bool operator==(const BoardDrift &) const = default;
};

BoardDrift boardDrift(const std::vector<int> &durationsMs);

// The durations with every edge on its nearest grid point (see above).
std::vector<int> fittedToBoardGrid(const std::vector<int> &durationsMs);

// The drift of each sequence of the store that the board would play other
// than shown, in sequence order (steps 0 .. StepCount - 1 of each).
struct SequenceDrift {
    int sequence = 0;
    BoardDrift drift;
    bool operator==(const SequenceDrift &) const = default;
};
std::vector<SequenceDrift> offGridSequences(const SequenceStore &store);

// What the timeline says of the drift: "Every step is on the board's 20-ms
// grid", or "3 steps off the board's 20-ms grid: the board would end
// 1000 ms late", with ", 30 ms off at worst (step 7)" when the drift is
// larger somewhere on the way than at the end.
QString boardDriftText(const BoardDrift &drift);

} // namespace seq
