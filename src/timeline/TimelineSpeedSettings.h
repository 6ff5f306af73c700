#pragma once

// Where the timeline keeps its servo speeds in the program's settings: one
// speed for all channels under timelineSpeedKey(), and a channel's own speed,
// where it has one, under timelineChannelSpeedKey(c). The editor writes them;
// the virtual board's window reads them to turn its dials alike.

#include "data/Declaration.h"

#include <QString>

#include <array>

class QSettings;

namespace seq {

QString timelineSpeedKey();
QString timelineChannelSpeedKey(int channel);

// Each channel's speed in seconds per 60 degrees as `settings` hold it: the
// channel's own, else the one for all channels, else ServoSpeed::kDefault. A
// value that is not a number, or not above 0, counts as not there; the others
// are kept within ServoSpeed's range.
std::array<double, kChannels> timelineServoSpeeds(const QSettings &settings);

} // namespace seq
