#include "recording/TakeTrimming.h"

#include "recording/PathReduction.h"

#include <algorithm>

namespace seq {

namespace {

constexpr qint64 kUnitNs = 20'000'000;
constexpr int kUnitMs = 20;

// The first and the last millisecond at which some servo of `reference`
// moves (it stands elsewhere than the millisecond before); none: {0, 0}.
std::pair<int, int> movingSpan(const ReferenceMotion &reference)
{
    const int lastMs = reference.units() * kUnitMs;
    int first = lastMs + 1;
    int last = 0;
    for (int c = 0; c < kChannels; ++c) {
        if (reference.still(c))
            continue;
        for (int ms = 1; ms <= lastMs; ++ms) {
            if (reference.at(c, ms) != reference.at(c, ms - 1)) {
                first = std::min(first, ms);
                break;
            }
        }
        for (int ms = lastMs; ms >= 1; --ms) {
            if (reference.at(c, ms) != reference.at(c, ms - 1)) {
                last = std::max(last, ms);
                break;
            }
        }
    }
    return last == 0 ? std::pair{0, 0} : std::pair{first, last};
}

// The units of still pose kept before the move: one, or as many as a played
// step's message may keep the line busy (more than eight channels at 9600
// baud take more than a unit). A shorter lead-in would leave its own
// channels on their way into the move, so that its step could lean towards
// the move, and the move's first step would find the line still taken.
int leadInUnits(const ReplayLine &line)
{
    const qint64 messageNs =
        2 * qint64(std::clamp(line.channels, 1, kChannels)) * std::max<qint64>(line.byteNs, 0);
    return int(std::max<qint64>(1, (messageNs + kUnitNs - 1) / kUnitNs));
}

} // namespace

RecordedPath trimmedTake(const RecordedPath &path, ServoSpeed speed, TakeEnds ends)
{
    RecordedPath trimmed;
    trimmed.start = path.start;
    trimmed.line = path.line;
    trimmed.startNs = path.startNs;
    trimmed.endNs = path.startNs;
    if (path.writes.empty())
        return trimmed;
    const ReferenceMotion reference(path, speed);
    const auto [firstMs, lastMs] = movingSpan(reference);
    if (lastMs == 0)
        return trimmed; // nothing moved

    // The servos first move in unit (firstMs - 1) / 20: the lead-in's units
    // of the pose before it stay. Until then every channel is commanded
    // where it stood.
    const int moveUnit = (firstMs - 1) / kUnitMs;
    const int fromUnit =
        ends == TakeEnds::Both ? std::max(moveUnit - leadInUnits(path.line), 0) : 0;
    const int toUnit = (lastMs + kUnitMs - 1) / kUnitMs;
    trimmed.startNs = path.startNs + qint64(fromUnit) * kUnitNs;
    trimmed.endNs = std::min(path.endNs, path.startNs + qint64(toUnit) * kUnitNs);
    trimmed.writes.reserve(path.writes.size());
    for (const RecordedWrite &write : path.writes) {
        // A write belongs to the unit boundary nearest to it; those before
        // the kept unit and after the end change nothing.
        const qint64 boundaryNs =
            path.startNs +
            (std::max<qint64>(write.timeNs - path.startNs, 0) + kUnitNs / 2) / kUnitNs * kUnitNs;
        if (boundaryNs < trimmed.startNs || write.timeNs > trimmed.endNs)
            continue;
        RecordedWrite kept = write;
        kept.timeNs = std::max(kept.timeNs, trimmed.startNs); // the same boundary
        trimmed.writes.push_back(kept);
    }
    return trimmed;
}

} // namespace seq
