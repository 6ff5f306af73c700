#pragma once

// Text of one step-list row: twelve angle fields and a duration field,
// separated by tabs, optionally followed by the break marker.

#include "data/Declaration.h"

#include <QString>

#include <array>

namespace seq {

// "\tBREAK!", appended to a row whose step has its break flag set.
const QString &breakMarker();

// Row written when a sequence is loaded into the list: each angle followed by
// " °" and a tab, then the duration, "  ms" and a tab.
QString loadedRow(const std::array<int, kChannels> &positions, int durationMs);

// Row written by Add and the interpolation: the duration is followed by " ms"
// and nothing else. `angleFields` are the texts of the twelve angle boxes.
QString enteredRow(const std::array<QString, kChannels> &angleFields, int durationMs);

// The angle box's text for a position byte, as an entered row writes it:
// "12.5 °".
QString enteredAngleField(int position);

// Position byte from an angle text such as "-63.5" or "12 °".
std::int32_t positionFromAngleText(QString text, bool *ok = nullptr);

} // namespace seq
