#pragma once

// Where a dragged step edge lands. An edge is aimed at a time (ms from the
// sequence's start); the places it may snap to come from any number of
// EdgeTargets (the sound's markers; more kinds, beats for one, are sources
// of their own). The nearest target of any source within reach takes the
// edge; then, target or not, the edge goes onto the grid point nearest to
// it, so that the board plays it where it is shown (BoardGrid.h): an edge
// snapped to a marker is at most 10 ms from it, and a drag never makes a
// duration the board cannot play.
//
// The contract:
// - A target at or before the step's start is no target (it would leave no
//   duration), nor is one whose grid point is more than 32767 ms after it.
// - The edge is never before the step's start (a duration of 0 at least)
//   and at most 32767 ms after it: the last grid point within that.
// - When the step starts off the grid (an earlier duration the board cannot
//   play), the edge still goes on the grid: the step's duration is then not
//   a multiple of 20 ms, and the timeline marks it until it is fitted.

#include <QtGlobal>

#include <optional>
#include <vector>

namespace seq {

class EdgeTargets {
public:
    virtual ~EdgeTargets() = default;
    // The target nearest to `ms` within `withinMs` of it, or none.
    virtual std::optional<qint64> nearestTarget(qint64 ms, qint64 withinMs) const = 0;
};

struct EdgeAim {
    qint64 stepStartMs = 0;
    double aimedMs = 0;  // the edge's time as dragged
    double withinMs = 0; // how near a target must be to take it (0: none does)
};

// The nearest target of all `sources` to the aim within its reach (the
// earlier source's on a tie), or none; see the contract for what counts.
std::optional<qint64> snapTarget(const EdgeAim &aim,
                                 const std::vector<const EdgeTargets *> &sources);

// The dragged step's duration: its edge on the grid, at the target's or the
// aim's nearest grid point.
int snappedEdgeDuration(const EdgeAim &aim, const std::vector<const EdgeTargets *> &sources);

} // namespace seq
