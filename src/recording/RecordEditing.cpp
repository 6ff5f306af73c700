/*
 * Turns a recorded move into steps of the current sequence. A take is first reduced to steps at
 * the given tolerance, then their number is checked against the space left, and only then is the
 * list changed. A take that does not fit is therefore refused with a message while the sequence is
 * still untouched.
 */
#include "recording/RecordEditing.h"

#include "data/Position.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/EditsWindow.h"
#include "recording/ExactReduction.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

RecordEditing::RecordEditing(SequenceStore &store, StepListModel &list, EditsWindow &view,
                             WorkChanges &changes)
    : store_(store)
    , list_(list)
    , view_(view)
    , changes_(changes)
{
}

int RecordEditing::room() const
{
    // The current sequence is left out here because its rows are counted from the list; a negative
    // stored count is taken as zero.
    int elsewhere = 0;
    for (int s = 0; s < kSequences; ++s) {
        if (s != store_.CurrentSequence)
            elsewhere += std::max<int>(store_.StepCount[s], 0);
    }
    const int rows = list_.rowCount();
    const int inFlash = kFlashCapacity / kBytesPerStep - elsewhere - rows;
    // The tighter limit wins: with 10 rows left in the sequence but flash for 4 steps, the room is
    // 4.
    return std::max(0, std::min(kSteps - rows, inFlash));
}

bool RecordEditing::insertRecording(const RecordedPath &path, double toleranceDegrees)
{
    const ReferenceMotion reference(path);
    const Reduction reduction = ExactReduction::reduce(reference, toleranceDegrees);
    const int room = this->room();
    const int needed = int(reduction.steps.size());
    if (needed > room) {
        // The search for a fitting tolerance repeats the reduction many times, so it runs only on
        // refusal.
        view_.inform(programTitle(),
                     PathReduction::refusal(needed, toleranceDegrees, room,
                                            PathReduction::tightestFitting(reference, room)));
        return false;
    }
    // Opened after the refusal, so a refused take opens no change; it lasts until the insertion is
    // done.
    const ChangeScope change(changes_, QCoreApplication::translate("RecordEditing", "Record"));
    insert(reduction.steps);
    return true;
}

void RecordEditing::insert(const std::vector<ReducedStep> &steps)
{
    const int selected = list_.selectedIndex();
    // With row 4 selected, three steps go in at 5 to 7; with no selection they are appended.
    const int at = selected < 0 ? list_.rowCount() : selected + 1;
    Steps recorded;
    recorded.reserve(qsizetype(steps.size()));
    for (const ReducedStep &reduced : steps) {
        Step step;
        step.origin = StepOrigin::Entered;
        step.positions = reduced.positions;
        step.durationMs = reduced.durationMs();
        recorded << step;
    }
    list_.insertSteps(at, recorded);
    const int last = at + int(steps.size()) - 1;
    list_.setSelectedRange(at, last, last);

    // The shown sequence is stored before its offset is read from the store for the label below.
    view_.showOffsetReport(list_.storeShownSequence());
    view_.setStepLabel(stepLabelText(last));
    view_.setOffsetCaption(offsetCaptionText(store_.CurrentSequence));
    view_.setOffsetLabel(bytesText(store_.SequenceOffset[store_.CurrentSequence]));
}

} // namespace seq
