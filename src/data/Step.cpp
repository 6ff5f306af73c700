/*
 * Turns a step into its list row: the origin chooses the form, and the break mark comes last in
 * either.
 */
#include "data/Step.h"

#include "data/RowText.h"

namespace seq {

QString rowText(const Step &step)
{
    QString row;
    if (step.origin == StepOrigin::Loaded) {
        std::array<int, kChannels> positions{};
        std::copy(step.positions.begin(), step.positions.end(), positions.begin());
        row = loadedRow(positions, step.durationMs);
    } else {
        std::array<QString, kChannels> fields;
        for (int c = 0; c < kChannels; ++c)
            fields[c] = enteredAngleField(step.positions[c]);
        row = enteredRow(fields, step.durationMs);
    }
    // A loaded row already ends in a tab and the marker begins with one, so two tabs stand before
    // BREAK! there.
    if (step.breakMark)
        row += breakMarker();
    return row;
}

} // namespace seq
