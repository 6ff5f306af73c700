/*
 * Reads the servo speeds from the settings, a channel's own first, then the shared one, then the
 * default, each passed through ServoSpeed so that it comes out within its range.
 */
#include "timeline/TimelineSpeedSettings.h"

#include "timeline/ServoMotion.h"

#include <QSettings>

#include <optional>

namespace seq {

namespace {

std::optional<double> speedAt(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // Written as !(value > 0) so that NaN, which compares false with everything, is refused like
    // zero and negatives.
    if (!ok || !(value > 0))
        return std::nullopt;
    return ServoSpeed(value).secondsPer60Degrees();
}

} // namespace

QString timelineSpeedKey()
{
    return QStringLiteral("timeline/servoSpeed");
}

QString timelineChannelSpeedKey(int channel)
{
    return QStringLiteral("timeline/channelSpeed/%1").arg(channel);
}

std::array<double, kChannels> timelineServoSpeeds(const QSettings &settings)
{
    const double all = speedAt(settings, timelineSpeedKey())
                           .value_or(ServoSpeed(ServoSpeed::kDefault).secondsPer60Degrees());
    std::array<double, kChannels> speeds{};
    for (int c = 0; c < kChannels; ++c)
        speeds[std::size_t(c)] = speedAt(settings, timelineChannelSpeedKey(c)).value_or(all);
    return speeds;
}

} // namespace seq
