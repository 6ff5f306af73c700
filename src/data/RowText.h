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

struct ParsedRow {
    std::array<std::int32_t, kChannels> positions{}; // floor(2 * angle + 128)
    std::int32_t durationMs = 0;
    bool ok = true; // false when a field was missing or not a number
};

// Parses a row back into position bytes and duration. Fields that are missing
// or not numbers read as 0 (positions are kept within 0..255), so a damaged
// row never yields values outside what the edit buffer holds.
ParsedRow parseRow(const QString &row);

// Position byte from an angle text such as "-63.5" or "12 °".
std::int32_t positionFromAngleText(QString text, bool *ok = nullptr);

// Row text with every break marker removed.
QString withoutBreakMarker(QString row);

} // namespace seq
