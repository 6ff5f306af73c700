#pragma once

// Stand-ins for the main window and the board as the channel, step-editing
// and navigation controllers see them, for tests that need to see what those
// controllers send.

#include "controllers/ChannelPanelView.h"
#include "data/SequenceData.h"

#include <QList>
#include <QStringList>

#include <array>
#include <functional>

namespace seq::test {

// Records what would go to the board. While `portOpen` is false nothing is
// recorded, as the real sender sends nothing on a closed port.
class RecordingChannelOutput : public ChannelOutput {
public:
    struct Position {
        int channel;
        int position;
        bool operator==(const Position &) const = default;
    };

    void sendPosition(int channel, std::uint8_t position) override;
    void sendAllPositions(const std::array<std::uint8_t, kChannels> &positions,
                          int channelCount) override;

    struct Step {
        std::array<std::uint8_t, kChannels> positions;
        int channelCount;
    };

    bool portOpen = true;
    QList<Position> positions; // each two-byte position message
    QList<Step> steps;         // each one-write message of a whole step
    QStringList order;         // "position" / "step", in the order sent
};

// A channel panel with plain values. Setting a slider keeps it within
// 1..255 and raises `onSlider` on every call, like the real slider.
class FakeChannelPanel : public ChannelPanelView {
public:
    FakeChannelPanel();

    void setSliderValue(int channel, int value) override;
    QString boxText(int box) const override { return boxes[box]; }
    void setBoxText(int box, const QString &text) override { boxes[box] = text; }
    int stepDuration() const override { return duration; }
    void setStepDuration(int milliseconds) override { duration = milliseconds; }
    void setStepLabel(const QString &text) override { stepLabel = text; }
    void setSequenceLabel(const QString &text) override { sequenceLabel = text; }
    void setSequenceNameLabel(const QString &text) override { sequenceName = text; }
    void setOffsetCaption(const QString &text) override { offsetCaption = text; }
    void setOffsetLabel(const QString &text) override { offsetLabel = text; }
    void setCopyTargetText(const QString &text) override { copyTarget = text; }
    bool shiftEnabled() const override { return shift; }
    void inform(const QString &title, const QString &text) override;
    void showOffsetReport(const OffsetReport &report) override;

    std::function<void(int channel, int value)> onSlider;
    std::array<int, kChannels> sliders{};
    QList<int> sliderEvents; // channel of every raised event, in order
    std::array<QString, 2 * kChannels> boxes;
    int duration = 1000;
    QString stepLabel, sequenceLabel, sequenceName, offsetCaption, offsetLabel, copyTarget;
    bool shift = false;
    QStringList messages; // "title: text"
    QString byteCaption;
};

} // namespace seq::test
