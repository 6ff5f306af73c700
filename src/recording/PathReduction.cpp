#include "recording/PathReduction.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace seq {

namespace {

constexpr qint64 kUnitNs = 20'000'000;
constexpr int kUnitMs = 20;
constexpr double kLoosestTolerance = 128.0; // degrees: wider than any two positions
constexpr int kCandidates = 7;
constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// How far the servo strays beyond `tolerance` of the reference at `ms` at
// worst (0 or less: within it).
inline qint64 beyond(const ChannelEnvelope &servo, qint64 reference, qint64 tolerance)
{
    return std::max(servo.highest() - reference, reference - servo.lowest()) - tolerance;
}

// The greedy search over one reference at one tolerance.
class Reducer {
public:
    Reducer(const ReferenceMotion &reference, double toleranceDegrees)
        : ref_(reference)
        , tpu_(reference.speed().ticksPerUnit())
        , tolerance_(PathReduction::toleranceTicks(toleranceDegrees, reference.speed()))
        , line_(reference.line())
        , lastMs_(reference.units() * kUnitMs)
    {
        for (int c = 0; c < kChannels; ++c)
            servos_[c] = ChannelEnvelope(qint64(ref_.start()[c]) * tpu_, ref_.start()[c], tpu_);
    }

    std::vector<ReducedStep> run()
    {
        std::vector<ReducedStep> steps;
        int unit = 0;
        while (unit < ref_.units()) {
            const ReducedStep step = next(unit);
            const int dueMs = unit * kUnitMs;
            const int endMs = dueMs + step.units * kUnitMs;
            for (int c = 0; c < kChannels; ++c) {
                ChannelEnvelope &servo = servos_[c];
                servo.arrive(line_.window(dueMs, c), step.positions[c]);
                servo.advance(dueMs, endMs);
                servo.settle(endMs);
            }
            line_.sent(dueMs);
            unit += step.units;
            steps.push_back(step);
        }
        return steps;
    }

private:
    // The longest step from `unit` on that keeps every channel within the
    // tolerance, with its positions.
    ReducedStep next(int unit)
    {
        int units = std::min(ref_.units() - unit, kMaxStepUnits);
        for (int c = 0; c < kChannels; ++c) {
            if (!ref_.still(c))
                units = std::min(units, longest(c, unit, units));
        }
        // Each channel managed `units` or more; the step takes the shortest of
        // them, where one channel may still need a shorter one.
        for (;; --units) {
            ReducedStep step;
            step.units = units;
            bool fits = true;
            for (int c = 0; c < kChannels && fits; ++c) {
                if (ref_.still(c)) {
                    step.positions[c] = ref_.start()[c];
                    continue;
                }
                const int target = fittingTarget(c, unit, units);
                fits = target >= 0;
                step.positions[c] = std::uint8_t(std::max(target, 0));
            }
            if (fits)
                return step;
            if (units == 1)
                return beyondTheTolerance(unit);
        }
    }

    // Even one unit from `unit` keeps some channel beyond the tolerance (the
    // line is too slow for the move): such a channel takes the position that
    // strays least, and the step runs as long as it strays no further while
    // the others keep within the tolerance.
    ReducedStep beyondTheTolerance(int unit)
    {
        std::array<int, kChannels> target{};
        std::array<qint64, kChannels> allowed{};
        for (int c = 0; c < kChannels; ++c) {
            target[c] = ref_.still(c) ? ref_.start()[c] : fittingTarget(c, unit, 1);
            allowed[c] = 0;
            if (target[c] < 0) {
                target[c] = closestTarget(c, unit);
                allowed[c] = worst(c, unit, 1, target[c], kNoLimit);
            }
        }
        const auto holds = [&](int units, ReducedStep &step) {
            step.units = units;
            for (int c = 0; c < kChannels; ++c) {
                int position = target[c];
                if (ref_.still(c)) {
                    // stands where it started
                } else if (allowed[c] > 0) {
                    if (worst(c, unit, units, position, allowed[c]) > allowed[c])
                        return false;
                } else if ((position = fittingTarget(c, unit, units)) < 0) {
                    return false;
                }
                step.positions[c] = std::uint8_t(position);
            }
            return true;
        };
        ReducedStep best;
        holds(1, best); // true by the choice of the positions
        const int limit = std::min(ref_.units() - unit, kMaxStepUnits);
        int good = 1;
        int bad = limit + 1;
        while (good < limit) {
            const int next = std::min(2 * good, limit);
            ReducedStep step;
            if (!holds(next, step)) {
                bad = next;
                break;
            }
            good = next;
            best = step;
        }
        while (bad - good > 1) {
            const int mid = good + (bad - good) / 2;
            ReducedStep step;
            if (holds(mid, step)) {
                good = mid;
                best = step;
            } else {
                bad = mid;
            }
        }
        return best;
    }

