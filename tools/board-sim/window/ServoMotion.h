#pragma once

// How a servo's horn follows the position it is commanded to: it turns towards
// the commanded position at a constant speed and stops there, as a hobby servo
// does (about 60 degrees in 0.15 s). The window animates its dials with it;
// nothing here paints, so the motion is tested on its own.

#include <cstdint>

namespace seq::sim {

// Positions are the board's bytes: 128 points straight up, one unit is half a
// degree, 0 is -64 degrees and 255 is +63.5 degrees (clockwise positive).
inline constexpr int kPositionCentre = 128;
inline constexpr double kDegreesPerUnit = 0.5;
// 60 degrees in 0.15 s.
inline constexpr double kServoDegreesPerSecond = 60.0 / 0.15;
inline constexpr double kServoUnitsPerSecond = kServoDegreesPerSecond / kDegreesPerUnit;

// Angle in degrees of a position (whole or in between).
inline double angleOfPosition(double position)
{
    return (position - kPositionCentre) * kDegreesPerUnit;
}

class ServoMotion {
public:
    explicit ServoMotion(int position = kPositionCentre);

    // Where the servo is told to go; it starts turning from where it is.
    void setTarget(int position);
    // Puts the horn at `position` at once (and commands it there).
    void jumpTo(int position);
    // Lets `seconds` pass; true while the horn has not reached the target.
    bool advance(double seconds);

    int target() const { return m_target; }
    double position() const { return m_position; }
    double angle() const { return angleOfPosition(m_position); }
    double targetAngle() const { return angleOfPosition(m_target); }
    bool isMoving() const { return m_position != m_target; }

private:
    double m_position;
    int m_target;
};

} // namespace seq::sim
