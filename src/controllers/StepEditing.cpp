/*
 * Carries out the editing commands on the step list and steps through it on the board. add() and
 * CommandRem() share one order: change the rows, set the selection, store the shown sequence, then
 * refresh the labels, which read both the selection and the stored offset. CommandReplace() is
 * built from these two. nextStep() and previousStep() change no step; they move the selection and
 * send the step through ChannelControls.
 */
#include "controllers/StepEditing.h"

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <QCoreApplication>

namespace seq {

StepEditing::StepEditing(SequenceStore &store, StepListModel &list, ChannelPanelView &view,
                         ChannelControls &channels, WorkChanges &changes)
    : store_(store)
    , list_(list)
    , view_(view)
    , channels_(channels)
    , changes_(changes)
{
}

bool StepEditing::add()
{
    if (list_.rowCount() >= kSteps) {
        // Refused, and still a change of the sequences.
        list_.markChanged();
        view_.inform(programTitle(), listFullMessage());
        return false;
    }
    list_.clearBreakPoints();

    // The step as the angle read-outs show it.
    Step entered;
    entered.origin = StepOrigin::Entered;
    // Boxes from kChannels up hold the angles, so the new step is read back from the displayed
    // text rather than from the sliders.
    for (int c = 0; c < kChannels; ++c)
        entered.positions[c] = std::uint8_t(positionFromAngleText(view_.boxText(kChannels + c)));
    entered.durationMs = view_.stepDuration();
    // The new step goes below the selected one: with row 3 selected it becomes row 4, and with
    // none selected -1 + 1 gives row 0.
    const int at = list_.selectedIndex() + 1; // the top when nothing is selected
    list_.insertStep(at, entered);
    list_.setSelectedIndex(at);
    view_.showOffsetReport(list_.storeShownSequence());
    showStepAndOffsetLabels();
    return true;
}

void StepEditing::CommandAdd()
{
    const ChangeScope change(changes_, QCoreApplication::translate("StepEditing", "Add"));
    add();
}

void StepEditing::CommandRem()
{
    const ChangeScope change(changes_, QCoreApplication::translate("StepEditing", "Remove"));
    // A change of the sequences even with nothing to remove.
    list_.markChanged();
    if (list_.rowCount() == 0)
        return;
    list_.clearBreakPoints();
    const int removed = list_.selectedIndex();
    if (removed < 0)
        return;
    list_.removeStep(removed);
    // The selection stays on the same index, now the following step, or moves up when the last row
    // went. Of five rows, removing row 2 selects row 2 again and removing row 4 selects row 3;
    // removing the only row leaves -1, no selection.
    list_.setSelectedIndex(list_.rowCount() > removed ? removed : removed - 1);
    view_.showOffsetReport(list_.storeShownSequence());
    showStepAndOffsetLabels();
}

void StepEditing::CommandReplace()
{
    const ChangeScope change(changes_, QCoreApplication::translate("StepEditing", "Replace"));
    // A change of the sequences even with nothing selected.
    list_.markChanged();
    const int replaced = list_.selectedIndex();
    if (replaced < 0)
        return;
    // The new step goes in before the old one comes out, so when add() refuses because the list is
    // full, the old step is still in place.
    if (!add())
        return;
    // add() has selected the new row, so the old one is selected again for CommandRem(). Replacing
    // row 2 inserts at 3 and removes 2; the new step moves up to row 2 and ends selected.
    list_.setSelectedIndex(replaced);
    CommandRem();
}

void StepEditing::CommandClear()
{
    const ChangeScope change(changes_,
                             QCoreApplication::translate("StepEditing", "Clear Sequence"));
    list_.clear();
    list_.clearBreakPoints();
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::CommandClearAll()
{
    const ChangeScope change(changes_, QCoreApplication::translate("StepEditing", "Clear All"));
    list_.clearAll();
    view_.setSequenceLabel(sequenceLabelText(0));
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::nextStep()
{
    const int rows = list_.rowCount();
    if (rows == 0)
        return;
    const int selected = list_.selectedIndex();
    // Wraps at the end: with five rows, row 4 is followed by row 0. With nothing selected, -1 + 1
    // starts at row 0 as well.
    const int next = selected + 1 < rows ? selected + 1 : 0;
    // The step goes out first: the emulator's tick runs this, and the list's
    // selection and repaint can wait, the board's step cannot.
    channels_.SendStep(next);
    list_.setSelectedIndex(next);
}

void StepEditing::previousStep()
{
    const int selected = list_.selectedIndex();
    // Row 0 wraps to the last row. Unlike nextStep(), this does nothing when no row is selected,
    // which also covers an empty list.
    if (selected == 0)
        list_.setSelectedIndex(list_.rowCount() - 1);
    else if (selected < 0)
        return;
    else
        list_.setSelectedIndex(selected - 1);
    channels_.SendStep(list_.selectedIndex());
}

void StepEditing::ShowStep(int step)
{
    channels_.ShowStep(step);
}

void StepEditing::SendStep(int step)
{
    channels_.SendStep(step);
}

void StepEditing::CommandUpdate()
{
    // Centres every channel. Each call raises the slider's value-change event, so the boxes and
    // the board follow; the step list is not touched.
    for (int c = 0; c < kChannels; ++c)
        view_.setSliderValue(c, kCentre);
}

void StepEditing::showStepAndOffsetLabels()
{
    // Call this after the selection is set and the sequence stored, or the labels show the
    // previous step and size.
    view_.setStepLabel(stepLabelText(list_.selectedIndex()));
    view_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
}

} // namespace seq
