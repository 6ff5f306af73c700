/*
 * Turns half-unit counts into text and narrows wide numbers to stored widths by saturating.
 */
#include "data/Position.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace seq {

QString halfUnitsText(int units)
{
    if (units % 2 == 0)
        return QString::number(units / 2);
    // The sign is written apart because integer division loses it: -1 / 2 is 0, yet -1 must read
    // "-0.5".
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(std::abs(units) / 2) + QStringLiteral(".5");
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(value);
}

std::int16_t clampToInt16(long long value)
{
    // Clamped before the cast, which would otherwise wrap: 40000 becomes 32767.
    return static_cast<std::int16_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::uint8_t clampToByte(long long value)
{
    return static_cast<std::uint8_t>(std::clamp<long long>(value, 0, 255));
}

} // namespace seq
