#pragma once

// Reading a step-list row back into numbers, for tests whose cases are
// written as the list's rows: the program makes rows from steps and never
// reads one back.

#include "data/Declaration.h"
#include "data/RowText.h"
#include "data/Step.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace seq::test {

struct ParsedRow {
    std::array<std::int32_t, kChannels> positions{}; // floor(2 * angle + 128)
    std::int32_t durationMs = 0;
    bool ok = true; // false when a field was missing or not a number
};

// Row text with every break marker removed.
inline QString withoutBreakMarker(QString row)
{
    return row.remove(breakMarker());
}

// Parses a row back into position bytes and duration. Fields that are missing
// or not numbers read as 0 (positions are kept within 0..255), so a damaged
// row never yields values outside what a step holds.
inline ParsedRow parseRow(const QString &row)
{
    ParsedRow result;
    const QStringList fields = row.split(QLatin1Char('\t'));
    for (int c = 0; c < kChannels; ++c) {
        bool ok = false;
        if (c < fields.size())
            result.positions[c] = positionFromAngleText(fields.at(c), &ok);
        result.ok = result.ok && ok;
    }
    bool ok = false;
    if (fields.size() > kTimeRow) {
        QString duration = fields.at(kTimeRow);
        duration.remove(QStringLiteral(" ms"));
        const long long value = duration.trimmed().toLongLong(&ok);
        result.durationMs =
            ok ? std::int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX)) : 0;
    }
    result.ok = result.ok && ok;
    return result;
}

// The step a row of the list stands for: positions and duration as parseRow
// reads them, the break marker, and the row's form (a loaded row ends its
// duration with "  ms" and a tab).
inline Step stepFromRow(const QString &row)
{
    const ParsedRow parsed = parseRow(row);
    Step step;
    for (int c = 0; c < kChannels; ++c)
        step.positions[c] = std::uint8_t(parsed.positions[c]);
    step.durationMs = parsed.durationMs;
    step.breakMark = row.contains(breakMarker());
    step.origin = withoutBreakMarker(row).endsWith(QStringLiteral("  ms\t")) ? StepOrigin::Loaded
                                                                             : StepOrigin::Entered;
    return step;
}

} // namespace seq::test
