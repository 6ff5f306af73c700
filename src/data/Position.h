#pragma once

// The position encoding shared by every part of the program: a position byte
// v (0..255, 128 the centre), its offset v - 128 and its angle (v - 128) / 2.

#include <QString>

#include <cstdint>

namespace seq {

// Half of `units` as plain decimal: "12", "-0.5", "63.5" (no leading space,
// a point as decimal separator, ".5" for halves).
QString halfUnitsText(int units);

// Angle text of a position byte, without the degree suffix.
inline QString angleText(int position)
{
    return halfUnitsText(position - 128);
}

// " °", the suffix of every angle shown or written.
inline const QString &degreeSuffix()
{
    static const QString suffix = QStringLiteral(" \u00B0");
    return suffix;
}

// Nearest whole number, halves to the even neighbour.
double roundHalfEven(double value);

// Saturating narrowings used where a wider value must fit a stored width.
std::int16_t clampToInt16(long long value);
std::uint8_t clampToByte(long long value);

} // namespace seq
