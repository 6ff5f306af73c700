/*
 * Turns a dragged edge into a step duration. snapTarget() picks the closest acceptable target, and
 * snappedEdgeDuration() rounds that, or else the aimed time, to the grid and limits the result.
 */
#include "timeline/EdgeSnap.h"

#include "link/BoardGrid.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace seq {

namespace {

constexpr qint64 kLongestStepMs = std::numeric_limits<std::int16_t>::max();

} // namespace

std::optional<qint64> snapTarget(const EdgeAim &aim,
                                 const std::vector<const EdgeTargets *> &sources)
{
    // Written as a negation so that a NaN reach is turned away too, before llround.
    if (!(aim.withinMs > 0) || !std::isfinite(aim.aimedMs))
        return std::nullopt;
    const qint64 aimed = std::llround(aim.aimedMs);
    const qint64 within = std::llround(aim.withinMs);
    std::optional<qint64> best;
    for (const EdgeTargets *source : sources) {
        if (!source)
            continue;
        const std::optional<qint64> target = source->nearestTarget(aimed, within);
        // The limit is tested on the grid point, where the edge would land.
        if (!target || *target <= aim.stepStartMs ||
            nearestGridPoint(double(*target)) - aim.stepStartMs > kLongestStepMs)
            continue;
        if (!best || std::llabs(*target - aimed) < std::llabs(*best - aimed))
            best = target;
    }
    return best;
}

int snappedEdgeDuration(const EdgeAim &aim, const std::vector<const EdgeTargets *> &sources)
{
    const std::optional<qint64> target = snapTarget(aim, sources);
    const double aimed = std::isfinite(aim.aimedMs) ? aim.aimedMs : double(aim.stepStartMs);
    const qint64 latest = gridPointAtOrBefore(double(aim.stepStartMs + kLongestStepMs));
    // From a start of 0 the latest edge is 32760, the last 20-ms point within 32767.
    const qint64 edge = std::min(nearestGridPoint(target ? double(*target) : aimed), latest);
    return int(std::max<qint64>(edge - aim.stepStartMs, 0));
}

} // namespace seq
