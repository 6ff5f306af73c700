/*
 * Carries out the editing commands on the step list and brings the Declaration, the labels and the
 * channels along. Adding and removing share one path: reset the break points, change the rows, run
 * ListToBuffer, then BufferToData, whose result goes to the view, and refresh the labels. The
 * commands that edit rows set SequencesChanged before they check whether there is anything to do.
 * CommandUp and CommandDwn leave the rows alone, move the selection and send the step.
 */
#include "ui/StepEditing.h"

#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepList.h"
#include "ui/ChannelControls.h"
#include "ui/ChannelPanelView.h"

namespace seq {

StepEditing::StepEditing(Declaration &declaration, StepList &list, ChannelPanelView &view,
                         ChannelControls &channels)
    : d_(declaration)
    , list_(list)
    , view_(view)
    , channels_(channels)
{
}

bool StepEditing::add()
{
    d_.SequencesChanged = true;
    if (list_.rowCount() >= kSteps) {
        view_.inform(QStringLiteral("Program"), listFullMessage());
        return false;
    }
    ResetBreakPoints(d_, list_);

    std::array<QString, kChannels> angles;
    // The entered angles come from the second run of boxes, kChannels to 2 * kChannels - 1.
    for (int c = 0; c < kChannels; ++c)
        angles[c] = view_.boxText(kChannels + c);
    const int at = list_.selectedIndex() + 1; // the top when nothing is selected
    list_.insertRow(at, enteredRow(angles, view_.stepDuration()));
    ListToBuffer(d_, list_);
    list_.setSelectedIndex(at);
    view_.showOffsetReport(BufferToData(d_, list_));
    showStepAndOffsetLabels();
    return true;
}

void StepEditing::CommandAdd()
{
    add();
}

void StepEditing::CommandRem()
{
    d_.SequencesChanged = true;
    if (list_.rowCount() == 0)
        return;
    ResetBreakPoints(d_, list_);
    const int removed = list_.selectedIndex();
    if (removed < 0)
        return;
    list_.removeRow(removed);
    // Selects the row that moved up into the gap, or the one before it when the last row went. Of
    // 5 rows, removing row 2 selects 2 and removing row 4 selects 3; removing the only row gives
    // -1, no selection.
    list_.setSelectedIndex(list_.rowCount() > removed ? removed : removed - 1);
    ListToBuffer(d_, list_);
    view_.showOffsetReport(BufferToData(d_, list_));
    showStepAndOffsetLabels();
}

void StepEditing::CommandReplace()
{
    d_.SequencesChanged = true;
    const int replaced = list_.selectedIndex();
    if (replaced < 0)
        return;
    // The new row goes in below the old one, which is then removed: replacing row 3 inserts at 4,
    // removes 3 and leaves the new row selected at 3. On a full list add() refuses and the old row
    // stays.
    if (!add())
        return;
    list_.setSelectedIndex(replaced);
    CommandRem();
}

void StepEditing::CommandClear()
{
    d_.SequencesChanged = true;
    list_.clear();
    ResetBreakPoints(d_, list_);
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::CommandClearAll()
{
    d_.SequencesChanged = true;
    list_.clear();
    ResetBreakPoints(d_, list_);
    DataInit(d_);
    d_.CurrentSequence = 0;
    view_.setSequenceLabel(sequenceLabelText(0));
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::CommandUp()
{
    const int rows = list_.rowCount();
    if (rows == 0)
        return;
    const int selected = list_.selectedIndex();
    // Wraps from the last row to the first; with nothing selected, -1 + 1 gives row 0 as well.
    const int next = selected + 1 < rows ? selected + 1 : 0;
    // The step goes out first: the emulator's tick runs this, and the list's
    // selection and repaint can wait, the board's step cannot.
    channels_.SendStep(next);
    list_.setSelectedIndex(next);
}

void StepEditing::CommandDwn()
{
    const int selected = list_.selectedIndex();
    if (selected == 0)
        list_.setSelectedIndex(list_.rowCount() - 1);
    else if (selected < 0)
        return;
    else
        list_.setSelectedIndex(selected - 1);
    // Sent after the selection has moved, because the step is read back from the list.
    channels_.SendStep(list_.selectedIndex());
}

void StepEditing::CommandUpdate()
{
    for (int c = 0; c < kChannels; ++c)
        view_.setSliderValue(c, kCentre);
}

void StepEditing::showStepAndOffsetLabels()
{
    view_.setStepLabel(stepLabelText(list_.selectedIndex()));
    view_.setOffsetCaption(offsetCaptionText(d_.CurrentSequence));
    view_.setOffsetLabel(bytesText(d_.SequenceOffset[d_.CurrentSequence]));
}

} // namespace seq
