#pragma once

// One step of the shown sequence as the program holds it: twelve position
// bytes, a duration, the break mark, and how the step came into the list.
// The list shows each step as a row of text; the row is made from the step,
// never the other way round.

#include "data/Declaration.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace seq {

// How a step came to be, which decides how its row reads: a step loaded from
// the store (a sequence shown, a file, a read-back, a range edit) writes "°"
// and "  ms" and a closing tab; a step entered by Add, the interpolation or a
// recording writes " ms" and nothing after it.
enum class StepOrigin : std::uint8_t { Loaded, Entered };

struct Step {
    std::array<std::uint8_t, kChannels> positions{};
    std::int32_t durationMs = 0;
    bool breakMark = false;
    StepOrigin origin = StepOrigin::Loaded;

    bool operator==(const Step &) const = default;
};

using Steps = QList<Step>;

// The step's row as the step list shows it.
QString rowText(const Step &step);

} // namespace seq
