#include "recording/LiveRecording.h"

#include "recording/RecordEditing.h"
#include "recording/TakeTrimming.h"

namespace seq {

LiveRecording::LiveRecording(Link &link, RecordEditing &editing)
    : recorder_(link)
    , editing_(editing)
{
}

void LiveRecording::start(const std::array<std::uint8_t, kChannels> &positions, int channels,
                          bool alongSound)
{
    alongSound_ = alongSound;
    recorder_.start(positions, channels);
}

bool LiveRecording::stop(double toleranceDegrees)
{
    if (!recorder_.isRecording())
        return false;
    // The still time before the first move and after the last is left out
    // (along a sound only the tail); a take in which nothing moved adds
    // nothing.
    const RecordedPath path = trimmedTake(recorder_.stop(), ServoSpeed(),
                                          alongSound_ ? TakeEnds::TailOnly : TakeEnds::Both);
    if (path.writes.empty())
        return false;
    return editing_.insertRecording(path, toleranceDegrees);
}

} // namespace seq
