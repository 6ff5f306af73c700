#pragma once

// Qt's accessibility reports a plain QWidget as a client area, even when it
// is a window of its own; assistive technology then finds a "filler" where
// the user sees a window. A class announced here reports the role of a
// window, and its title as its name, as QMainWindow does.
//
//     reportAsWindow(TimelineWindow::staticMetaObject); // in the constructor

class QMetaObject;

namespace seq {

void reportAsWindow(const QMetaObject &windowClass);

} // namespace seq
