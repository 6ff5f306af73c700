#pragma once

// One sequence as the timeline takes it: the steps (twelve position bytes, a
// duration, the break flag), what the configuration says of the channels, and
// the servo speeds (one for all channels, or each channel its own). Plain values, filled from the
// edit buffer, from a sequence of the store, or by hand.

#include "data/Declaration.h"
#include "timeline/ServoMotion.h"

#include <QString>

#include <array>
#include <cstdint>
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

    // Steps 0..stepCount-1 of the edit buffer (rows 0..11 the positions, 12
    // the duration, 13 the break flag) and the configuration.
    static TimelineSequence fromEditBuffer(const EditState &edit, const Configuration &config,
                                           int stepCount);
    // Steps 0..stepCount-1 of a sequence of the store (which has no breaks).
    static TimelineSequence fromRecord(const SequenceRecord &record, int stepCount,
                                       const TimelineChannels &channels);
};

} // namespace seq
