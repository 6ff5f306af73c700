#pragma once

// A performed move as the board was sent it: where the channels stood when
// the recording began, then every position written to the port with its time
// on the monotonic clock (MonotonicTimer::nowNs), in the order written.

#include "data/Declaration.h"
#include "recording/ReplayLine.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace seq {

struct RecordedWrite {
    qint64 timeNs = 0; // on the monotonic clock
    int channel = 0;   // 0..11
    std::uint8_t position = kCentre;

    bool operator==(const RecordedWrite &) const = default;
};

struct RecordedPath {
    // Where each channel stood when the recording began.
    std::array<std::uint8_t, kChannels> start{};
    qint64 startNs = 0;
    qint64 endNs = 0;
    std::vector<RecordedWrite> writes; // times within startNs .. endNs, in order
    // The line its steps will be played back on; none (the default) takes
    // every step as reaching the board whole at its start.
    ReplayLine line;

    qint64 durationNs() const { return endNs - startNs; }
};

} // namespace seq