    // The longest run of units (at most `limit`) that channel `c` can follow
    // from `unit` with one position: doubling, then halving the gap.
    int longest(int c, int unit, int limit)
    {
        int good = 1; // the position commanded at the start fits one unit, but for the line
        while (good < limit) {
            const int next = std::min(2 * good, limit);
            if (fittingTarget(c, unit, next) < 0)
                return bisect(c, unit, good, next);
            good = next;
        }
        return good;
    }

    int bisect(int c, int unit, int good, int bad)
    {
        while (bad - good > 1) {
            const int mid = good + (bad - good) / 2;
            if (fittingTarget(c, unit, mid) >= 0)
                good = mid;
            else
                bad = mid;
        }
        return good;
    }

    // The milliseconds over which channel `c` follows a step of `units` from
    // `unit`: from where the step may first reach it to where the next one
    // may still be missing (within the recording).
    struct Span {
        int firstMs;
        int lastMs;
    };
    Span span(int c, int unit, int units) const
    {
        const int dueMs = unit * kUnitMs;
        const int firstMs = std::clamp(line_.window(dueMs, c).fromMs + 1, dueMs + 1, lastMs_);
        const int lastMs =
            std::clamp(line_.latestNextMs(dueMs, units, c), (unit + units) * kUnitMs, lastMs_);
        return {firstMs, std::max(firstMs, lastMs)};
    }

    // The positions worth trying for channel `c` over `units` units from
    // `unit`, best first; how many there are.
    int candidates(int c, int unit, int units, std::array<int, kCandidates> &out) const
    {
        const Span s = span(c, unit, units);
        // The reference's range over the step, and on to where the next
        // step may still be missing.
        const int ownLastMs = std::max(s.firstMs, (unit + units) * kUnitMs);
        qint64 low = ref_.at(c, s.firstMs);
        qint64 high = low;
        for (int ms = s.firstMs + 1; ms <= ownLastMs; ++ms) {
            const qint64 t = ref_.at(c, ms);
            low = std::min(low, t);
            high = std::max(high, t);
        }
        qint64 lowOn = low;
        qint64 highOn = high;
        for (int ms = ownLastMs + 1; ms <= s.lastMs; ++ms) {
            const qint64 t = ref_.at(c, ms);
            lowOn = std::min(lowOn, t);
            highOn = std::max(highOn, t);
        }
        const int end = ref_.commanded(c, unit + units - 1);
        const int begin = ref_.commanded(c, unit);
        int count = 0;
        const auto add = [&](int target) {
            target = std::clamp(target, 0, 255);
            if (std::find(out.begin(), out.begin() + count, target) == out.begin() + count)
                out[count++] = target;
        };
        if (high - low > 2 * tolerance_ + 2 * tpu_) {
            // No position can cover the range; only chasing the reference
            // (its own commands) might.
            add(end);
            add(begin);
        } else {
            const double middle = double(low + high) / 2.0 / double(tpu_);
            add(int(std::lround(middle)));
            add(int(std::floor(middle)));
            add(int(std::ceil(middle)));
            add(end);
            add(begin);
        }
        if (!line_.ideal()) {
            // On a line the next step may reach the servo late: leading
            // towards where the reference goes meanwhile, or heading for its
            // next command, may make up for it.
            add(int(std::lround(double(lowOn + highOn) / 2.0 / double(tpu_))));
            if (unit + units < ref_.units())
                add(ref_.commanded(c, unit + units));
        }
        return count;
    }

