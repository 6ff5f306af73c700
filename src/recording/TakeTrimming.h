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
// so its first step still holds that pose. Played on a line whose message
// for one step takes longer than a unit (RecordedPath::line: more than eight
// channels at 9600 baud), it keeps as many units as that message may keep
// the line busy: the lead-in's step has then reached every servo before the
// move begins, and the move's first step finds the line free, as in the
// whole take. It ends on the first unit boundary at which every servo has
// arrived after the last move. It is cut on the recording's own 20-ms
// boundaries, so every position keeps the boundary it took effect at and
// the move itself is played exactly as before. A take in which nothing
// moved trims to no writes at all.
//
// A take recorded along a sound keeps its lead-in (TakeEnds::TailOnly): its
// start is the moment of the sound at which Record went on, and the move
// must stay where it was performed against the sound.

#include "recording/RecordedPath.h"
#include "timeline/ServoMotion.h"

namespace seq {

enum class TakeEnds {
    Both,     // the still time before the first move and after the last goes
    TailOnly, // only the still time after the last move goes
};

RecordedPath trimmedTake(const RecordedPath &path, ServoSpeed speed = ServoSpeed(),
                         TakeEnds ends = TakeEnds::Both);

} // namespace seq
