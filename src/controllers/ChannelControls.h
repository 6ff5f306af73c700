#pragma once

// The channel panel: twelve sliders with their offset and angle boxes, and
// the two operations that put a step of the list onto the sliders (ShowStep)
// or onto the board (SendStep).
//
// The slider is the channel's live position. Its value-change event sends
// the position to the board (when the port is open) and rewrites both boxes;
// everything that moves a channel goes through it.

#include "data/Declaration.h"

#include <QString>

#include <optional>

namespace seq {

class ChannelOutput;
class ChannelPanelView;
class StepListModel;

class ChannelControls {
public:
    ChannelControls(const StepListModel &list, const Configuration &config, ChannelPanelView &view,
                    ChannelOutput &output);

    // Value-change event of slider `channel` (raised by the user and by code).
    void onSliderValueChanged(int channel, int value);

    // Key filter of Text1 box `box` (0..23) with the key's character code
    // (8 Backspace, 13 Enter). Returns whether the key goes into the box.
    // Angle boxes take no key; offset boxes take Backspace, "-" and digits,
    // and apply the offset on Enter.
    bool onBoxKeyPress(int box, int key);
    // Text1 box `box` lost the focus: as Enter for an offset box.
    void onBoxFocusLost(int box);

    // Validates the text of offset box `box` (0..11) and moves its slider:
    // text that is not a whole number becomes "0", a value beyond the
    // channel's limits becomes the nearer limit.
    void ApplyOffset(int box);

    // Sets all twelve sliders to the positions of the list's step `step`
    // (each raising its event), then the duration box and "Step N° step".
    void ShowStep(int step);
    // Sends the positions of step `step` for the shown channels in one write
    // (nothing when the port is closed), then sets the duration box and
    // "Step N° step". Sliders and boxes stay as they are.
    void SendStep(int step);

private:
    const StepListModel &list_;
    const Configuration &config_;
    ChannelPanelView &view_;
    ChannelOutput &output_;
};

} // namespace seq
