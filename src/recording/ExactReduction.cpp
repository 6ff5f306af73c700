#include "recording/ExactReduction.h"

#include <algorithm>
#include <deque>

namespace seq {

namespace {

constexpr int kUnitMs = 20;
constexpr int kPositions = 256;

// One state of a channel's servo at an edge, and how it got there: from which
// state at the edge before, with which position.
struct ChannelState {
    ChannelEnvelope servo;
    int from = -1;
    int target = 0;
};

using ChannelStates = std::vector<ChannelState>;

struct Edge {
    int unit = 0;
    int parent = -1;
    LineTiming line;
    std::array<ChannelStates, kChannels> states; // the moving channels'
    bool dropped = false;
};

bool contains(const ChannelStates &states, const ChannelEnvelope &servo)
{
    return std::any_of(states.begin(), states.end(),
                       [&](const ChannelState &s) { return s.servo == servo; });
}

bool covers(const ChannelStates &more, const ChannelStates &fewer)
{
    return std::all_of(fewer.begin(), fewer.end(),
                       [&](const ChannelState &s) { return contains(more, s.servo); });
}

class Search {
public:
    Search(const ReferenceMotion &reference, double toleranceDegrees, qint64 budget,
           int edgesPerUnit)
        : ref_(reference)
        , tpu_(reference.speed().ticksPerUnit())
        , tolerance_(PathReduction::toleranceTicks(toleranceDegrees, reference.speed()))
        , lastMs_(reference.units() * kUnitMs)
        , budget_(budget)
        , edgesPerUnit_(edgesPerUnit)
        , atUnit_(std::size_t(reference.units()) + 1)
    {
        for (int c = 0; c < kChannels; ++c) {
            if (ref_.still(c))
                continue;
            moving_.push_back(c);
            // The reference's range over each unit's milliseconds 1 .. 20.
            blockLow_[c].resize(std::size_t(ref_.units()));
            blockHigh_[c].resize(std::size_t(ref_.units()));
            for (int u = 0; u < ref_.units(); ++u) {
                qint64 low = ref_.at(c, u * kUnitMs + 1);
                qint64 high = low;
                for (int ms = u * kUnitMs + 2; ms <= (u + 1) * kUnitMs; ++ms) {
                    low = std::min(low, ref_.at(c, ms));
                    high = std::max(high, ref_.at(c, ms));
                }
                blockLow_[c][std::size_t(u)] = low;
                blockHigh_[c][std::size_t(u)] = high;
            }
        }
    }

    ExactSearch run()
    {
        ExactSearch result;
        Edge first{0, -1, LineTiming(ref_.line()), {}, false};
        for (const int c : moving_) {
            const qint64 ticks = qint64(ref_.start()[c]) * tpu_;
            first.states[c].push_back({ChannelEnvelope(ticks, ref_.start()[c], tpu_), -1, 0});
        }
        edges_.push_back(std::move(first));
        atUnit_[0].push_back(0);
        std::vector<int> round{0};
        int end = -1;
        while (!round.empty() && end < 0 && work_ <= budget_) {
            std::vector<int> next;
            for (const int e : round) {
                if (edges_[std::size_t(e)].dropped)
                    continue;
                end = expand(e, next);
                if (end >= 0 || work_ > budget_)
                    break;
            }
            round = std::move(next);
        }
        result.work = work_;
        result.edges = qint64(edges_.size());
        if (end >= 0 && work_ <= budget_)
            result.steps = stepsTo(end);
        return result;
    }

private:
    // A servo followed from an edge towards one position.
    struct Trial {
        ChannelEnvelope servo;
        int from;
        int target;
        int ms; // the servo stands as at the start of this millisecond
        int checkedMs;
    };

    bool within(const ChannelEnvelope &servo, int c, int ms) const
    {
        const qint64 reference = ref_.at(c, ms);
        return std::max(servo.highest() - reference, reference - servo.lowest()) <= tolerance_;
    }

