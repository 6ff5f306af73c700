#pragma once

// Multi-step angle offset: adds one amount to the position of one channel in
// every step of the current sequence. The channel box and the amount box
// validate on Enter and when they lose the focus; "Update" applies the amount.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "edits/EditsWindow.h"

namespace seq {

class StepListModel;

// Stored positions stay within these bounds after an offset.
inline constexpr int kOffsetPositionMin = 1;
inline constexpr int kOffsetPositionMax = 255;

class AngleOffset {
public:
    AngleOffset(SequenceStore &store, const Configuration &config, StepListModel &list,
                EditsWindow &window, WorkChanges &changes = noWorkChanges());

    // Key filters: true lets the key reach the box. Enter validates the box
    // and is dropped.
    bool channelKey(int key);
    bool amountKey(int key);

    // Channel within 0..ChannelCount - 1 (0 when there is no channel).
    void validateChannel();
    // Amount within the channel's limits, and its degree read-out.
    void validateAmount();

    // Click of "Update". The list is stored into the current sequence first,
    // so no list edit is lost; then the amount is added to the channel of
    // every stored step and the list is rebuilt from the store.
    void updateClicked();

private:
    // The channel whose limits bound the amount.
    int limitChannel() const;

    SequenceStore &store_;
    const Configuration &config_;
    StepListModel &list_;
    EditsWindow &window_;
    WorkChanges &changes_;
};

} // namespace seq
