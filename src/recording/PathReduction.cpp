#include "recording/PathReduction.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace seq {

namespace {

constexpr qint64 kUnitNs = 20'000'000;
constexpr int kUnitMs = 20;
constexpr double kLoosestTolerance = 128.0; // degrees: wider than any two positions

// One millisecond of a servo turning from `ticks` towards `target` ticks.
inline qint64 approach(qint64 ticks, qint64 target)
{
    constexpr qint64 perMs = ServoSpeed::kTicksPerMs;
    if (ticks < target)
        return std::min(ticks + perMs, target);
    return std::max(ticks - perMs, target);
}

qint64 toleranceTicks(double degrees, ServoSpeed speed)
{
    const double units = std::max(0.0, degrees) / kDegreesPerUnit;
    return qint64(std::floor(units * double(speed.ticksPerUnit()) + 1e-6));
}

// The greedy search over one reference at one tolerance.
class Reducer {
public:
    Reducer(const ReferenceMotion &reference, double toleranceDegrees)
        : ref_(reference)
        , tpu_(reference.speed().ticksPerUnit())
        , tolerance_(toleranceTicks(toleranceDegrees, reference.speed()))
    {
        for (int c = 0; c < kChannels; ++c)
            ticks_[c] = qint64(ref_.start()[c]) * tpu_;
    }

    std::vector<ReducedStep> run()
    {
        std::vector<ReducedStep> steps;
        int unit = 0;
        while (unit < ref_.units()) {
            const ReducedStep step = next(unit);
            for (int c = 0; c < kChannels; ++c)
                ticks_[c] = endOf(c, step.units, step.positions[c]);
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
            if (fits || units == 1)
                return step;
        }
    }

    // The longest run of units (at most `limit`) that channel `c` can follow
    // from `unit` with one position: doubling, then halving the gap.
    int longest(int c, int unit, int limit)
    {
        int good = 1; // the position commanded at the start always fits one unit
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

    // A position for channel `c` over `units` units from `unit` that keeps
    // it within the tolerance; -1 when none of the candidates does.
    int fittingTarget(int c, int unit, int units)
    {
        const int firstMs = unit * kUnitMs + 1;
        const int lastMs = (unit + units) * kUnitMs;
        qint64 low = ref_.at(c, firstMs);
        qint64 high = low;
        for (int ms = firstMs + 1; ms <= lastMs; ++ms) {
            const qint64 t = ref_.at(c, ms);
            low = std::min(low, t);
            high = std::max(high, t);
        }
        if (high - low > 2 * tolerance_ + 2 * tpu_) {
            // No position can cover the range; only chasing the reference
            // (its own commands) might.
            const int end = ref_.commanded(c, unit + units - 1);
            if (fits(c, unit, units, end))
                return end;
            const int begin = ref_.commanded(c, unit);
            return begin != end && fits(c, unit, units, begin) ? begin : -1;
        }
        const double middle = double(low + high) / 2.0 / double(tpu_);
        const int down = std::clamp(int(std::floor(middle)), 0, 255);
        const int up = std::clamp(int(std::ceil(middle)), 0, 255);
        const int candidates[] = {int(std::lround(middle)), down, up,
                                  ref_.commanded(c, unit + units - 1), ref_.commanded(c, unit)};
        int tried[5];
        int count = 0;
        for (int target : candidates) {
            target = std::clamp(target, 0, 255);
            if (std::find(tried, tried + count, target) != tried + count)
                continue;
            tried[count++] = target;
            if (fits(c, unit, units, target))
                return target;
        }
        return -1;
    }

    bool fits(int c, int unit, int units, int target) const
    {
        qint64 ticks = ticks_[c];
        const qint64 goal = qint64(target) * tpu_;
        const int firstMs = unit * kUnitMs + 1;
        const int lastMs = (unit + units) * kUnitMs;
        for (int ms = firstMs; ms <= lastMs; ++ms) {
            ticks = approach(ticks, goal);
            if (std::llabs(ticks - ref_.at(c, ms)) > tolerance_)
                return false;
        }
        return true;
    }

    qint64 endOf(int c, int units, int target) const
    {
        qint64 ticks = ticks_[c];
        const qint64 goal = qint64(target) * tpu_;
        const qint64 reach = qint64(units) * kUnitMs * ServoSpeed::kTicksPerMs;
        if (std::llabs(goal - ticks) <= reach)
            return goal;
        return ticks < goal ? ticks + reach : ticks - reach;
    }

    const ReferenceMotion &ref_;
    const qint64 tpu_;
    const qint64 tolerance_;
    std::array<qint64, kChannels> ticks_{}; // where the steps so far left each servo
};

} // namespace

ReferenceMotion::ReferenceMotion(const RecordedPath &path, ServoSpeed speed)
    : speed_(speed)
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
            ticks = approach(ticks, qint64(commanded[std::size_t((ms - 1) / kUnitMs)]) * tpu);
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

double PathReduction::deviation(const ReferenceMotion &reference,
                                const std::vector<ReducedStep> &steps)
{
    const qint64 tpu = reference.speed().ticksPerUnit();
    const int lastMs = reference.units() * kUnitMs;
    qint64 worst = 0;
    for (int c = 0; c < kChannels; ++c) {
        qint64 ticks = qint64(reference.start()[c]) * tpu;
        qint64 goal = ticks;
        std::size_t step = 0;
        int stepEndMs = 0;
        for (int ms = 1; ms <= lastMs; ++ms) {
            if (ms > stepEndMs && step < steps.size()) {
                goal = qint64(steps[step].positions[c]) * tpu;
                stepEndMs += steps[step].units * kUnitMs;
                ++step;
            }
            ticks = approach(ticks, goal);
            worst = std::max(worst, std::llabs(ticks - reference.at(c, ms)));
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
    int bad = -1;
    int good = int(kLoosestTolerance * 10);
    if (count(good) > room)
        return std::nullopt;
    while (good - bad > 1) {
        const int mid = bad + (good - bad) / 2;
        if (count(mid) <= room)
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