    // Whether a servo standing at `ticks` stays within the tolerance at every
    // millisecond `fromMs` .. `toMs`: whole units by their range.
    bool standsWithin(int c, qint64 ticks, int fromMs, int toMs)
    {
        int ms = fromMs;
        while (ms <= toMs) {
            if ((ms - 1) % kUnitMs == 0 && ms + kUnitMs - 1 <= toMs) {
                const std::size_t u = std::size_t((ms - 1) / kUnitMs);
                ++work_;
                if (blockHigh_[c][u] - ticks > tolerance_ || ticks - blockLow_[c][u] > tolerance_)
                    return false;
                ms += kUnitMs;
                continue;
            }
            ++work_;
            if (std::llabs(ref_.at(c, ms) - ticks) > tolerance_)
                return false;
            ++ms;
        }
        return true;
    }

    // Whether the trial's servo stands at its position for good.
    bool standing(const Trial &trial) const
    {
        return trial.servo.settled() && trial.servo.lowest() == qint64(trial.target) * tpu_;
    }

    // Follows `trial` to the start of `toMs`, checking every millisecond not
    // yet checked; false once it strays.
    bool follow(Trial &trial, int c, int toMs)
    {
        if (standing(trial)) {
            if (!standsWithin(c, trial.servo.lowest(), trial.checkedMs + 1, toMs))
                return false;
            trial.checkedMs = std::max(trial.checkedMs, toMs);
            trial.ms = std::max(trial.ms, toMs);
            return true;
        }
        for (; trial.ms < toMs; ++trial.ms) {
            trial.servo.advance(trial.ms);
            ++work_;
            if (trial.ms + 1 > trial.checkedMs) {
                trial.checkedMs = trial.ms + 1;
                if (!within(trial.servo, c, trial.checkedMs))
                    return false;
            }
        }
        return true;
    }

    // Checks `trial` on to `lastMs` without moving it on.
    bool holdsTo(Trial &trial, int c, int lastMs)
    {
        if (trial.checkedMs >= lastMs)
            return true;
        if (standing(trial)) {
            if (!standsWithin(c, trial.servo.lowest(), trial.checkedMs + 1, lastMs))
                return false;
            trial.checkedMs = lastMs;
            return true;
        }
        Trial ahead = trial;
        for (; ahead.ms < lastMs; ++ahead.ms) {
            ahead.servo.advance(ahead.ms);
            ++work_;
            if (!within(ahead.servo, c, ahead.ms + 1))
                return false;
        }
        trial.checkedMs = lastMs;
        return true;
    }

    // Channel `c`'s servos from `edge` on, one for each position worth
    // following (trials_[c]).
    void begin(const Edge &edge, int c)
    {
        const int dueMs = edge.unit * kUnitMs;
        const ChannelWindow window = edge.line.window(dueMs, c);
        // Kept between calls, so that its room is not asked for again each time.
        std::vector<Trial> &trials = trials_[std::size_t(c)];
        trials.clear();
        const ChannelStates &from = edge.states[c];
        // A position the servo surely stands at by the end of the first unit
        // must be within the tolerance of the reference there. Positions too
        // far to reach in the first unit turn the servo the same way at the
        // same speed all through it: the nearest of them is followed for the
        // others there, and they are followed only when it holds.
        const int firstEndMs = dueMs + kUnitMs;
        const qint64 firstEnd = ref_.at(c, firstEndMs);
        const qint64 turn = ServoSpeed::kTicksPerMs;
        const qint64 reach = turn * kUnitMs;
        const qint64 lost = turn * std::max(0, window.byMs - dueMs);
        const qint64 left = turn * std::max(0, firstEndMs - window.byMs);
        for (std::size_t i = 0; i < from.size() && work_ <= budget_; ++i) {
            const ChannelEnvelope &servo = from[i].servo;
            const auto trial = [&](int p) {
                Trial t{servo, int(i), p, dueMs, dueMs};
                t.servo.arrive(window, p);
                ++work_;
                return t;
            };
            const qint64 force = qint64(servo.inForce()) * tpu_;
            const qint64 top = std::max(servo.highest(), force) + reach;
            const qint64 bottom = std::min(servo.lowest(), force) - reach;
            int lowest = 0;
            int highest = kPositions - 1;
            while (servo.settled() && lowest < kPositions && qint64(lowest) * tpu_ < bottom)
                ++lowest;
            while (servo.settled() && highest >= 0 && qint64(highest) * tpu_ > top)
                --highest;
            for (int p = lowest; p <= highest; ++p) {
                const qint64 ticks = qint64(p) * tpu_;
                const bool stands = std::max(std::llabs(ticks - servo.lowest()),
                                             std::llabs(ticks - servo.highest())) +
                                        lost <=
                                    left;
                if (!stands || std::llabs(ticks - firstEnd) <= tolerance_)
                    trials.push_back(trial(p));
            }
            const auto farOnes = [&](int nearest, int last, int by) {
                Trial t = trial(nearest);
                if (!follow(t, c, firstEndMs))
                    return;
                for (int p = nearest; p != last + by; p += by)
                    trials.push_back(trial(p));
            };
            if (lowest > 0)
                farOnes(lowest - 1, 0, -1);
            if (highest < kPositions - 1)
                farOnes(highest + 1, kPositions - 1, 1);
        }
    }

