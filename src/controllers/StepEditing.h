#pragma once

// The step editing commands of the "Buffer Editing" panel: Add, Remove,
// Replace, "Clear Sequence", "Clear All", the walk through the steps with
// "--->" and "<---", and "Reset" of the channel panel.
//
// A new step is always taken from what the channel panel shows: the twelve
// angle boxes and the duration box. Add and Remove keep the three copies of
// the sequence in step (list, edit buffer, store).

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "emulation/StepPlayer.h"

namespace seq {

class ChannelControls;
class ChannelPanelView;
class StepListModel;

class StepEditing : public StepPlayer {
public:
    StepEditing(SequenceStore &store, StepListModel &list, ChannelPanelView &view,
                ChannelControls &channels, WorkChanges &changes = noWorkChanges());

    void CommandAdd();      // "Add": a step from the panel after the selected one
    void CommandRem();      // "Remove": the selected step
    void CommandReplace();  // "Replace": the selected step by one from the panel
    void CommandClear();    // "Clear Sequence": empties the list only
    void CommandClearAll(); // "Clear All": the list and the whole store
    void previousStep();    // "<---": selects and sends the previous step, wrapping
    void CommandUpdate();   // "Reset": all twelve sliders to the centre

    // "--->": selects and sends the next step, wrapping; the PC emulator
    // plays the steps with it, and with the channel panel's ShowStep and
    // SendStep.
    void nextStep() override;
    void ShowStep(int step) override;
    void SendStep(int step) override;

private:
    // Add; false when the list was full and nothing was added.
    bool add();
    void showStepAndOffsetLabels();

    SequenceStore &store_;
    StepListModel &list_;
    ChannelPanelView &view_;
    ChannelControls &channels_;
    WorkChanges &changes_;
};

} // namespace seq
