/*
 * Reverses the edited steps in place, or hands them over to another sequence. The handover moves
 * the store's current sequence without reloading the list, so the rows on show stay and become the
 * target's.
 */
#include "edits/InvertCopy.h"

#include "data/NumberBox.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

// Clamping makes the result a valid index even if the box was never validated: 20 gives 15 and -3
// gives 0.
int copyTargetSequence(const QString &text)
{
    return std::clamp(numberBoxValue(text), 0, kSequences - 1);
}

InvertCopy::InvertCopy(SequenceStore &store, const Configuration &config, StepListModel &list,
                       EditsWindow &window, WorkChanges &changes)
    : store_(store)
    , config_(config)
    , list_(list)
    , window_(window)
    , changes_(changes)
{
}

void InvertCopy::invertClicked()
{
    const ChangeScope change(changes_, QCoreApplication::translate("InvertCopy", "Invert"));
    // A change of the sequences even when the list is empty.
    list_.markChanged();
    // A copy, because the loop overwrites rows it would still have to read: A, B, C becomes C, B,
    // A.
    const Steps steps = list_.steps();
    const int n = int(steps.size());
    for (int k = 0; k < n; ++k)
        list_.setStep(k, steps.at(n - 1 - k));
    // The last row, or -1 when the list is empty.
    list_.setSelectedIndex(n - 1);
}

bool InvertCopy::copyTargetKey(int key)
{
    if (isEnterKey(key)) {
        validateCopyTarget();
        return false;
    }
    return isNumberBoxKey(key);
}

void InvertCopy::validateCopyTarget()
{
    const QString text = window_.copyTargetText();
    const QString validated = validatedNumberText(text, 0, kSequences - 1);
    if (validated != text)
        window_.setCopyTargetText(validated);
}

void InvertCopy::copyClicked()
{
    const ChangeScope change(changes_, QCoreApplication::translate("InvertCopy", "Copy in"));
    // Must run before CurrentSequence moves, so that the steps are stored under the sequence they
    // were edited in.
    window_.showOffsetReport(list_.storeShownSequence());
    list_.clearBreakPoints();
    const int target = copyTargetSequence(window_.copyTargetText());
    store_.CurrentSequence = std::uint8_t(target);
    window_.setSequenceLabel(sequenceLabelText(target));
    window_.setStepLabel(stepLabelCleared());
    window_.setSequenceNameLabel(config_.SequenceName[target]);
    window_.setOffsetCaption(offsetCaptionText(target));
    window_.setOffsetLabel(bytesText(store_.SequenceOffset[target]));
}

} // namespace seq
