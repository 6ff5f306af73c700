#pragma once

// How the steps of a recorded move reach the board when they are played back
// from the PC, and where that leaves the board's servos.
//
// A played step is written at its time on the 20-ms grid of the run as one
// message: channel 0's code and position first, then channel 1's, and so on
// for the channels the board is configured with, one byte every byteNs (1.146
// ms at 9600 baud 8N2), so channel c's position is on the board 2c + 2 bytes
// after the step's time. That much every played step is late on the channel,
// always; each channel is therefore held to the recording as late as that.
// What varies is the rest: a message that finds the line still busy with the
// one before waits for it (more than eight channels in one 20-ms step), and a
// step may leave the PC and reach the board up to latenessNs late (the PC's
// timer, the driver, the device). The servo then turns towards the new
// position at some moment within a window.
//
// LineTiming follows the messages and gives each step's window per channel, in
// whole milliseconds of the recording (widened to them); ChannelEnvelope
// follows one servo through those windows as two servos, the lowest and the
// highest it can be at each millisecond whatever the moments within the
// windows: since a servo only ever turns towards its position at its speed,
// every moment in between gives a servo between those two.

#include "data/Declaration.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace seq {

// How late, at most, a played step is allowed to reach the board beyond the
// line's own time: the emulator's timer on a quiet machine. A machine under
// heavy load can exceed it; the reduction then cannot promise its tolerance.
// A wider allowance costs steps and makes a jump unfollowable at a tolerance
// below a fifth of a degree for each millisecond allowed.
inline constexpr qint64 kReplayLatenessNs = 2'000'000;

struct ReplayLine {
    qint64 byteNs = 0;        // one byte on the line; 0 for none (a step arrives whole, on time)
    int channels = kChannels; // channels a played step sends, channel 0 first
    qint64 latenessNs = 0;    // how late a step may be beyond the line

    // The board's serial line at `byteNs` a byte with `channels` channels,
    // steps allowed kReplayLatenessNs.
    static ReplayLine serial(qint64 byteNs, int channels);
    bool ideal() const { return byteNs <= 0 && latenessNs <= 0; }
    bool operator==(const ReplayLine &) const = default;
};

// When a channel's new position may reach the servo: from the millisecond
// fromMs on it may, from byMs on it has (fromMs <= byMs); each millisecond
// counted as where it begins.
struct ChannelWindow {
    int fromMs = 0;
    int byMs = 0;
};

class LineTiming {
public:
    explicit LineTiming(const ReplayLine &line);

    // The step written at `dueMs` (on the grid), while the line is as the
    // steps so far left it: the window of `channel`.
    ChannelWindow window(int dueMs, int channel) const;
    // The latest millisecond from which `channel` of the step that follows one
    // written at `dueMs` may still be missing, `units` of 20 ms later.
    int latestNextMs(int dueMs, int units, int channel) const;
    // The step written at `dueMs` has gone out.
    void sent(int dueMs);
    bool ideal() const { return line_.ideal(); }
    // Whether every step written from `dueMs` on finds the line as it finds
    // it after `other`'s steps so far.
    bool sameFrom(const LineTiming &other, int dueMs) const;

private:
    struct Start {
        qint64 earliestNs;
        qint64 latestNs;
    };
    Start start(qint64 dueNs) const;
    ChannelWindow windowFor(const Start &s, int channel) const;

    ReplayLine line_;
    qint64 messageNs_ = 0; // one step's message
    qint64 busyEarly_ = 0; // the line busy until, at the earliest and the latest
    qint64 busyLate_ = 0;
};

// One channel's servo over the steps as they reach it: the lowest and the
// highest it can stand, in ServoMotion's ticks.
class ChannelEnvelope {
public:
    ChannelEnvelope() = default;
    ChannelEnvelope(qint64 ticks, int position, qint64 ticksPerUnit);

    // `position` reaches the servo within `window` (after every earlier one).
    void arrive(ChannelWindow window, int position);
    // The millisecond that begins at `ms` passes.
    void advance(int ms);
    // The milliseconds that begin at `fromMs` .. `toMs` - 1 pass.
    void advance(int fromMs, int toMs);
    // Forgets what has surely arrived by `ms`.
    void settle(int ms);

    // Every position has surely arrived and the two servos are one.
    bool settled() const { return count_ == 0 && low_ == high_; }
    qint64 lowest() const { return low_; }
    qint64 highest() const { return high_; }
    // The position surely in force.
    int inForce() const { return base_; }
    // Whether the servo is the same from here on, whatever comes.
    bool operator==(const ChannelEnvelope &other) const;

private:
    struct Pending {
        ChannelWindow window;
        int position;
    };
    qint64 tpu_ = 1;
    qint64 low_ = 0;
    qint64 high_ = 0;
    // A window spans the allowance and the wait for one message, so a few
    // steps at most may be on their way at once.
    static constexpr int kMostPending = 8;
    int base_ = kCentre; // the position surely in force
    std::array<Pending, kMostPending> pending_{};
    int count_ = 0;
};

// One millisecond of a servo turning from `ticks` towards `target` ticks
// (ServoSpeed::kTicksPerMs a millisecond).
inline qint64 servoTowards(qint64 ticks, qint64 target)
{
    constexpr qint64 perMs = 120000;
    if (ticks < target)
        return std::min(ticks + perMs, target);
    return std::max(ticks - perMs, target);
}

} // namespace seq
