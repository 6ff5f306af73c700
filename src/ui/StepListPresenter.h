#pragma once

// The step list's edits (the "Edit" menu's Cut .. Move Down, also in the
// list's context menu) and the list's keys.
//
// The actions' keys work while the list has the focus: Ctrl+C, Ctrl+V and
// Delete in a text box stay the box's own. The menu and the context menu
// run them wherever the focus is.

#include "controllers/StepRangeEditing.h"
#include "seams/Clipboard.h"

#include <QObject>

#include <memory>

namespace seq {

class ChannelPanelView;
class EditHistory;
class SequenceNavigation;
class StepListModel;
struct Form1Controls;
struct SequenceStore;

class StepListPresenter {
public:
    // Its actions go to the "Edit" menu after the history's.
    StepListPresenter(Form1Controls &controls, SequenceStore &store, StepListModel &steps,
                      ChannelPanelView &panel, SequenceNavigation &navigation,
                      EditHistory &history);
    ~StepListPresenter();

private:
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<StepRangeEditing> stepRangeEditing_;
    QObject context_; // goes before what it connects to
};

} // namespace seq
