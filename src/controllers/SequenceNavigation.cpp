/*
 * Switches the sequence being edited and handles the mouse gestures of the step list. A switch
 * goes through the list's showSequence(), after which the labels are read afresh from the store.
 * Moving a row takes two events: onListPressed() leaves the source row in the shared edit state,
 * and onListReleased() compares it with the row selected by then.
 */
#include "controllers/SequenceNavigation.h"

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <QCoreApplication>

namespace seq {

SequenceNavigation::SequenceNavigation(SequenceStore &store, EditState &edit,
                                       const Configuration &config, StepListModel &list,
                                       ChannelPanelView &view, ChannelControls &channels,
                                       WorkChanges &changes)
    : store_(store)
    , edit_(edit)
    , config_(config)
    , list_(list)
    , view_(view)
    , channels_(channels)
    , changes_(changes)
{
}

void SequenceNavigation::CommandMoreSeq()
{
    if (store_.CurrentSequence < kSequences - 1)
        switchTo(store_.CurrentSequence + 1);
    // Runs even at the last sequence, where nothing switches: the step label is still cleared and
    // the copy target still reset.
    refreshSequenceLabels();
}

void SequenceNavigation::CommandLessSeq()
{
    if (store_.CurrentSequence > 0)
        switchTo(store_.CurrentSequence - 1);
    refreshSequenceLabels();
}

void SequenceNavigation::switchTo(int sequence)
{
    view_.showOffsetReport(list_.showSequence(sequence));
}

void SequenceNavigation::refreshSequenceLabels()
{
    const int current = store_.CurrentSequence;
    view_.setSequenceLabel(sequenceLabelText(current));
    view_.setStepLabel(stepLabelCleared());
    view_.setSequenceNameLabel(config_.SequenceName[current]);
    view_.setOffsetCaption(offsetCaptionText(current));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[current]));
    view_.setCopyTargetText(QString::number(current));
}

void SequenceNavigation::onListDoubleClicked()
{
    const int selected = list_.selectedIndex();
    if (selected < 0)
        return;
    // The sliders go first and send what they hold, kept within their axes. SendStep() then sends
    // the step's own positions for the shown channels, so those are what the board receives last.
    channels_.ShowStep(selected);
    channels_.SendStep(list_.selectedIndex());
}

void SequenceNavigation::onListPressed()
{
    // With no row selected this stores a negative index, which onListReleased() turns away.
    edit_.DragSourceIndex = static_cast<std::int16_t>(list_.selectedIndex());
}

void SequenceNavigation::onListReleased()
{
    if (!view_.shiftEnabled())
        return;
    const int target = list_.selectedIndex();
    const int source = edit_.DragSourceIndex;
    if (target == source)
        return;
    // A press that found no row, or a row that has gone since, moves nothing.
    if (source < 0 || source >= list_.rowCount() || target < 0)
        return;
    // Opened only after all the checks, so a plain click, with source and target the same, starts
    // no "Move Step" change.
    const ChangeScope change(changes_,
                             QCoreApplication::translate("SequenceNavigation", "Move Step"));
    // The release has already moved the selection to the target, so the row selected at the start
    // has to be handed over. For a drag from row 2 to row 5 that is 2, and 5 is selected at the
    // end.
    changes_.startedWithSelection(source);
    // The list alone: the store keeps the old order until its next store.
    list_.moveStepOnList(source, target);
    list_.setSelectedIndex(target);
}

} // namespace seq
