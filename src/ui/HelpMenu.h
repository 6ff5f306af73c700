#pragma once

// The "Help" menu of the main window: the keyboard shortcuts, the user guide
// and the About box. The two windows are created on first use and kept
// (hidden) after they are closed; as children of the main window they close
// with it.

#include <functional>

class QMainWindow;

namespace seq {

// Adds the menu to the end of the window's menu bar. `makeWindows` makes the
// windows it owns that are made on first use (the timeline), so that the
// shortcuts list has their keys before they are first shown.
void addHelpMenu(QMainWindow &window, std::function<void()> makeWindows = {});

} // namespace seq
