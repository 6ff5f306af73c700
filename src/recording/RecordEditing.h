#pragma once

// Puts a recorded move into the edited sequence: the recording is reduced to
// steps (the fewest, ExactReduction::reduce, where that search is quick; else
// PathReduction's) and they are inserted after the selected row, or at
// the end of the list when none is selected, as one undo step "Record". The
// new rows are entered rows (as "Add" writes them, durations in whole 20-ms
// units) without break marks, and they are selected, the last one current.
// The list, the edit buffer and the store are brought into step as every
// edit does, and the sequences are marked changed.
//
// The window is told as by the bulk edits (EditsWindow): the step label, the
// offset caption and label, the byte count. The steps must fit both the sequence (256 rows) and the
// flash (24064 bytes for the steps of all sixteen sequences). When they do not, nothing changes and
// the user is told how many would fit and at what tolerance (PathReduction::refusal).

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "recording/PathReduction.h"

namespace seq {

class EditsWindow;
class StepListModel;

class RecordEditing {
public:
    RecordEditing(SequenceStore &store, StepListModel &list, EditsWindow &view,
                  WorkChanges &changes = noWorkChanges());

    // Steps that could still be added to the edited sequence.
    int room() const;

    // Reduces `path` at `toleranceDegrees` and inserts the steps; false (and
    // the refusal shown) when they do not fit.
    bool insertRecording(const RecordedPath &path,
                         double toleranceDegrees = kDefaultRecordingTolerance);

private:
    void insert(const std::vector<ReducedStep> &steps);

    SequenceStore &store_;
    StepListModel &list_;
    EditsWindow &view_;
    WorkChanges &changes_;
};

} // namespace seq
