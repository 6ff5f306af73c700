#include "recording/MotionRecorder.h"

#include "link/Link.h"
#include "link/MsComm.h"
#include "timing/MonotonicTimer.h"

namespace seq {

namespace {

// A minute of every channel moving at the line's pace (a position every
// 2.3 ms), so a recording of that length never reallocates on the write path.
constexpr std::size_t kReserved = 60 * 440;

} // namespace

MotionRecorder::MotionRecorder(Link &link)
    : link_(link)
{
}

MotionRecorder::~MotionRecorder()
{
    if (recording_)
        link_.setPositionListener(nullptr);
}

void MotionRecorder::start(const std::array<std::uint8_t, kChannels> &start, int channels)
{
    path_ = RecordedPath();
    path_.start = start;
    path_.line = ReplayLine::serial(link_.port().characterTimeNs(), channels);
    path_.writes.reserve(kReserved);
    path_.startNs = MonotonicTimer::nowNs();
    path_.endNs = path_.startNs;
    recording_ = true;
    link_.setPositionListener(this);
}

RecordedPath MotionRecorder::stop()
{
    if (!recording_)
        return {};
    link_.setPositionListener(nullptr);
    recording_ = false;
    path_.endNs = MonotonicTimer::nowNs();
    RecordedPath done = std::move(path_);
    path_ = RecordedPath();
    return done;
}

void MotionRecorder::positionWritten(int channel, std::uint8_t position)
{
    path_.writes.push_back({MonotonicTimer::nowNs(), channel, position});
}

} // namespace seq