    // A position for channel `c` over `units` units from `unit` that keeps
    // it within the tolerance; -1 when none of the candidates does.
    int fittingTarget(int c, int unit, int units) const
    {
        std::array<int, kCandidates> tried{};
        const int count = candidates(c, unit, units, tried);
        for (int i = 0; i < count; ++i) {
            if (worst(c, unit, units, tried[i], 0) <= 0)
                return tried[i];
        }
        return -1;
    }

    // Of the candidates for one unit, the one that strays least.
    int closestTarget(int c, int unit) const
    {
        std::array<int, kCandidates> tried{};
        const int count = candidates(c, unit, 1, tried);
        int best = tried[0];
        qint64 least = worst(c, unit, 1, best, kNoLimit);
        for (int i = 1; i < count; ++i) {
            const qint64 w = worst(c, unit, 1, tried[i], kNoLimit);
            if (w < least) {
                least = w;
                best = tried[i];
            }
        }
        return best;
    }

    // How far beyond the tolerance channel `c` strays at worst with `target`
    // for `units` units from `unit` (0 or less: it stays within); once it is
    // more than `enough`, that excess.
    qint64 worst(int c, int unit, int units, int target, qint64 enough) const
    {
        ChannelEnvelope servo = servos_[c];
        const int dueMs = unit * kUnitMs;
        servo.arrive(line_.window(dueMs, c), target);
        const int lastMs = span(c, unit, units).lastMs;
        qint64 most = std::numeric_limits<qint64>::min();
        int ms = dueMs + 1;
        for (; ms <= lastMs && !servo.settled(); ++ms) {
            servo.advance(ms - 1);
            const qint64 off = beyond(servo, ref_.at(c, ms), tolerance_);
            if (off > enough)
                return off;
            most = std::max(most, off);
        }
        // Every step has surely arrived: one servo, heading for `target`.
        qint64 ticks = servo.lowest();
        const qint64 goal = qint64(target) * tpu_;
        for (; ms <= lastMs; ++ms) {
            ticks = servoTowards(ticks, goal);
            const qint64 off = std::llabs(ticks - ref_.at(c, ms)) - tolerance_;
            if (off > enough)
                return off;
            most = std::max(most, off);
        }
        return most;
    }

    const ReferenceMotion &ref_;
    const qint64 tpu_;
    const qint64 tolerance_;
    LineTiming line_;
    const int lastMs_;
    std::array<ChannelEnvelope, kChannels> servos_; // where the steps so far left each servo
};

} // namespace

ReferenceMotion::ReferenceMotion(const RecordedPath &path, ServoSpeed speed)
    : speed_(speed)
    , line_(path.line)
    , start_(path.start)
{
    const qint64 length = std::max<qint64>(path.durationNs(), 0);
    units_ = int(std::clamp<qint64>((length + kUnitNs - 1) / kUnitNs, 1, 1 << 24));

    for (int c = 0; c < kChannels; ++c)
        commanded_[c].assign(std::size_t(units_), start_[c]);
    // Each write from the boundary nearest to it on; a later write of the
    // same boundary replaces an earlier one.
    std::array<std::vector<std::pair<int, std::uint8_t>>, kChannels> changes;
    for (const RecordedWrite &w : path.writes) {
        if (w.channel < 0 || w.channel >= kChannels)
            continue;
        const qint64 at = std::max<qint64>(w.timeNs - path.startNs, 0);
        const int unit = int(std::min<qint64>((at + kUnitNs / 2) / kUnitNs, units_ - 1));
        changes[w.channel].push_back({unit, w.position});
    }
    const qint64 tpu = speed_.ticksPerUnit();
    for (int c = 0; c < kChannels; ++c) {
        // The writes come in time order, so their boundaries do too.
        std::vector<std::uint8_t> &commanded = commanded_[c];
        std::uint8_t position = start_[c];
        std::size_t next = 0;
        for (int unit = 0; unit < units_; ++unit) {
            while (next < changes[c].size() && changes[c][next].first <= unit)
                position = changes[c][next++].second;
            commanded[std::size_t(unit)] = position;
        }

        std::vector<qint64> &samples = samples_[c];
        samples.resize(std::size_t(units_) * kUnitMs + 1);
        qint64 ticks = qint64(start_[c]) * tpu;
        samples[0] = ticks;
        bool still = true;
        for (int ms = 1; ms < int(samples.size()); ++ms) {
            ticks = servoTowards(ticks, qint64(commanded[std::size_t((ms - 1) / kUnitMs)]) * tpu);
            samples[std::size_t(ms)] = ticks;
            still = still && ticks == samples[0];
        }
        still_[c] = still;
    }
}

