#pragma once

// The tests' way into the main window: its controls (Form1Controls, named
// as the program's documentation names them) and the few parts of its
// subsystems a test looks at. Everything else a test does goes through the
// controls, as a user would.

#include "ui/Form1.h"

#include "data/StepListModel.h"
#include "emulation/HiTimer.h"
#include "flash/FlashOperations.h"
#include "history/EditHistory.h"
#include "history/RecoveryKeeper.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "session/WorkSession.h"
#include "ui/AudioPresenter.h"
#include "ui/ChannelPanelPresenter.h"
#include "ui/DialogConfig.h"
#include "ui/DialogTestSequence.h"
#include "ui/EmulatorPanelPresenter.h"
#include "ui/FileMenuPresenter.h"
#include "ui/LinkPresenter.h"
#include "ui/TimelinePresenter.h"

namespace seq::test {

struct Form1Access {
    static Form1Controls &controls(Form1 &w) { return w.ui_; }
    static const Form1Controls &controls(const Form1 &w) { return w.ui_; }
    static StepListModel &stepList(Form1 &w) { return w.session_->steps(); }
    static const StepListModel &stepList(const Form1 &w) { return w.session_->steps(); }
    static Declaration &declaration(Form1 &w) { return w.decl_; }
    static MsComm &port(Form1 &w) { return w.session_->port(); }
    static Link &link(Form1 &w) { return w.session_->link(); }
    static HiTimer &timer(Form1 &w) { return *w.emulatorTimer; }
    static ChannelControls &channelControls(Form1 &w) { return w.channels_->channelControls(); }
    static PcEmulator &pcEmulator(Form1 &w) { return w.emulator_->pcEmulator(); }
    static SequenceEmulation &sequenceEmulation(Form1 &w)
    {
        return w.emulator_->sequenceEmulation();
    }
    static FlashOperations &flashOperations(Form1 &w) { return w.session_->flash(); }
    // Set while the dialog is open.
    static const QPointer<DialogTestSequence> &dialogTestSequence(Form1 &w)
    {
        return w.emulator_->dialogTestSequence();
    }
    static DialogConfig *dialogConfig(Form1 &w) { return w.fileMenu_->dialogConfig(); }
    static EditHistory &history(Form1 &w) { return *w.session_->history(); }
    static AudioTrackController &audio(Form1 &w) { return w.audio_->controller(); }
    // The timeline window, opened as the menu opens it.
    static TimelineWindow &timelineWindow(Form1 &w)
    {
        w.timeline_->open();
        return w.timeline_->window();
    }
    static TimelineController &timeline(Form1 &w)
    {
        w.timeline_->open();
        return w.timeline_->controller();
    }
    static TimelinePlayer &timelinePlayer(Form1 &w)
    {
        w.timeline_->open();
        return w.timeline_->player();
    }
    // Set once keepRecoveryCopies was called.
    static RecoveryKeeper *recovery(Form1 &w) { return w.session_->history()->recovery(); }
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
