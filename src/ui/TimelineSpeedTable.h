#pragma once

// The timeline's small table of servo speeds: one row per shown channel, its
// label and its own speed (s / 60 degrees, 0.05 .. 1.00), kept in QSettings.
// The window's one speed box sets every channel's; a row sets its channel's.

#include "timeline/TimelineSpeedSettings.h"

#include <QTableWidget>

#include <array>

class QDoubleSpinBox;

class QSettings;

namespace seq {

class TimelineController;

class TimelineSpeedTable : public QTableWidget {
    Q_OBJECT
public:
    // The speeds are kept in `settings`.
    TimelineSpeedTable(TimelineController &controller, QSettings &settings,
                       QWidget *parent = nullptr);

    QDoubleSpinBox *speedBox(int channel) const { return boxes_[std::size_t(channel)]; }
    // The channels' speeds as kept in the settings, over `all` for those
    // that have none of their own.
    void restore();
    // The speed of all channels was set: every row shows it, and no channel
    // keeps one of its own.
    void allChannelsSet(double secondsPer60Degrees);
    // Labels, and which channels the configuration shows.
    void refresh();
    // Shows the table with `channel`'s row ready for a new speed.
    void editChannel(int channel);

private:
    TimelineController &controller_;
    QSettings &settings_;
    std::array<QDoubleSpinBox *, 12> boxes_{};
};

} // namespace seq
