/*
 * Copies steps and channel settings into a plain TimelineSequence, either from the shown steps or
 * from a stored record. Both ways cap the step count at kSteps and leave the servo speeds at their
 * defaults for the caller to set. Durations are copied as they are; TimelineModel clamps them when
 * it takes the sequence.
 */
#include "timeline/TimelineSequence.h"

#include "data/Position.h"

#include <algorithm>

namespace seq {

TimelineChannels TimelineChannels::from(const Configuration &config)
{
    TimelineChannels channels;
    channels.count = std::clamp<int>(config.ChannelCount, 0, kChannels);
    // Copies all kChannels entries whatever the count, since the model predicts hidden channels
    // too.
    for (int c = 0; c < kChannels; ++c) {
        channels.label[c] = config.ChannelLabel[c];
        channels.limitMin[c] = config.ConstraintMin[c];
        channels.limitMax[c] = config.ConstraintMax[c];
    }
    return channels;
}

TimelineSequence TimelineSequence::fromSteps(const Steps &steps,
                                             const std::function<bool(int step)> &breakFlag,
                                             const Configuration &config)
{
    TimelineSequence sequence;
    sequence.channels = TimelineChannels::from(config);
    const int count = std::min(int(steps.size()), kSteps);
    sequence.steps.resize(count);
    for (int k = 0; k < count; ++k) {
        const Step &shown = steps.at(k);
        TimelineStep &step = sequence.steps[k];
        step.position = shown.positions;
        step.durationMs = shown.durationMs;
        // Called once per copied step, in order; an empty function would throw here.
        step.breakSet = breakFlag(k);
    }
    return sequence;
}

TimelineSequence TimelineSequence::fromRecord(const SequenceRecord &record, int stepCount,
                                              const TimelineChannels &channels)
{
    TimelineSequence sequence;
    sequence.channels = channels;
    // A negative count gives an empty sequence.
    const int count = std::clamp(stepCount, 0, kSteps);
    sequence.steps.resize(count);
    for (int k = 0; k < count; ++k) {
        TimelineStep &step = sequence.steps[k];
        for (int c = 0; c < kChannels; ++c)
            step.position[c] = record.position(c, k);
        step.durationMs = record.StepTime[k];
    }
    return sequence;
}

} // namespace seq
