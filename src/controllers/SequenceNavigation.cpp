#include "controllers/SequenceNavigation.h"

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "data/SequenceData.h"
#include "data/StepList.h"

namespace seq {

SequenceNavigation::SequenceNavigation(Declaration &declaration, StepList &list,
                                       ChannelPanelView &view, ChannelControls &channels)
    : d_(declaration)
    , list_(list)
    , view_(view)
    , channels_(channels)
{
}

void SequenceNavigation::CommandMoreSeq()
{
    if (d_.store.CurrentSequence < kSequences - 1)
        switchTo(d_.store.CurrentSequence + 1);
    refreshSequenceLabels();
}

void SequenceNavigation::CommandLessSeq()
{
    if (d_.store.CurrentSequence > 0)
        switchTo(d_.store.CurrentSequence - 1);
    refreshSequenceLabels();
}

void SequenceNavigation::switchTo(int sequence)
{
    view_.showOffsetReport(BufferToData(d_.store, d_.edit, list_));
    list_.clear();
    ResetBreakPoints(d_.edit, list_);
    d_.store.CurrentSequence = static_cast<std::uint8_t>(sequence);
    DataToBuffer(d_.store, d_.edit, list_);
}

void SequenceNavigation::refreshSequenceLabels()
{
    const int current = d_.store.CurrentSequence;
    view_.setSequenceLabel(sequenceLabelText(current));
    view_.setStepLabel(stepLabelCleared());
    view_.setSequenceNameLabel(d_.config.SequenceName[current]);
    view_.setOffsetCaption(offsetCaptionText(current));
    view_.setOffsetLabel(bytesText(d_.store.SequenceOffset[current]));
    view_.setCopyTargetText(QString::number(current));
}

void SequenceNavigation::onListDoubleClicked()
{
    const int selected = list_.selectedIndex();
    if (selected < 0)
        return;
    channels_.ShowStep(selected);
    channels_.SendStep(list_.selectedIndex());
}

void SequenceNavigation::onListPressed()
{
    d_.edit.DragSourceIndex = static_cast<std::int16_t>(list_.selectedIndex());
}

void SequenceNavigation::onListReleased()
{
    if (!view_.shiftEnabled())
        return;
    const int target = list_.selectedIndex();
    const int source = d_.edit.DragSourceIndex;
    if (target == source)
        return;
    // A press that found no row, or a row that has gone since, moves nothing.
    if (source < 0 || source >= list_.rowCount() || target < 0)
        return;
    const QString moved = list_.rowText(source);
    list_.removeRow(source);
    list_.insertRow(target, moved);
    list_.setSelectedIndex(target);
    ListToBuffer(d_.edit, list_);
}

} // namespace seq
