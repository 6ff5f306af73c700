/*
 * Adds a signed amount to one channel of the current sequence, with the window's two text boxes as
 * its only input. The validators rewrite the box texts, while the update reads them afresh and
 * makes its own range checks. Steps travel from the list to the store, are changed there, and come
 * back to the list by a reload.
 */
#include "edits/AngleOffset.h"

#include "data/NumberBox.h"
#include "data/Position.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

AngleOffset::AngleOffset(SequenceStore &store, const Configuration &config, StepListModel &list,
                         EditsWindow &window, WorkChanges &changes)
    : store_(store)
    , config_(config)
    , list_(list)
    , window_(window)
    , changes_(changes)
{
}

bool AngleOffset::channelKey(int key)
{
    if (isEnterKey(key)) {
        validateChannel();
        return false;
    }
    return isNumberBoxKey(key);
}

bool AngleOffset::amountKey(int key)
{
    if (isEnterKey(key)) {
        validateAmount();
        return false;
    }
    return isNumberBoxKey(key);
}

void AngleOffset::validateChannel()
{
    // With no channel shown the box keeps 0, and "Update" does nothing.
    const int last = std::max(0, int(config_.ChannelCount) - 1);
    const QString text = window_.channelText();
    const QString validated = validatedNumberText(text, 0, last);
    if (validated != text)
        window_.setChannelText(validated);
}

// Clamps to the array size, not to ChannelCount, so even an unvalidated channel text gives a
// usable index into the limit arrays.
int AngleOffset::limitChannel() const
{
    return std::clamp(numberBoxValue(window_.channelText()), 0, kChannels - 1);
}

void AngleOffset::validateAmount()
{
    const int c = limitChannel();
    const QString text = window_.amountText();
    // Below the minimum becomes the minimum, otherwise above the maximum the
    // maximum: with a minimum above the maximum every amount ends at one of them.
    const QString validated =
        validatedNumberText(text, config_.ConstraintMin[c], config_.ConstraintMax[c]);
    if (validated != text)
        window_.setAmountText(validated);
    // Uses the validated text, and runs even when the box needed no correction, so the read-out
    // matches the amount.
    window_.setAmountDegreeText(halfUnitsText(numberBoxValue(validated)) + degreeSuffix());
}

void AngleOffset::updateClicked()
{
    if (config_.ChannelCount <= 0)
        return;
    const int c = numberBoxValue(window_.channelText());
    if (c < 0 || c >= kChannels)
        return;
    // Widened so that adding a position to an extreme amount cannot overflow int.
    const long long amount = numberBoxValue(window_.amountText());

    // Opened after the early returns, so a refused click announces no change.
    const ChangeScope change(changes_, QCoreApplication::translate("AngleOffset", "Add Angle"));
    window_.showOffsetReport(list_.storeShownSequence());

    SequenceRecord &sequence = store_.Sequences[store_.CurrentSequence];
    // Bounds the loop to kSteps whatever count is stored.
    const int steps = std::clamp<int>(store_.StepCount[store_.CurrentSequence], 0, kSteps);
    for (int i = 0; i < steps; ++i) {
        const long long sum = amount + sequence.position(c, i);
        // Clamped before narrowing, which would otherwise wrap: 240 + 30 = 270 is stored as 255,
        // and 20 - 50 = -30 as 1. The excess is lost, so adding the opposite amount need not
        // restore the old position.
        sequence.position(c, i) =
            std::uint8_t(std::clamp<long long>(sum, kOffsetPositionMin, kOffsetPositionMax));
    }

    list_.reloadShownSequence();
    window_.setStepLabel(stepLabelCleared());
    window_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    window_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
}

} // namespace seq
