/*
 * Keeps the sliders, their offset and angle boxes and the board in step. A typed offset is not
 * sent from here directly: ApplyOffset() moves the slider, whose event comes back to
 * onSliderValueChanged(), which sends the position and rewrites both boxes. ShowStep() takes that
 * same path for each channel, while SendStep() goes past the sliders straight to the output.
 */
#include "controllers/ChannelControls.h"

#include "controllers/ChannelPanelView.h"
#include "data/NumberBox.h"
#include "data/Position.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <algorithm>
#include <limits>

namespace seq {

namespace {

bool isStep(int step)
{
    return step >= 0 && step < kSteps;
}

bool isChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

} // namespace

ChannelControls::ChannelControls(const StepListModel &list, const Configuration &config,
                                 ChannelPanelView &view, ChannelOutput &output)
    : list_(list)
    , config_(config)
    , view_(view)
    , output_(output)
{
}

void ChannelControls::onSliderValueChanged(int channel, int value)
{
    if (!isChannel(channel))
        return;
    // The board gets the slider value itself, held to one byte; the boxes show its distance from
    // kCentre, so an offset of 127 half units reads as 63.5 degrees.
    output_.sendPosition(channel, clampToByte(value));
    const int offset = value - kCentre;
    view_.setBoxText(channel, QString::number(offset));
    view_.setBoxText(channel + kChannels, halfUnitsText(offset) + degreeSuffix());
}

bool ChannelControls::onBoxKeyPress(int box, int key)
{
    if (!isChannel(box))
        return false; // angle boxes are read-only read-outs
    // Enter is used up here: the offset is applied and false keeps the character out of the box.
    if (key == kKeyEnter) {
        ApplyOffset(box);
        return false;
    }
    return isNumberBoxKey(key);
}

void ChannelControls::onBoxFocusLost(int box)
{
    if (isChannel(box))
        ApplyOffset(box);
}

void ChannelControls::ApplyOffset(int box)
{
    if (!isChannel(box))
        return;
    // The number stays a long long until it is within the limits, so a very long entry is not cut
    // down to a wrong int first. The "0" put in for unreadable text passes the limits too: with a
    // minimum of 10 it ends as 10.
    const std::optional<long long> typed = boxNumber(view_.boxText(box));
    long long offset = typed.value_or(0);
    if (!typed)
        view_.setBoxText(box, QStringLiteral("0"));
    if (offset < config_.ConstraintMin[box]) {
        offset = config_.ConstraintMin[box];
        view_.setBoxText(box, QString::number(offset));
    } else if (offset > config_.ConstraintMax[box]) {
        offset = config_.ConstraintMax[box];
        view_.setBoxText(box, QString::number(offset));
    }
    view_.setSliderValue(box, int(offset) + kCentre);
}

void ChannelControls::ShowStep(int step)
{
    if (!isStep(step))
        return;
    const Step shown = list_.step(step);
    for (int c = 0; c < kChannels; ++c)
        view_.setSliderValue(c, shown.positions[c]);
    view_.setStepDuration(shown.durationMs);
    view_.setStepLabel(stepLabelText(step));
}

void ChannelControls::SendStep(int step)
{
    if (!isStep(step))
        return;
    const Step sent = list_.step(step);
    // The count comes from the configuration, so it is held to the size of the positions array
    // before the output uses it.
    output_.sendAllPositions(sent.positions, std::clamp<int>(config_.ChannelCount, 0, kChannels));
    view_.setStepDuration(sent.durationMs);
    view_.setStepLabel(stepLabelText(step));
}

} // namespace seq
