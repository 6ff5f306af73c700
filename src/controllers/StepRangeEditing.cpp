#include "controllers/StepRangeEditing.h"

#include "controllers/ChannelPanelView.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepList.h"
#include "edits/StepClipboard.h"
#include "seams/Clipboard.h"

#include <algorithm>

namespace seq {

namespace {

ClipboardStep stepOfRow(const QString &row)
{
    const ParsedRow parsed = parseRow(row);
    ClipboardStep step;
    for (int c = 0; c < kChannels; ++c)
        step.positions[c] = static_cast<std::uint8_t>(parsed.positions[c]);
    step.durationMs = parsed.durationMs;
    return step;
}

QString rowOfStep(const ClipboardStep &step)
{
    std::array<int, kChannels> positions{};
    for (int c = 0; c < kChannels; ++c)
        positions[c] = step.positions[c];
    return loadedRow(positions, step.durationMs);
}

} // namespace

StepRangeEditing::StepRangeEditing(SequenceStore &store, EditState &edit, StepList &list,
                                   ChannelPanelView &view, Clipboard &clipboard,
                                   WorkChanges &changes)
    : store_(store)
    , edit_(edit)
    , list_(list)
    , view_(view)
    , clipboard_(clipboard)
    , changes_(changes)
{
}

QString StepRangeEditing::noStepsMessage()
{
    return QStringLiteral("The clipboard holds no steps.");
}

bool StepRangeEditing::copyRange(const StepRange &range)
{
    if (range.empty())
        return false;
    QList<ClipboardStep> steps;
    steps.reserve(range.count());
    for (int row = range.first; row <= range.last; ++row)
        steps << stepOfRow(list_.rowText(row));
    const ClipboardForms forms = clipboardForms(steps);
    clipboard_.setContent(forms.mimeType, forms.ownForm, forms.text);
    return true;
}

void StepRangeEditing::copy()
{
    copyRange(list_.selectedRange());
}

void StepRangeEditing::cut()
{
    const StepRange range = list_.selectedRange();
    if (!copyRange(range))
        return;
    const ChangeScope change(changes_, QStringLiteral("Cut"));
    removeRange(range);
}

void StepRangeEditing::deleteRows()
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    const ChangeScope change(changes_, QStringLiteral("Delete"));
    removeRange(range);
}

void StepRangeEditing::removeRange(const StepRange &range)
{
    for (int row = range.last; row >= range.first; --row)
        list_.removeRow(row);
    list_.setSelectedIndex(range.first < list_.rowCount() ? range.first : range.first - 1);
    store();
}

void StepRangeEditing::paste()
{
    const QByteArray ownForm = clipboard_.data(stepsMimeType());
    const QString text = clipboard_.text();
    if (ownForm.isEmpty() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) {
        view_.inform(programTitle(), noStepsMessage());
        return;
    }
    // Counted before anything is read or converted: a paste of a million
    // lines is refused at once, not after building a million rows.
    const int room = kSteps - list_.rowCount();
    if (pastedStepCount(ownForm, text, room) > room) {
        view_.inform(programTitle(), listFullMessage());
        return;
    }
    const PastedSteps pasted = pastedSteps(ownForm, text);
    if (!pasted.ok()) {
        view_.inform(programTitle(), notStepsMessage(pasted));
        return;
    }
    QStringList rows;
    rows.reserve(pasted.steps.size());
    for (const ClipboardStep &step : pasted.steps)
        rows << rowOfStep(step);
    if (!roomFor(rows))
        return;
    const ChangeScope change(changes_, QStringLiteral("Paste"));
    insertRows(list_.selectedIndex() + 1, rows); // the top when nothing is selected
}

void StepRangeEditing::duplicate()
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    QStringList rows;
    for (int row = range.first; row <= range.last; ++row)
        rows << withoutBreakMarker(list_.rowText(row));
    if (!roomFor(rows))
        return;
    const ChangeScope change(changes_, QStringLiteral("Duplicate"));
    insertRows(range.last + 1, rows);
}

bool StepRangeEditing::roomFor(const QStringList &rows)
{
    if (list_.rowCount() + rows.size() <= kSteps)
        return true;
    view_.inform(programTitle(), listFullMessage());
    return false;
}

void StepRangeEditing::insertRows(int at, const QStringList &rows)
{
    for (int k = 0; k < rows.size(); ++k)
        list_.insertRow(at + k, rows.at(k));
    const int last = at + int(rows.size()) - 1;
    list_.setSelectedRange(at, last, last);
    store();
}

void StepRangeEditing::moveUp()
{
    moveRange(-1);
}

void StepRangeEditing::moveDown()
{
    moveRange(+1);
}

void StepRangeEditing::moveRange(int by)
{
    const StepRange range = list_.selectedRange();
    if (range.empty())
        return;
    // The row beside the range goes to its other side.
    const int passed = by < 0 ? range.first - 1 : range.last + 1;
    if (passed < 0 || passed >= list_.rowCount())
        return;
    const ChangeScope change(changes_,
                             by < 0 ? QStringLiteral("Move Up") : QStringLiteral("Move Down"));
    const int current = list_.selectedIndex();
    const QString row = list_.rowText(passed);
    list_.removeRow(passed);
    list_.insertRow(by < 0 ? range.last : range.first, row);
    list_.setSelectedRange(range.first + by, range.last + by, current + by);
    store();
}

void StepRangeEditing::store()
{
    store_.SequencesChanged = true;
    ListToBuffer(edit_, list_);
    view_.showOffsetReport(BufferToData(store_, edit_, list_));
    const int current = list_.selectedIndex();
    view_.setStepLabel(current < 0 ? stepLabelCleared() : stepLabelText(current));
    view_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
}

} // namespace seq
