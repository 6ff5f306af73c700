#pragma once

// The edit history of the main window: "Undo" and "Redo" of its "Edit"
// menu, and how the window shows work that an undo or a redo put back.

#include "history/EditHistory.h"

#include <memory>

namespace seq {

class CaptionPresenter;
class Form1;
struct Form1Controls;

// What the window shows of the work beyond the list, as the history keeps
// and puts it back. Made before the session.
std::unique_ptr<WorkView> makeHistoryView(Form1 &window, Form1Controls &controls,
                                          CaptionPresenter &captions);

// Puts the history's undo and redo into the "Edit" menu, first.
void addUndoActions(Form1Controls &controls, EditHistory &history);

} // namespace seq
