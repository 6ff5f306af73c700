#pragma once

// "Record" of the timeline window: while it is on, the channels are driven
// as always (sliders, number boxes, the gamepad) and the MotionRecorder keeps
// what the board is sent; when it goes off, the move becomes steps of the
// edited sequence through RecordEditing (one undo step "Record"), without the
// still time before the first move and after the last (TakeTrimming.h). A
// recording in which nothing was sent, or nothing moved, changes nothing.

#include "recording/MotionRecorder.h"

namespace seq {

class Link;
class RecordEditing;

class LiveRecording {
public:
    LiveRecording(Link &link, RecordEditing &editing);

    // Begins recording from the positions the channels show now, on a board
    // of `channels` channels; `alongSound`: a sound plays with the take, and
    // its lead-in stays so that the move keeps its place against the sound.
    void start(const std::array<std::uint8_t, kChannels> &positions, int channels = kChannels,
               bool alongSound = false);
    // Ends the recording and puts its steps into the sequence. True when
    // steps went in; false when nothing was recorded or the steps did not
    // fit (the user is told so, and nothing has changed).
    bool stop(double toleranceDegrees);
    bool isRecording() const { return recorder_.isRecording(); }

private:
    MotionRecorder recorder_;
    RecordEditing &editing_;
    bool alongSound_ = false;
};

} // namespace seq
