#pragma once

// Sequences for the timeline's tests: twelve channels at the centre but the
// ones a test moves, labelled and limited as the default configuration has them.

#include "timeline/TimelineSequence.h"

#include <QList>

#include <algorithm>

namespace seq::test {

// What the edit buffer's steps 0..stepCount-1 say, read from its rows (0..11
// the positions, 12 the duration, 13 the break flag): the check of what the
// timeline shows against the store's side of the model.
inline TimelineSequence timelineFromEditBuffer(const EditState &edit, const Configuration &config,
                                               int stepCount)
{
    TimelineSequence sequence;
    sequence.channels = TimelineChannels::from(config);
    const int count = std::clamp(stepCount, 0, kSteps);
    sequence.steps.resize(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const auto &rows = edit.EditBuffer[std::size_t(k)];
        TimelineStep &step = sequence.steps[std::size_t(k)];
        for (int c = 0; c < kChannels; ++c)
            step.position[std::size_t(c)] = std::uint8_t(std::clamp(rows[std::size_t(c)], 0, 255));
        step.durationMs = rows[kTimeRow];
        step.breakSet = rows[kBreakRow] == 1;
    }
    return sequence;
}

inline TimelineChannels defaultTimelineChannels()
{
    TimelineChannels channels;
    for (int c = 0; c < kChannels; ++c) {
        channels.label[c] = QStringLiteral("Ch%1").arg(c);
        channels.limitMin[c] = -127;
        channels.limitMax[c] = 127;
    }
    return channels;
}

// One step per duration, every channel at the centre but channel 0 (`ch0`, one
// position per step) and channel 1 (`ch1`, when given).
inline TimelineSequence timelineSequence(const QList<int> &durations, const QList<int> &ch0,
                                         const QList<int> &ch1 = {},
                                         double speed = ServoSpeed::kDefault)
{
    TimelineSequence s;
    s.channels = defaultTimelineChannels();
    s.servoSpeed = speed;
    for (int k = 0; k < durations.size(); ++k) {
        TimelineStep step;
        step.position.fill(kCentre);
        step.position[0] = std::uint8_t(ch0.value(k, kCentre));
        step.position[1] = std::uint8_t(ch1.value(k, kCentre));
        step.durationMs = durations[k];
        s.steps.push_back(step);
    }
    return s;
}

} // namespace seq::test
