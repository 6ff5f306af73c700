#pragma once

// Step-list rows from position bytes, and stored sequences from steps, for
// the tests of the bulk edits.

#include "data/Declaration.h"
#include "data/Position.h"
#include "data/RowText.h"

#include <QStringList>

#include <array>

namespace seq::test {

// Position bytes of twelve channels, channel c at `first` + c * `stride`.
inline std::array<int, kChannels> positionsFrom(int first, int stride = 0)
{
    std::array<int, kChannels> positions{};
    for (int c = 0; c < kChannels; ++c)
        positions[c] = first + c * stride;
    return positions;
}

// An entered row, as Add writes it, from position bytes.
inline QString enteredRowOf(const std::array<int, kChannels> &positions, int durationMs)
{
    std::array<QString, kChannels> fields;
    for (int c = 0; c < kChannels; ++c)
        fields[c] = angleText(positions[c]) + degreeSuffix();
    return enteredRow(fields, durationMs);
}

// Stores `rows` (positions, duration) as sequence `n`.
inline void storeSequence(Declaration &d, int n,
                          const QList<std::pair<std::array<int, kChannels>, int>> &steps)
{
    d.store.StepCount[n] = std::int16_t(steps.size());
    for (int s = 0; s < int(steps.size()); ++s) {
        for (int c = 0; c < kChannels; ++c)
            d.store.Sequences[n].position(c, s) = std::uint8_t(steps[s].first[c]);
        d.store.Sequences[n].StepTime[s] = std::int16_t(steps[s].second);
    }
}

} // namespace seq::test
