#pragma once

// The "Help" menu of the main window: the keyboard shortcuts, the user guide
// and the About box. The two windows are created on first use and kept
// (hidden) after they are closed; as children of the main window they close
// with it.

class QMainWindow;

namespace seq {

// Adds the menu to the end of the window's menu bar.
void addHelpMenu(QMainWindow &window);

} // namespace seq
