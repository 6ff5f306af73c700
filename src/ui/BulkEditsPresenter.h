#pragma once

// The bulk edits of the main window: interpolation (with its dialog), the
// multi-step angle offset, invert and copy; and the steps made of a move
// recorded in the timeline window ("Record") or made fewer ("Simplify
// Steps..."), which show through the same view.

#include "edits/AngleOffset.h"
#include "edits/Interpolation.h"
#include "edits/InvertCopy.h"
#include "recording/LiveRecording.h"
#include "recording/RecordEditing.h"
#include "recording/StepSimplifying.h"

#include <QObject>

#include <memory>

namespace seq {

class CaptionPresenter;
class EditHistory;
class Form1;
class Link;
class StepListModel;
struct Declaration;
struct Form1Controls;

class BulkEditsPresenter {
public:
    BulkEditsPresenter(Form1 &window, Form1Controls &controls, CaptionPresenter &captions,
                       Declaration &declaration, StepListModel &steps, Link &link,
                       EditHistory &history);
    ~BulkEditsPresenter();

    LiveRecording &liveRecording() { return *liveRecording_; }
    StepSimplifying &stepSimplifying() { return *stepSimplifying_; }

private:
    std::unique_ptr<Interpolation> interpolation_;
    std::unique_ptr<AngleOffset> angleOffset_;
    std::unique_ptr<InvertCopy> invertCopy_;
    std::unique_ptr<RecordEditing> recordEditing_;
    std::unique_ptr<LiveRecording> liveRecording_;
    std::unique_ptr<StepSimplifying> stepSimplifying_;
    std::unique_ptr<QObject> view_; // goes before the controllers it connects to
};

} // namespace seq
