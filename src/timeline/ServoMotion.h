#pragma once

// How a servo's horn follows the position it is commanded to: it turns towards
// the commanded position at a constant speed and stops there, as a hobby servo
// does (about 60 degrees in 0.15 s). The virtual board's window animates its
// dials with it and the sequence timeline predicts the horns with it; nothing
// here paints.
//
// The horn's place is held exactly, in ticks: one position unit is as many
// ticks as the speed has microseconds per 60 degrees (120 units), so the horn
// turns 120 ticks a microsecond, 120000 a millisecond, at every speed. Whole
// milliseconds of motion therefore move it by whole ticks, and the time still
// needed from wherever it stands is exactly its distance in ticks / 120000 ms:
// 127 units at 0.15 s / 60 degrees are 19050000 ticks, 158.75 ms, 159 whole ms.

#include "data/Declaration.h"

#include <QtGlobal>

namespace seq {

// Positions are the board's bytes: kCentre (128) points straight up, one unit
// is half a degree, 0 is -64 degrees and 255 is +63.5 degrees (clockwise
// positive).
inline constexpr double kDegreesPerUnit = 0.5;

// Angle in degrees of a position (whole or in between).
inline double angleOfPosition(double position)
{
    return (position - kCentre) * kDegreesPerUnit;
}

// How fast a servo turns: the seconds it takes for 60 degrees.
class ServoSpeed {
public:
    static constexpr double kDefault = 0.15;
    static constexpr double kFastest = 0.05;
    static constexpr double kSlowest = 1.00;
    // Ticks the horn turns in a millisecond, whatever the speed.
    static constexpr qint64 kTicksPerMs = 120000;

    // Kept within kFastest .. kSlowest and to the microsecond (0.15 is exactly
    // 150000 us); a value that is not a number gives the default.
    explicit ServoSpeed(double secondsPer60Degrees = kDefault);

    double secondsPer60Degrees() const { return double(m_microsPer60) / 1e6; }
    // 800 units (400 degrees) a second at the default speed.
    double unitsPerSecond() const;
    // Ticks in one position unit: the microseconds per 60 degrees.
    qint64 ticksPerUnit() const { return m_microsPer60; }
    // Time the horn takes to turn `ticks`: in ms, and rounded up to whole ms.
    static double msFor(qint64 ticks) { return double(ticks) / double(kTicksPerMs); }
    static qint64 wholeMsFor(qint64 ticks) { return (ticks + kTicksPerMs - 1) / kTicksPerMs; }

    bool operator==(const ServoSpeed &) const = default;

private:
    qint64 m_microsPer60;
};

class ServoMotion {
public:
    explicit ServoMotion(int position = kCentre, ServoSpeed speed = ServoSpeed());

    // A new speed; the horn stays where it is (to half a tick, at most 1e-5
    // units) and turns on towards its target at the new speed.
    void setSpeed(ServoSpeed speed);
    ServoSpeed speed() const { return m_speed; }

    // Where the servo is told to go; it starts turning from where it is.
    void setTarget(int position);
    // Puts the horn at `position` at once (and commands it there).
    void jumpTo(int position);
    // Lets `seconds` pass; true while the horn has not reached the target.
    bool advance(double seconds);
    // Lets whole milliseconds pass, exactly; true while not on the target.
    bool advanceMs(qint64 ms);

    int target() const { return m_target; }
    double position() const { return double(m_ticks) / double(m_speed.ticksPerUnit()); }
    double angle() const { return angleOfPosition(position()); }
    double targetAngle() const { return angleOfPosition(m_target); }
    bool isMoving() const { return m_ticks != targetTicks(); }

    // The exact place, for keeping a motion and taking it up again later (the
    // timeline keeps one per step): ticks at the current speed.
    qint64 ticks() const { return m_ticks; }
    // Puts the horn at `ticks`; the target stays.
    void placeAt(qint64 ticks) { m_ticks = ticks; }
    // Distance to the target in ticks, never negative.
    qint64 ticksToTarget() const;
    // Time the horn still needs to reach the target: in ms, and rounded up to
    // whole ms (exact: 158.75 ms give 159, exactly 150 ms give 150).
    double msToTarget() const { return ServoSpeed::msFor(ticksToTarget()); }
    qint64 wholeMsToTarget() const { return ServoSpeed::wholeMsFor(ticksToTarget()); }
    // Whether `ms` are enough to be on the target (exactly at the end counts).
    bool arrivesWithin(qint64 ms) const;

private:
    qint64 targetTicks() const { return m_target * m_speed.ticksPerUnit(); }
    // Moves the horn `ticks` towards the target, stopping on it.
    void turn(qint64 ticks);

    ServoSpeed m_speed;
    qint64 m_ticks;
    int m_target;
};

} // namespace seq
