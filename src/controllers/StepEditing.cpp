#include "controllers/StepEditing.h"

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepList.h"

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
    d_.store.SequencesChanged = true;
    if (list_.rowCount() >= kSteps) {
        view_.inform(QStringLiteral("Program"), listFullMessage());
        return false;
    }
    ResetBreakPoints(d_.edit, list_);

    std::array<QString, kChannels> angles;
    for (int c = 0; c < kChannels; ++c)
        angles[c] = view_.boxText(kChannels + c);
    const int at = list_.selectedIndex() + 1; // the top when nothing is selected
    list_.insertRow(at, enteredRow(angles, view_.stepDuration()));
    ListToBuffer(d_.edit, list_);
    list_.setSelectedIndex(at);
    view_.showOffsetReport(BufferToData(d_.store, d_.edit, list_));
    showStepAndOffsetLabels();
    return true;
}

void StepEditing::CommandAdd()
{
    add();
}

void StepEditing::CommandRem()
{
    d_.store.SequencesChanged = true;
    if (list_.rowCount() == 0)
        return;
    ResetBreakPoints(d_.edit, list_);
    const int removed = list_.selectedIndex();
    if (removed < 0)
        return;
    list_.removeRow(removed);
    list_.setSelectedIndex(list_.rowCount() > removed ? removed : removed - 1);
    ListToBuffer(d_.edit, list_);
    view_.showOffsetReport(BufferToData(d_.store, d_.edit, list_));
    showStepAndOffsetLabels();
}

void StepEditing::CommandReplace()
{
    d_.store.SequencesChanged = true;
    const int replaced = list_.selectedIndex();
    if (replaced < 0)
        return;
    if (!add())
        return;
    list_.setSelectedIndex(replaced);
    CommandRem();
}

void StepEditing::CommandClear()
{
    d_.store.SequencesChanged = true;
    list_.clear();
    ResetBreakPoints(d_.edit, list_);
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::CommandClearAll()
{
    d_.store.SequencesChanged = true;
    list_.clear();
    ResetBreakPoints(d_.edit, list_);
    DataInit(d_.store);
    d_.store.CurrentSequence = 0;
    view_.setSequenceLabel(sequenceLabelText(0));
    view_.setStepLabel(stepLabelCleared());
}

void StepEditing::CommandUp()
{
    const int rows = list_.rowCount();
    const int selected = list_.selectedIndex();
    if (selected + 1 == rows) {
        if (rows == 0)
            return;
        list_.setSelectedIndex(0);
    } else {
        list_.setSelectedIndex(selected + 1);
    }
    channels_.SendStep(list_.selectedIndex());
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
    view_.setOffsetCaption(offsetCaptionText(d_.store.CurrentSequence));
    view_.setOffsetLabel(bytesText(d_.store.SequenceOffset[d_.store.CurrentSequence]));
}

} // namespace seq
