#pragma once

// Switching the sequence being edited ("+" and "-") and the two gestures of
// the step list: a double-click shows a step on the sliders and sends it, and
// with "Shift Enable" ticked a press on one row and a release on another
// moves the row.
//
// A switch always stores the list into the old sequence first, so walking
// away from a sequence never loses it.

#include "data/Declaration.h"
#include "data/WorkChanges.h"

namespace seq {

class ChannelControls;
class ChannelPanelView;
class StepListModel;

class SequenceNavigation {
public:
    SequenceNavigation(SequenceStore &store, EditState &edit, const Configuration &config,
                       StepListModel &list, ChannelPanelView &view, ChannelControls &channels,
                       WorkChanges &changes = noWorkChanges());

    void CommandMoreSeq(); // "+": the next sequence (stays at 15)
    void CommandLessSeq(); // "-": the previous sequence (stays at 0)

    // Shows the current sequence's number, name and offset, "Step N° ..."
    // and the sequence number as the copy target.
    void refreshSequenceLabels();

    // Step list gestures. The list has already selected the row under the
    // pointer when these run; they read the selection from the list.
    void onListDoubleClicked(); // ShowStep, then SendStep, of the selected row
    void onListPressed();       // remembers the selected row as the drag source
    void onListReleased();      // with "Shift Enable": moves the source row here

private:
    void switchTo(int sequence);

    SequenceStore &store_;
    EditState &edit_;
    const Configuration &config_;
    StepListModel &list_;
    ChannelPanelView &view_;
    ChannelControls &channels_;
    WorkChanges &changes_;
};

} // namespace seq