    // Channel `c`'s states at the end of a step from `edge` of `units`
    // units, its servos followed there from the step's `units` - 1; false
    // when no position keeps it within the tolerance.
    bool extend(const Edge &edge, int c, int units, ChannelStates &states)
    {
        std::vector<Trial> &trials = trials_[std::size_t(c)];
        const int dueMs = edge.unit * kUnitMs;
        const int firstMs = std::clamp(edge.line.window(dueMs, c).fromMs + 1, dueMs + 1, lastMs_);
        {
            const int endMs = dueMs + units * kUnitMs;
            const int lastMs = std::max(
                std::clamp(edge.line.latestNextMs(dueMs, units, c), endMs, lastMs_), firstMs);
            std::size_t kept = 0;
            for (Trial &t : trials) {
                if (follow(t, c, std::min(endMs, lastMs_)) && holdsTo(t, c, lastMs))
                    trials[kept++] = t;
            }
            trials.resize(kept);
            if (trials.empty())
                return false;
            work_ += qint64(trials.size()); // sorting them out, each
            // Servos heading for one position from where they stand alike are
            // one from here on; servos heading for different positions are
            // never alike.
            const auto byTarget = [](const Trial &a, const Trial &b) {
                return a.target != b.target ? a.target < b.target : a.from < b.from;
            };
            if (!std::is_sorted(trials.begin(), trials.end(), byTarget))
                std::sort(trials.begin(), trials.end(), byTarget);
            kept = 0;
            std::size_t group = 0;
            for (std::size_t i = 0; i < trials.size(); ++i) {
                if (kept == 0 || trials[kept - 1].target != trials[i].target)
                    group = kept;
                bool same = false;
                for (std::size_t j = group; j < kept && !same; ++j)
                    same = trials[j].servo == trials[i].servo;
                if (!same)
                    trials[kept++] = trials[i];
            }
            trials.resize(kept);
            states.clear();
            states.reserve(trials.size());
            for (const Trial &t : trials) {
                ChannelEnvelope at = t.servo;
                at.settle(endMs);
                states.push_back({at, t.from, t.target});
            }
            // The position nearest to the reference at the step's end first:
            // the steps are made of the first states that lead on.
            const qint64 endRef = ref_.at(c, endMs);
            std::stable_sort(states.begin(), states.end(),
                             [&](const ChannelState &a, const ChannelState &b) {
                                 return std::llabs(qint64(a.target) * tpu_ - endRef) <
                                        std::llabs(qint64(b.target) * tpu_ - endRef);
                             });
        }
        return true;
    }

