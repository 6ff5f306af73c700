/*
 * Moves a position towards its target in steps sized by elapsed time, so the speed does not depend
 * on how often advance() is called.
 */
#include "board-sim/window/ServoMotion.h"

#include <cmath>

namespace seq::sim {

ServoMotion::ServoMotion(int position)
    : m_position(position)
    , m_target(position)
{
}

void ServoMotion::setTarget(int position)
{
    m_target = position;
}

void ServoMotion::jumpTo(int position)
{
    m_target = position;
    m_position = position;
}

bool ServoMotion::advance(double seconds)
{
    if (seconds > 0 && isMoving()) {
        // At 800 units per second, 0.016 s gives a step of 12.8 units.
        const double step = kServoUnitsPerSecond * seconds;
        const double left = m_target - m_position;
        // The last step lands exactly on the target, never beyond it.
        if (step >= std::abs(left))
            m_position = m_target;
        else
            m_position += left > 0 ? step : -step;
    }
    return isMoving();
}

} // namespace seq::sim
