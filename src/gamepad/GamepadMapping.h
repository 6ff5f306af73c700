#pragma once

// How a gamepad's sticks and triggers drive the channels: each of its six
// axes may drive one channel, over a range of positions, with a dead zone
// around its rest and in either direction. Nothing here knows the device;
// GamepadInput feeds it the axes' raw values.
//
// A stick (-32768 .. 32767, resting at 0) spans the range from its low end
// to its high end with the middle at rest; a trigger (0 .. 32767, resting at
// 0) runs from the low end at rest to the high end pressed. Inside the dead
// zone (a fraction of the travel from rest) the axis counts as at rest, and
// the rest of the travel spans the whole range. Inverted, a stick runs from
// the high end to the low end and a trigger from the high end at rest.

#include "data/Declaration.h"

#include <QString>

#include <array>

class QSettings;

namespace seq {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kGamepadAxes = 6;

// "Left stick X", ... as the dialog names them.
QString gamepadAxisName(GamepadAxis axis);
inline bool isTrigger(GamepadAxis axis)
{
    return axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
}

struct AxisMapping {
    int channel = -1; // 0..11; -1 drives none
    int low = 1;      // position at the low end, 0..255
    int high = 255;   // position at the high end, 0..255
    int deadZone = 8; // percent of the travel from rest, 0..90
    bool inverted = false;

    bool operator==(const AxisMapping &) const = default;

    // The position for the axis at `raw`.
    int position(int raw, bool trigger) const;
};

class GamepadMapping {
public:
    // Sticks on channels 0 to 3 (the Y axes inverted, so that pushing up
    // raises), the triggers on 4 and 5, full range, 8 % dead zone.
    GamepadMapping();

    AxisMapping &axis(GamepadAxis axis) { return axes_[std::size_t(axis)]; }
    const AxisMapping &axis(GamepadAxis axis) const { return axes_[std::size_t(axis)]; }
    // Each value kept within its limits.
    void setAxis(GamepadAxis axis, const AxisMapping &mapping);

    // The mapping kept in `settings` (group "Gamepad"), the defaults where
    // it keeps none.
    static GamepadMapping load(const QSettings &settings);
    void save(QSettings &settings) const;

    bool operator==(const GamepadMapping &) const = default;

private:
    std::array<AxisMapping, kGamepadAxes> axes_;
};

} // namespace seq
