#include "edits/InvertCopy.h"

#include "data/NumberBox.h"
#include "data/SequenceData.h"
#include "data/StepList.h"

#include <algorithm>

namespace seq {

int copyTargetSequence(const QString &text)
{
    return std::clamp(numberBoxValue(text), 0, kSequences - 1);
}

InvertCopy::InvertCopy(Declaration &declaration, StepList &list, EditsWindow &window)
    : d_(declaration)
    , list_(list)
    , window_(window)
{
}

void InvertCopy::invertClicked()
{
    d_.store.SequencesChanged = true;
    const QStringList rows = list_.rows();
    const int n = int(rows.size());
    for (int k = 0; k < n; ++k)
        list_.setRowText(k, rows.at(n - 1 - k));
    list_.setSelectedIndex(n - 1);
    ListToBuffer(d_.edit, list_);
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
    window_.showOffsetReport(BufferToData(d_.store, d_.edit, list_));
    ResetBreakPoints(d_.edit, list_);
    const int target = copyTargetSequence(window_.copyTargetText());
    d_.store.CurrentSequence = std::uint8_t(target);
    window_.setSequenceLabel(sequenceLabelText(target));
    window_.setStepLabel(stepLabelCleared());
    window_.setSequenceNameLabel(d_.config.SequenceName[target]);
    window_.setOffsetCaption(offsetCaptionText(target));
    window_.setOffsetLabel(bytesText(d_.store.SequenceOffset[target]));
}

} // namespace seq