Reduction PathReduction::reduce(const ReferenceMotion &reference, double toleranceDegrees)
{
    Reduction result;
    result.steps = Reducer(reference, toleranceDegrees).run();
    result.largestDeviation = deviation(reference, result.steps);
    return result;
}

qint64 PathReduction::toleranceTicks(double degrees, ServoSpeed speed)
{
    const double units = std::max(0.0, degrees) / kDegreesPerUnit;
    return qint64(std::floor(units * double(speed.ticksPerUnit()) + 1e-6));
}

double PathReduction::deviation(const ReferenceMotion &reference,
                                const std::vector<ReducedStep> &steps)
{
    const qint64 tpu = reference.speed().ticksPerUnit();
    const int lastMs = reference.units() * kUnitMs;
    qint64 worst = 0;
    for (int c = 0; c < kChannels; ++c) {
        LineTiming line(reference.line());
        ChannelEnvelope servo(qint64(reference.start()[c]) * tpu, reference.start()[c], tpu);
        int ms = 0;
        for (const ReducedStep &step : steps) {
            if (ms >= lastMs)
                break;
            servo.arrive(line.window(ms, c), step.positions[c]);
            line.sent(ms);
            const int endMs = std::min(ms + step.units * kUnitMs, lastMs);
            for (; ms < endMs; ++ms) {
                servo.advance(ms);
                worst = std::max(worst, beyond(servo, reference.at(c, ms + 1), 0));
            }
            servo.settle(endMs);
        }
        // A shorter run of steps holds its last positions.
        for (; ms < lastMs; ++ms) {
            servo.advance(ms);
            worst = std::max(worst, beyond(servo, reference.at(c, ms + 1), 0));
        }
    }
    return double(worst) / double(tpu) * kDegreesPerUnit;
}

std::optional<double> PathReduction::tightestFitting(const ReferenceMotion &reference, int room)
{
    if (room <= 0)
        return std::nullopt;
    const auto count = [&](int tenths) {
        return int(Reducer(reference, tenths / 10.0).run().size());
    };
    return tightestTolerance(-1, int(kLoosestTolerance * 10),
                             [&](int tenths) { return count(tenths) <= room; });
}

std::optional<double> PathReduction::tightestTolerance(int failsTenths, int loosestTenths,
                                                       const std::function<bool(int)> &fits)
{
    int bad = failsTenths;
    int good = loosestTenths;
    if (!fits(good))
        return std::nullopt;
    while (good - bad > 1) {
        const int mid = bad + (good - bad) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    return good / 10.0;
}

QString PathReduction::refusal(int needed, double toleranceDegrees, int room,
                               std::optional<double> fitting)
{
    const QString needs =
        QCoreApplication::translate("PathReduction",
                                    "The recording needs %1 steps at a tolerance of %2 °, "
                                    "but only %3 more fit in the sequence and the flash.")
            .arg(needed)
            .arg(toleranceDegrees)
            .arg(room);
    if (!fitting)
        return needs + QLatin1Char(' ') +
               QCoreApplication::translate("PathReduction",
                                           "It is too long for them at any tolerance.");
    return needs + QLatin1Char(' ') +
           QCoreApplication::translate("PathReduction", "A tolerance of %1 ° would fit.")
               .arg(*fitting);
}

} // namespace seq
