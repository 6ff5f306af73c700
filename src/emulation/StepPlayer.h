#pragma once

// The steps of the edited sequence as the PC emulator plays them: the walk of
// "--->" and the two outputs of the channel panel. StepEditing implements it
// with its own step walk and the channel panel's ShowStep and SendStep.

namespace seq {

class StepPlayer {
public:
    virtual ~StepPlayer() = default;

    // "--->": selects the next row (row 0 after the last one, or when none is
    // selected) and sends it with SendStep; does nothing on an empty list.
    virtual void nextStep() = 0;
    // Puts step `step` onto the sliders (each slider sends its position).
    virtual void ShowStep(int step) = 0;
    // Sends the positions of step `step` in one write.
    virtual void SendStep(int step) = 0;
};

} // namespace seq
