#pragma once

// From a recorded move to the fewest steps that play it back.
//
// How the board plays steps: at the start of a step it commands every
// channel to the step's position; each servo turns towards it at its speed
// (ServoMotion, by default 60 degrees in 0.15 s) and stays there until the
// next step begins, the step's duration (whole 20-ms units) later.
//
// The recorded move is taken as the board would perform it at its own grain:
// each position written takes effect at the 20-ms boundary nearest to when it
// was written (measured from the start of the recording), and the servos turn
// towards it from there. That motion, sampled every millisecond, is the
// reference. Steps are then chosen one after the other, each as long as it
// can be while every channel's servo, turning from where the steps so far
// left it, stays within the tolerance of the reference for the whole step;
// a step's position per channel is the middle of the reference's range over
// the step, or the position commanded at its start or end when the servo
// must chase the reference. A single 20-ms step with the positions commanded
// at its start always stays within the tolerance, so a reduction always
// succeeds, and no step is longer than a duration can be (32760 ms).
//
// When the recording names the line its steps will be played on
// (RecordedPath::line, see ReplayLine.h), each channel is held to the
// recording as late as the line always makes it, and the steps must keep
// within the tolerance whenever, within the line's windows, they reach the
// servos: a step's servo is followed as the lowest and highest it can be, and
// a step is checked until the next one may still be missing. The positions
// tried then also lead towards where the reference is going. A move the line
// cannot follow closely enough (a jump, when the window is wider than the
// tolerance allows at the servo's speed) gets the one-unit step that strays
// least; the result's largestDeviation then says by how much.
//
// A result with more steps than there is room for is refused
// (PathReduction::refusal): its message names the room and the tightest
// tolerance whose steps would fit.

#include "recording/RecordedPath.h"
#include "timeline/ServoMotion.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace seq {

struct ReducedStep {
    std::array<std::uint8_t, kChannels> positions{};
    int units = 1; // duration in the board's 20-ms units, 1..kMaxStepUnits

    int durationMs() const { return units * 20; }
    bool operator==(const ReducedStep &) const = default;
};

inline constexpr double kDefaultRecordingTolerance = 1.0; // degrees
inline constexpr int kMaxStepUnits = 32767 / 20;          // 1638 units, 32760 ms

// The reference motion: per channel, where the servo stands at each whole
// millisecond 0 .. 20 x units() of the recording, in the exact ticks of
// ServoMotion at the reference's speed.
class ReferenceMotion {
public:
    explicit ReferenceMotion(const RecordedPath &path, ServoSpeed speed = ServoSpeed());

    // The recording's length in 20-ms units (at least 1).
    int units() const { return units_; }
    qint64 at(int channel, int ms) const { return samples_[channel][std::size_t(ms)]; }
    // The position commanded during unit `unit` (0 .. units() - 1).
    std::uint8_t commanded(int channel, int unit) const
    {
        return commanded_[channel][std::size_t(unit)];
    }
    // Whether the channel stands still at its start for the whole recording.
    bool still(int channel) const { return still_[channel]; }
    const std::array<std::uint8_t, kChannels> &start() const { return start_; }
    ServoSpeed speed() const { return speed_; }
    // The line the steps will be played back on (the recording's).
    const ReplayLine &line() const { return line_; }

private:
    ServoSpeed speed_;
    ReplayLine line_;
    int units_ = 1;
    std::array<std::uint8_t, kChannels> start_{};
    std::array<std::vector<qint64>, kChannels> samples_;
    std::array<std::vector<std::uint8_t>, kChannels> commanded_;
    std::array<bool, kChannels> still_{};
};

struct Reduction {
    std::vector<ReducedStep> steps;
    // Degrees, over every channel and millisecond; on a line, at worst over
    // the moments within its windows.
    double largestDeviation = 0;
};

class PathReduction {
public:
    // The steps for `reference` at `toleranceDegrees` (0 or more).
    static Reduction reduce(const ReferenceMotion &reference, double toleranceDegrees);
    static Reduction reduce(const RecordedPath &path, double toleranceDegrees,
                            ServoSpeed speed = ServoSpeed())
    {
        return reduce(ReferenceMotion(path, speed), toleranceDegrees);
    }

    // How far, in degrees, the servos playing `steps` from the recording's
    // start positions stray from `reference` at worst (checked every ms of
    // the recording; a shorter run of steps holds its last positions).
    static double deviation(const ReferenceMotion &reference,
                            const std::vector<ReducedStep> &steps);

    // `degrees` in ServoMotion's ticks at `speed`: how far the servos may
    // stray.
    static qint64 toleranceTicks(double degrees, ServoSpeed speed);

    // The tightest tolerance, in steps of 0.1 degree, whose steps number
    // `room` or fewer; none when even the loosest leaves too many.
    static std::optional<double> tightestFitting(const ReferenceMotion &reference, int room);

    // The tightest tolerance above `failsTenths` and up to `loosestTenths`
    // (in tenths of a degree) at which `fits` holds, in degrees; none when
    // it fails at the loosest. A looser tolerance fits whenever a tighter
    // one does.
    static std::optional<double> tightestTolerance(int failsTenths, int loosestTenths,
                                                   const std::function<bool(int)> &fits);

    // The message that refuses a reduction of `needed` steps where `room`
    // fit: it says how many fit and the tolerance that would fit.
    static QString refusal(int needed, double toleranceDegrees, int room,
                           std::optional<double> fitting);
};

} // namespace seq
