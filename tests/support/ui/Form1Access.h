#pragma once

// The tests' way into the main window: its controls (Form1Controls, named
// as the program's documentation names them) and the few parts of its
// subsystems a test looks at. Everything else a test does goes through the
// controls, as a user would.

#include "ui/Form1.h"

namespace seq::test {

struct Form1Access {
    static Form1Controls &controls(Form1 &w) { return w.ui_; }
    static const Form1Controls &controls(const Form1 &w) { return w.ui_; }
    static StepListModel &stepList(Form1 &w) { return w.steps(); }
    static const StepListModel &stepList(const Form1 &w) { return w.session_->steps(); }
    static Declaration &declaration(Form1 &w) { return w.decl_; }
    static MsComm &port(Form1 &w) { return *w.MSComm1; }
    static Link &link(Form1 &w) { return *w.link; }
    static HiTimer &timer(Form1 &w) { return *w.emulatorTimer; }
    static ChannelControls &channelControls(Form1 &w) { return *w.channelControls; }
    static PcEmulator &pcEmulator(Form1 &w) { return *w.pcEmulator; }
    static SequenceEmulation &sequenceEmulation(Form1 &w) { return *w.sequenceEmulation; }
    static FlashOperations &flashOperations(Form1 &w) { return *w.flashOperations; }
    // Set while the dialog is open.
    static const QPointer<DialogTestSequence> &dialogTestSequence(Form1 &w)
    {
        return w.dialogTestSequence;
    }
    static DialogConfig *dialogConfig(Form1 &w) { return w.dialogConfig.get(); }
    static EditHistory &history(Form1 &w) { return *w.history; }
    static AudioTrackController &audio(Form1 &w) { return *w.audioTrackController; }
    // The timeline window, opened as the menu opens it.
    static TimelineWindow &timelineWindow(Form1 &w)
    {
        w.openTimeline();
        return *w.timelineWindow;
    }
    static TimelineController &timeline(Form1 &w)
    {
        w.openTimeline();
        return *w.timelineController;
    }
    static TimelinePlayer &timelinePlayer(Form1 &w)
    {
        w.openTimeline();
        return *w.timelinePlayer;
    }
    // Set once keepRecoveryCopies was called.
    static RecoveryKeeper *recovery(Form1 &w) { return w.history->recovery(); }
};

// Short forms for the tests: ui(w).CommandAdd, stepList(w).
inline Form1Controls &ui(Form1 &w)
{
    return Form1Access::controls(w);
}
inline const Form1Controls &ui(const Form1 &w)
{
    return Form1Access::controls(w);
}
inline StepListModel &stepList(Form1 &w)
{
    return Form1Access::stepList(w);
}
inline const StepListModel &stepList(const Form1 &w)
{
    return Form1Access::stepList(w);
}

} // namespace seq::test