    // Every edge one step on from `e` that no edge reached so far covers
    // goes into `next`; the index of one at the end of the recording, or -1.
    int expand(int e, std::vector<int> &next)
    {
        const int unit = edges_[std::size_t(e)].unit;
        int limit = std::min(ref_.units() - unit, kMaxStepUnits);
        // The channels step by step together, as far as every one of them
        // keeps within the tolerance.
        std::array<std::vector<ChannelStates>, kChannels> reached;
        for (const int c : moving_) {
            begin(edges_[std::size_t(e)], c);
            if (work_ > budget_)
                return -1;
        }
        int units = 0;
        for (bool all = true; all && units < limit && work_ <= budget_;) {
            for (const int c : moving_) {
                ChannelStates states;
                all = extend(edges_[std::size_t(e)], c, units + 1, states);
                if (!all)
                    break;
                reached[c].push_back(std::move(states));
            }
            if (all)
                ++units;
        }
        limit = units;
        if (limit == 0 || work_ > budget_)
            return -1;
        LineTiming line = edges_[std::size_t(e)].line;
        line.sent(unit * kUnitMs);
        for (int units = limit; units >= 1; --units) {
            Edge edge{unit + units, e, line, {}, false};
            for (const int c : moving_)
                edge.states[c] = std::move(reached[c][std::size_t(units - 1)]);
            if (!place(std::move(edge), next))
                continue;
            if (unit + units == ref_.units())
                return int(edges_.size()) - 1;
        }
        return -1;
    }

    // Keeps `edge` unless an edge reached so far at its unit covers it;
    // drops the edges of this round it covers.
    bool place(Edge edge, std::vector<int> &next)
    {
        std::vector<int> &here = atUnit_[std::size_t(edge.unit)];
        const int dueMs = edge.unit * kUnitMs;
        const auto covering = [&](const Edge &more, const Edge &fewer) {
            if (!more.line.sameFrom(fewer.line, dueMs))
                return false;
            for (const int c : moving_) {
                if (!covers(more.states[c], fewer.states[c]))
                    return false;
            }
            return true;
        };
        int open = 0;
        for (const int other : here) {
            if (edges_[std::size_t(other)].dropped)
                continue;
            if (covering(edges_[std::size_t(other)], edge))
                return false;
            ++open;
        }
        if (open >= edgesPerUnit_)
            return false;
        const int index = int(edges_.size());
        for (const int other : next) {
            Edge &o = edges_[std::size_t(other)];
            if (o.unit == edge.unit && !o.dropped && covering(edge, o))
                o.dropped = true;
        }
        edges_.push_back(std::move(edge));
        here.push_back(index);
        next.push_back(index);
        return true;
    }

    std::vector<ReducedStep> stepsTo(int end) const
    {
        std::vector<ReducedStep> steps;
        std::array<int, kChannels> state{};
        for (int e = end; edges_[std::size_t(e)].parent >= 0; e = edges_[std::size_t(e)].parent) {
            const Edge &edge = edges_[std::size_t(e)];
            ReducedStep step;
            step.units = edge.unit - edges_[std::size_t(edge.parent)].unit;
            step.positions = ref_.start();
            for (const int c : moving_) {
                const ChannelState &s = edge.states[c][std::size_t(state[c])];
                step.positions[c] = std::uint8_t(s.target);
                state[c] = s.from;
            }
            steps.push_back(step);
        }
        std::reverse(steps.begin(), steps.end());
        return steps;
    }

    const ReferenceMotion &ref_;
    const qint64 tpu_;
    const qint64 tolerance_;
    const int lastMs_;
    const qint64 budget_;
    const int edgesPerUnit_;
    qint64 work_ = 0;
    std::vector<int> moving_;
    std::array<std::vector<qint64>, kChannels> blockLow_;
    std::array<std::vector<qint64>, kChannels> blockHigh_;
    std::deque<Edge> edges_;
    std::array<std::vector<Trial>, kChannels> trials_;
    std::vector<std::vector<int>> atUnit_;
};

} // namespace

Reduction ExactReduction::reduce(const ReferenceMotion &reference, double toleranceDegrees)
{
    ExactSearch exact = search(reference, toleranceDegrees, kRecordingBudget);
    if (!exact.steps)
        return PathReduction::reduce(reference, toleranceDegrees);
    Reduction result;
    result.steps = std::move(*exact.steps);
    result.largestDeviation = PathReduction::deviation(reference, result.steps);
    return result;
}

ExactSearch ExactReduction::search(const ReferenceMotion &reference, double toleranceDegrees,
                                   qint64 workBudget, int edgesPerUnit)
{
    return Search(reference, toleranceDegrees, workBudget, std::max(edgesPerUnit, 1)).run();
}

} // namespace seq
