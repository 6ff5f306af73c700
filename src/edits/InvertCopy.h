#pragma once

// "Invert" reverses the order of the edited steps; "Copy in" stores them in
// the current sequence and makes them the steps of the sequence named in the
// copy target box.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "edits/EditsWindow.h"

#include <QString>

namespace seq {

class StepListModel;

// The target sequence a copy target text names: 0..15, no number reads as 0.
int copyTargetSequence(const QString &text);

class InvertCopy {
public:
    InvertCopy(SequenceStore &store, const Configuration &config, StepListModel &list,
               EditsWindow &window, WorkChanges &changes = noWorkChanges());

    // Click of "Invert".
    void invertClicked();

    // Key filter of the copy target box: true lets the key reach the box.
    // Enter validates the box and is dropped.
    bool copyTargetKey(int key);
    void validateCopyTarget();

    // Click of "Copy in". The box keeps what it shows.
    void copyClicked();

private:
    SequenceStore &store_;
    const Configuration &config_;
    StepListModel &list_;
    EditsWindow &window_;
    WorkChanges &changes_;
};

} // namespace seq
