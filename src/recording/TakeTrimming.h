#pragma once

// Leaves the still time out of a take. A recording begins when Record goes
// on and ends when it goes off, and the hand is rarely moving at either
// moment: the time before the first move and after the last would become
// long steps nobody performed. A take is still while no servo moves (as the
// reduction's servo model plays the recording: each position from its 20-ms
// boundary on, turning at the servo's speed); positions are whole units, so
// a move is a change of one unit or more.
//
// The trimmed take keeps one 20-ms unit of the pose where the move starts,
// so its first step still holds that pose, and it ends on the first unit
// boundary at which every servo has arrived after the last move. It is cut
// on the recording's own 20-ms boundaries, so every position keeps the
// boundary it took effect at and the move itself is played exactly as
// before. A take in which nothing moved trims to no writes at all.

#include "recording/RecordedPath.h"
#include "timeline/ServoMotion.h"

namespace seq {

RecordedPath trimmedTake(const RecordedPath &path, ServoSpeed speed = ServoSpeed());

} // namespace seq
