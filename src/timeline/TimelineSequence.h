#pragma once

// One sequence as the timeline takes it: the steps (twelve position bytes, a
// duration, the break flag), what the configuration says of the channels, and
// the servo speeds (one for all channels, or each channel its own). Plain values, filled from the
// shown steps, from a sequence of the store, or by hand. A TimelineStep is
// the timeline's view of a Step: its numbers, and the break flag of its step
// number.

#include "data/Declaration.h"
#include "data/Step.h"
#include "timeline/ServoMotion.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace seq {

struct TimelineStep {
    std::array<std::uint8_t, kChannels> position{}; // of channels 0..11, kCentre is 0 degrees
    int durationMs = 0;
    bool breakSet = false;

    bool operator==(const TimelineStep &) const = default;
};

struct TimelineChannels {
    int count = kChannels;                 // ChannelCount: channels 0..count-1 are shown
    std::array<QString, kChannels> label;  // ChannelLabel
    std::array<int, kChannels> limitMin{}; // ConstraintMin, an offset from kCentre
    std::array<int, kChannels> limitMax{}; // ConstraintMax, an offset from kCentre

    static TimelineChannels from(const Configuration &config);
    bool operator==(const TimelineChannels &) const = default;
};

struct TimelineSequence {
    std::vector<TimelineStep> steps;
    TimelineChannels channels;
    double servoSpeed = ServoSpeed::kDefault; // seconds per 60 degrees, all channels
    // A channel's own speed where it is above 0, servoSpeed where it is not.
    std::array<double, kChannels> channelSpeeds{};

    // The shown steps (the first 256 at most), each with the break flag of
    // its step number as `breakFlag` tells it, and the configuration.
    static TimelineSequence fromSteps(const Steps &steps,
                                      const std::function<bool(int step)> &breakFlag,
                                      const Configuration &config);
    // Steps 0..stepCount-1 of a sequence of the store (which has no breaks).
    static TimelineSequence fromRecord(const SequenceRecord &record, int stepCount,
                                       const TimelineChannels &channels);
};

} // namespace seq
