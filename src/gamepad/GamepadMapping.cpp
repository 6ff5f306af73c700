/*
 * Turns raw axis readings into channel positions and keeps the settings for it in QSettings.
 * Loading starts from the constructor's defaults and passes each axis through setAxis, which
 * brings the values within limits. position() limits its dead zone and result again, since axis()
 * hands out entries that can be changed without setAxis.
 */
#include "gamepad/GamepadMapping.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace seq {

namespace {

constexpr double kFullTravel = 32767.0;

// The axis number is part of the key, so reordering GamepadAxis would give stored settings to
// other axes.
QString key(int axis, const char *name)
{
    return QStringLiteral("Gamepad/axis%1/%2").arg(axis).arg(QLatin1String(name));
}

} // namespace

QString gamepadAxisName(GamepadAxis axis)
{
    switch (axis) {
    case GamepadAxis::LeftX:
        return QCoreApplication::translate("Gamepad", "Left stick X");
    case GamepadAxis::LeftY:
        return QCoreApplication::translate("Gamepad", "Left stick Y");
    case GamepadAxis::RightX:
        return QCoreApplication::translate("Gamepad", "Right stick X");
    case GamepadAxis::RightY:
        return QCoreApplication::translate("Gamepad", "Right stick Y");
    case GamepadAxis::LeftTrigger:
        return QCoreApplication::translate("Gamepad", "Left trigger");
    case GamepadAxis::RightTrigger:
        return QCoreApplication::translate("Gamepad", "Right trigger");
    }
    return {};
}

int AxisMapping::position(int raw, bool trigger) const
{
    // At most 0.9, so the division by 1 - dead below never meets zero.
    const double dead = std::clamp(deadZone, 0, 90) / 100.0;
    double travel = std::clamp(double(raw) / kFullTravel, trigger ? 0.0 : -1.0, 1.0);
    const double beyond = std::abs(travel) <= dead ? 0.0 : (std::abs(travel) - dead) / (1 - dead);
    travel = std::copysign(beyond, travel);
    // 0 at the low end, 1 at the high end.
    double along = trigger ? travel : (travel + 1) / 2;
    if (inverted)
        along = 1 - along;
    // low may be above high: from 200 to 100, along 0.25 gives 175.
    return std::clamp(int(std::lround(low + along * (high - low))), 0, 255);
}

GamepadMapping::GamepadMapping()
{
    for (int a = 0; a < kGamepadAxes; ++a) {
        axes_[std::size_t(a)].channel = a;
        axes_[std::size_t(a)].inverted =
            GamepadAxis(a) == GamepadAxis::LeftY || GamepadAxis(a) == GamepadAxis::RightY;
    }
}

void GamepadMapping::setAxis(GamepadAxis axis, const AxisMapping &mapping)
{
    AxisMapping &kept = axes_[std::size_t(axis)];
    kept = mapping;
    // A channel out of range becomes none; clamping it would drive a channel nobody chose.
    kept.channel = mapping.channel >= 0 && mapping.channel < kChannels ? mapping.channel : -1;
    kept.low = std::clamp(mapping.low, 0, 255);
    kept.high = std::clamp(mapping.high, 0, 255);
    kept.deadZone = std::clamp(mapping.deadZone, 0, 90);
}

GamepadMapping GamepadMapping::load(const QSettings &settings)
{
    GamepadMapping mapping;
    for (int a = 0; a < kGamepadAxes; ++a) {
        const AxisMapping fallback = mapping.axes_[std::size_t(a)];
        AxisMapping m;
        m.channel = settings.value(key(a, "channel"), fallback.channel).toInt();
        m.low = settings.value(key(a, "low"), fallback.low).toInt();
        m.high = settings.value(key(a, "high"), fallback.high).toInt();
        m.deadZone = settings.value(key(a, "deadZone"), fallback.deadZone).toInt();
        m.inverted = settings.value(key(a, "inverted"), fallback.inverted).toBool();
        mapping.setAxis(GamepadAxis(a), m);
    }
    return mapping;
}

void GamepadMapping::save(QSettings &settings) const
{
    // Every field is written, defaults included, so a later change of the defaults leaves a saved
    // mapping as it was.
    for (int a = 0; a < kGamepadAxes; ++a) {
        const AxisMapping &m = axes_[std::size_t(a)];
        settings.setValue(key(a, "channel"), m.channel);
        settings.setValue(key(a, "low"), m.low);
        settings.setValue(key(a, "high"), m.high);
        settings.setValue(key(a, "deadZone"), m.deadZone);
        settings.setValue(key(a, "inverted"), m.inverted);
    }
}

} // namespace seq
