#include "timeline/ServoMotion.h"

#include <algorithm>
#include <cmath>

namespace seq {

namespace {

constexpr double kMicrosPerSecond = 1e6;
constexpr double kUnitsPer60Degrees = 60.0 / kDegreesPerUnit;
constexpr double kTicksPerSecond = 1000.0 * double(ServoSpeed::kTicksPerMs);

} // namespace

ServoSpeed::ServoSpeed(double secondsPer60Degrees)
{
    const double seconds = std::isnan(secondsPer60Degrees)
                               ? kDefault
                               : std::clamp(secondsPer60Degrees, kFastest, kSlowest);
    m_microsPer60 = std::llround(seconds * kMicrosPerSecond);
}

double ServoSpeed::unitsPerSecond() const
{
    return kUnitsPer60Degrees * kMicrosPerSecond / double(m_microsPer60);
}

ServoMotion::ServoMotion(int position, ServoSpeed speed)
    : m_speed(speed)
    , m_ticks(position * speed.ticksPerUnit())
    , m_target(position)
{
}

void ServoMotion::setSpeed(ServoSpeed speed)
{
    if (speed == m_speed)
        return;
    // Both factors stay below 2^48, so the product fits.
    const qint64 scaled = m_ticks * speed.ticksPerUnit();
    const qint64 old = m_speed.ticksPerUnit();
    m_ticks = (scaled + old / 2) / old;
    m_speed = speed;
}

void ServoMotion::setTarget(int position)
{
    m_target = position;
}

void ServoMotion::jumpTo(int position)
{
    m_target = position;
    m_ticks = targetTicks();
}

qint64 ServoMotion::ticksToTarget() const
{
    return std::abs(targetTicks() - m_ticks);
}

bool ServoMotion::arrivesWithin(qint64 ms) const
{
    // ms * kTicksPerMs could overflow for huge ms; compare by whole ms first.
    return ms >= wholeMsToTarget();
}

void ServoMotion::turn(qint64 ticks)
{
    const qint64 left = targetTicks() - m_ticks;
    // The last move lands exactly on the target, never beyond it.
    if (ticks >= std::abs(left))
        m_ticks += left;
    else
        m_ticks += left > 0 ? ticks : -ticks;
}

bool ServoMotion::advance(double seconds)
{
    if (seconds > 0 && isMoving()) {
        const double ticks = seconds * kTicksPerSecond;
        // Far enough for any distance: no conversion of a huge value.
        turn(ticks >= double(ticksToTarget()) ? ticksToTarget() : std::llround(ticks));
    }
    return isMoving();
}

bool ServoMotion::advanceMs(qint64 ms)
{
    if (ms > 0 && isMoving())
        turn(arrivesWithin(ms) ? ticksToTarget() : ms * ServoSpeed::kTicksPerMs);
    return isMoving();
}

} // namespace seq
