/*
 * Keeps the speed shown in each channel's box, the controller and the settings in step. A new
 * value in a box goes to the controller and is stored under that channel's key. Where the code
 * itself fills a box, it does so before the signal is connected or with signals blocked, so that
 * showing a speed never stores it.
 */
#include "ui/TimelineSpeedTable.h"

#include "controllers/TimelineController.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QSettings>
#include <QSignalBlocker>

namespace seq {

TimelineSpeedTable::TimelineSpeedTable(TimelineController &controller, QSettings &settings,
                                       QWidget *parent)
    : QTableWidget(kChannels, 2, parent)
    , controller_(controller)
    , settings_(settings)
{
    setObjectName(QStringLiteral("TimelineSpeeds"));
    setAccessibleName(tr("Servo speeds"));
    setToolTip(tr("Each servo's own speed: seconds it takes to turn 60\u00B0"));
    setHorizontalHeaderLabels({tr("Channel"), tr("s / 60\u00B0")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < kChannels; ++c) {
        setItem(c, 0, new QTableWidgetItem);
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QStringLiteral("TimelineChannelSpeed_%1").arg(c));
        box->setRange(ServoSpeed::kFastest, ServoSpeed::kSlowest);
        box->setDecimals(2);
        box->setSingleStep(0.01);
        box->setFrame(false);
        // Set before the connect below, so the starting value is not stored as the channel's own
        // speed.
        box->setValue(controller_.channelSpeed(c));
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, c](double value) {
            controller_.setChannelSpeed(c, value);
            settings_.setValue(timelineChannelSpeedKey(c), value);
        });
        setCellWidget(c, 1, box);
        boxes_[std::size_t(c)] = box;
    }
    resizeColumnToContents(0);
    refresh();
}

void TimelineSpeedTable::restore()
{
    for (int c = 0; c < kChannels; ++c) {
        const QVariant own = settings_.value(timelineChannelSpeedKey(c));
        // A channel with no key keeps the speed the controller already has, so the common speed
        // has to be set before this runs.
        if (own.isValid())
            controller_.setChannelSpeed(c, own.toDouble());
        const QSignalBlocker blocker(boxes_[std::size_t(c)]);
        boxes_[std::size_t(c)]->setValue(controller_.channelSpeed(c));
    }
}

void TimelineSpeedTable::allChannelsSet(double secondsPer60Degrees)
{
    for (int c = 0; c < kChannels; ++c) {
        // With the key gone, the next restore() leaves the channel at the common speed. The
        // blocker keeps setValue from writing the key back; the controller is not told here, the
        // caller does that.
        settings_.remove(timelineChannelSpeedKey(c));
        const QSignalBlocker blocker(boxes_[std::size_t(c)]);
        boxes_[std::size_t(c)]->setValue(secondsPer60Degrees);
    }
}

void TimelineSpeedTable::refresh()
{
    const TimelineModel &model = controller_.model();
    for (int c = 0; c < kChannels; ++c) {
        item(c, 0)->setText(model.label(c));
        boxes_[std::size_t(c)]->setAccessibleName(
            tr("Speed of %1 (s / 60\u00B0)").arg(model.label(c)));
        // With 6 channels, rows 0 to 5 show and the later ones are hidden, not removed.
        setRowHidden(c, c >= model.channelCount());
    }
}

void TimelineSpeedTable::editChannel(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return;
    // Shown first, since a hidden box would not take the focus at once.
    show();
    scrollTo(model()->index(channel, 1));
    boxes_[std::size_t(channel)]->setFocus(Qt::OtherFocusReason);
    boxes_[std::size_t(channel)]->selectAll();
}

} // namespace seq
