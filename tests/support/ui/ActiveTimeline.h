#pragma once

// The timeline window of a test's editor, shown, active (so that its keys
// reach it), its plot focused, laid out and painted once (its scale known).

#include "support/ui/Form1Access.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineWindow.h"

#include <QApplication>
#include <QTest>

namespace seq::test {

inline TimelineWindow &activeTimeline(Form1 &w)
{
    TimelineWindow &t = Form1Access::timelineWindow(w);
    // The main window's own activation may still be on its way.
    const bool active = QTest::qWaitFor([&t] {
        t.activateWindow();
        return QApplication::activeWindow() == &t;
    });
    if (!active)
        qWarning("the timeline window did not become active");
    t.plot()->setFocus();
    t.plot()->grab();
    return t;
}

} // namespace seq::test
