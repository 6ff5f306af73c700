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
    Search(const ReferenceMotion &reference, double toleranceDegrees, qint64 budget)
        : ref_(reference)
        , tpu_(reference.speed().ticksPerUnit())
        , tolerance_(PathReduction::toleranceTicks(toleranceDegrees, reference.speed()))
        , lastMs_(reference.units() * kUnitMs)
        , budget_(budget)
        , atUnit_(std::size_t(reference.units()) + 1)
    {
        for (int c = 0; c < kChannels; ++c) {
            if (!ref_.still(c))
                moving_.push_back(c);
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

    // Follows `trial` to the start of `toMs`, checking every millisecond not
    // yet checked; false once it strays.
    bool follow(Trial &trial, int c, int toMs)
    {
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

    // Channel `c`'s states at the end of a step from `edge` of 1, 2, ...
    // units, as long as any position keeps it within the tolerance (at most
    // `limit` units).
    std::vector<ChannelStates> reach(const Edge &edge, int c, int limit)
    {
        const int dueMs = edge.unit * kUnitMs;
        const ChannelWindow window = edge.line.window(dueMs, c);
        const int firstMs = std::clamp(window.fromMs + 1, dueMs + 1, lastMs_);
        std::vector<Trial> trials;
        const ChannelStates &from = edge.states[c];
        trials.reserve(from.size() * kPositions);
        for (std::size_t i = 0; i < from.size(); ++i) {
            for (int p = 0; p < kPositions; ++p) {
                Trial t{from[i].servo, int(i), p, dueMs, dueMs};
                t.servo.arrive(window, p);
                trials.push_back(t);
            }
        }
        std::vector<ChannelStates> out;
        for (int units = 1; units <= limit && !trials.empty(); ++units) {
            const int endMs = dueMs + units * kUnitMs;
            const int lastMs = std::max(
                std::clamp(edge.line.latestNextMs(dueMs, units, c), endMs, lastMs_), firstMs);
            ChannelStates states;
            std::size_t kept = 0;
            for (Trial &t : trials) {
                if (!follow(t, c, std::min(endMs, lastMs_)) || !holdsTo(t, c, lastMs))
                    continue;
                ChannelEnvelope at = t.servo;
                at.settle(endMs);
                if (!contains(states, at))
                    states.push_back({at, t.from, t.target});
                trials[kept++] = t;
            }
            trials.resize(kept);
            if (states.empty())
                break;
            out.push_back(std::move(states));
        }
        return out;
    }

    // Every edge one step on from `e` that no edge reached so far covers
    // goes into `next`; the index of one at the end of the recording, or -1.
    int expand(int e, std::vector<int> &next)
    {
        const int unit = edges_[std::size_t(e)].unit;
        int limit = std::min(ref_.units() - unit, kMaxStepUnits);
        std::array<std::vector<ChannelStates>, kChannels> reached;
        for (const int c : moving_) {
            reached[c] = reach(edges_[std::size_t(e)], c, limit);
            limit = std::min(limit, int(reached[c].size()));
            if (limit == 0 || work_ > budget_)
                return -1;
        }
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
        for (const int other : here) {
            if (!edges_[std::size_t(other)].dropped && covering(edges_[std::size_t(other)], edge))
                return false;
        }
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
    qint64 work_ = 0;
    std::vector<int> moving_;
    std::deque<Edge> edges_;
    std::vector<std::vector<int>> atUnit_;
};

} // namespace

ExactSearch ExactReduction::search(const ReferenceMotion &reference, double toleranceDegrees,
                                   qint64 workBudget)
{
    return Search(reference, toleranceDegrees, workBudget).run();
}

} // namespace seq
