/*
 * Records what controllers send to the board and show on the channel panel, in plain lists and
 * values that a test reads afterwards. Panel warnings go through the same message list as other
 * messages.
 */
#include "support/ChannelFakes.h"

#include <algorithm>

namespace seq::test {

void RecordingChannelOutput::sendPosition(int channel, std::uint8_t position)
{
    if (!portOpen)
        return;
    // The message also goes into the shared order list, which alone shows how single positions and
    // whole steps were interleaved.
    positions.append({channel, position});
    order << QStringLiteral("position");
}

void RecordingChannelOutput::sendAllPositions(const std::array<std::uint8_t, kChannels> &values,
                                              int channelCount)
{
    if (!portOpen)
        return;
    steps.append({values, channelCount});
    order << QStringLiteral("step");
}

FakeChannelPanel::FakeChannelPanel()
{
    sliders.fill(128);
    // The first half of the boxes holds plain numbers, the second half the degree texts: channel c
    // has boxes c and c + kChannels.
    for (int c = 0; c < kChannels; ++c) {
        boxes[c] = QStringLiteral("0");
        boxes[c + kChannels] = QStringLiteral("0 \u00B0");
    }
}

void FakeChannelPanel::setSliderValue(int channel, int value)
{
    // Stored before the callback runs, so a handler that reads the slider sees the new value; 0
    // becomes 1 and 300 becomes 255.
    sliders[channel] = std::clamp(value, 1, 255);
    sliderEvents << channel;
    if (onSlider)
        onSlider(channel, sliders[channel]);
}

void FakeChannelPanel::inform(const QString &title, const QString &text)
{
    messages << title + QStringLiteral(": ") + text;
}

void FakeChannelPanel::showOffsetReport(const OffsetReport &report)
{
    byteCaption = report.byteCaption;
    if (report.tooLarge)
        inform(QStringLiteral("Program"), outOfMemoryMessage());
}

} // namespace seq::test
