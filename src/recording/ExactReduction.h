#pragma once

// The fewest steps that keep a recorded move within a tolerance: an exact
// search over the step edges on the 20-ms grid.
//
// It holds the steps to the very constraint PathReduction's greedy search
// holds them to: a step's position per channel is good when the servo,
// turning towards it from wherever the steps before left it, stays within
// the tolerance of the reference at every millisecond from the step's start
// to where the next step may still be missing (ChannelEnvelope through the
// windows of LineTiming when the recording names its line). Only, every
// position 0..255 is tried, not the few the greedy search picks, and the
// step does not have to be as long as it can be.
//
// The search goes by the number of steps, one more each round. What it
// carries to an edge is, for one choice of the edges before it, every state
// the servo of each channel can be in there with positions that kept within
// the tolerance so far. The channels only share the edges, so a channel's
// states do not depend on the positions of the others: an edge reached with
// the same or fewer steps and, channel by channel, the same states or more
// (the line the same from there on) can go on wherever the other can, and
// the other is dropped. The first round that reaches the end of the
// recording gives the fewest steps.
//
// Of the steps that are fewest, it makes those whose positions are nearest
// to where the reference is at each step's end, the last step's first.
//
// The search can take long where many edges and states stay open; it stops
// after `workBudget` units of work (ExactSearch::work) and gives no steps then,
// nor when no steps keep within the tolerance at all (a jump the line cannot
// follow closely enough). The greedy search answers those.

#include "recording/PathReduction.h"

#include <limits>
#include <optional>
#include <vector>

namespace seq {

struct ExactSearch {
    // The fewest steps; none when the budget ran out or no steps fit.
    std::optional<std::vector<ReducedStep>> steps;
    qint64 work = 0;  // servo milliseconds followed
    qint64 edges = 0; // edges reached and kept
};

class ExactReduction {
public:
    // Under 100 ms of the search on a desktop machine (bench_recording).
    static constexpr qint64 kRecordingBudget = 1'000'000;

    // The fewest steps where the search finds them within kRecordingBudget,
    // else the greedy search's (PathReduction::reduce).
    static Reduction reduce(const ReferenceMotion &reference, double toleranceDegrees);

    static constexpr qint64 kNoBudget = std::numeric_limits<qint64>::max();

    static constexpr int kEveryEdge = std::numeric_limits<int>::max();

    static ExactSearch search(const ReferenceMotion &reference, double toleranceDegrees,
                              qint64 workBudget = kNoBudget, int edgesPerUnit = kEveryEdge);
};

} // namespace seq
