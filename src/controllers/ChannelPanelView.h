#pragma once

// What the channel, step-editing and navigation controllers need from the
// main window, and what they send to the board. The window implements the
// view over its widgets; tests implement both with small fakes.

#include "data/Declaration.h"

#include <QString>

#include <array>
#include <cstdint>

namespace seq {

struct OffsetReport;

class ChannelPanelView {
public:
    virtual ~ChannelPanelView() = default;

    // Sets slider c (CWSlide1). The slider keeps the value within its axis and
    // raises its value-change event on every call, changed or not.
    virtual void setSliderValue(int channel, int value) = 0;

    // Text1 boxes: 0..11 offsets, 12..23 angles.
    virtual QString boxText(int box) const = 0;
    virtual void setBoxText(int box, const QString &text) = 0;

    // CWNumEditTimeStep, in ms.
    virtual int stepDuration() const = 0;
    virtual void setStepDuration(int milliseconds) = 0;

    virtual void setStepLabel(const QString &text) = 0;         // LabelStep
    virtual void setSequenceLabel(const QString &text) = 0;     // LabelSeq
    virtual void setSequenceNameLabel(const QString &text) = 0; // LabelSequenceName
    virtual void setOffsetCaption(const QString &text) = 0;     // CommandOffset
    virtual void setOffsetLabel(const QString &text) = 0;       // LabelOffset
    virtual void setCopyTargetText(const QString &text) = 0;    // TextCopySequence

    // Whether "Shift Enable" is ticked.
    virtual bool shiftEnabled() const = 0;

    // A message box with the information icon and one OK button.
    virtual void inform(const QString &title, const QString &text) = 0;
    // Shows the byte count of OffsetCalc and, when due, its size warning.
    virtual void showOffsetReport(const OffsetReport &report) = 0;
};

// The board as the channel panel reaches it. Both calls test the port first
// and send nothing when it is closed.
class ChannelOutput {
public:
    virtual ~ChannelOutput() = default;

    // Channel code of `channel`, then the position: two single-byte writes.
    virtual void sendPosition(int channel, std::uint8_t position) = 0;
    // Channel code and position of channels 0 .. channelCount - 1, in one write.
    virtual void sendAllPositions(const std::array<std::uint8_t, kChannels> &positions,
                                  int channelCount) = 0;
};

} // namespace seq
