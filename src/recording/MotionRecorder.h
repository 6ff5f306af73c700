#pragma once

// Keeps what the board is sent while a move is performed: it listens to the
// link's live output (Link::setPositionListener), so it notes each position
// when it is really written, a position that waited for the line at the time
// it left, and nothing the line dropped or replaced. While it records it is
// the link's listener; on the write path it only appends to a list reserved
// beforehand, so a slider's way to the wire is not measurably longer.

#include "link/PositionWrites.h"
#include "recording/RecordedPath.h"

namespace seq {

class Link;

class MotionRecorder : public PositionWrites {
public:
    explicit MotionRecorder(Link &link);
    ~MotionRecorder() override;
    MotionRecorder(const MotionRecorder &) = delete;
    MotionRecorder &operator=(const MotionRecorder &) = delete;

    // Begins a recording from the channels at `start` (what the sliders
    // show), dropping one that was not stopped. Its steps will be played on
    // the port's line to a board of `channels` channels (RecordedPath::line).
    void start(const std::array<std::uint8_t, kChannels> &start, int channels = kChannels);
    // Ends the recording and hands it over; an empty path when none ran.
    RecordedPath stop();
    bool isRecording() const { return recording_; }
    // What has been recorded so far.
    const RecordedPath &path() const { return path_; }

    void positionWritten(int channel, std::uint8_t position) override;

private:
    Link &link_;
    RecordedPath path_;
    bool recording_ = false;
};

} // namespace seq
