/*
 * Hands what the recorder gathered to the sequence editing, whose answer becomes the result of
 * stop().
 */
#include "recording/LiveRecording.h"

#include "recording/RecordEditing.h"

namespace seq {

LiveRecording::LiveRecording(Link &link, RecordEditing &editing)
    : recorder_(link)
    , editing_(editing)
{
}

void LiveRecording::start(const std::array<std::uint8_t, kChannels> &positions, int channels)
{
    recorder_.start(positions, channels);
}

bool LiveRecording::stop(double toleranceDegrees)
{
    // A stop while nothing is being recorded ends here, before the recorder is asked for a path.
    if (!recorder_.isRecording())
        return false;
    const RecordedPath path = recorder_.stop();
    if (path.writes.empty())
        return false;
    return editing_.insertRecording(path, toleranceDegrees);
}

} // namespace seq
