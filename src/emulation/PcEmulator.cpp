#include "emulation/PcEmulator.h"

#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "emulation/PcEmulatorWindow.h"
#include "emulation/StepPlayer.h"
#include "emulation/StepTimer.h"
#include "link/BoardCommands.h"

namespace seq {

PcEmulator::PcEmulator(StepListModel &list, StepPlayer &player, BoardCommands &board,
                       StepTimer &timer, PcEmulatorWindow &window)
    : list_(list)
    , player_(player)
    , board_(board)
    , timer_(timer)
    , window_(window)
{
}

int PcEmulator::selectedStep() const
{
    const int index = list_.selectedIndex();
    return (index >= 0 && index < kSteps) ? index : -1;
}

int PcEmulator::stepTime(int step) const
{
    return list_.step(step).durationMs;
}

bool PcEmulator::hasBreak(int step) const
{
    return list_.breakFlag(step);
}

void PcEmulator::runFrom(int step)
{
    timer_.setInterval(stepTime(step));
    timer_.setEnabled(true);
}

void PcEmulator::CWButtonEmuPCValueChanged(bool on)
{
    if (!on && !board_.PortOpen()) {
        // Switching off needs no port: with none (the link was lost during
        // the run, or the program switches the toggle off as "Reset" does)
        // the run just ends, without a message.
        timer_.setEnabled(false);
        return;
    }
    if (!board_.requirePort()) {
        // Refused: the toggle goes back to off without raising its event
        // again, so the message is shown once.
        window_.setEmulatorToggleSilently(false);
        timer_.setEnabled(false);
        return;
    }
    if (list_.selectedIndex() < 0 && list_.rowCount() > 0)
        list_.setSelectedIndex(0);
    const int step = selectedStep();
    if (step < 0) {
        // An empty list arms nothing; the toggle keeps its new value.
        if (!on)
            timer_.setEnabled(false);
        return;
    }
    timer_.setInterval(stepTime(step));
    if (on) {
        // The first write comes with the first tick, one step time later.
        timer_.setEnabled(true);
        return;
    }
    timer_.setEnabled(false);
    // A step handed out ahead of its moment does not leave after the end.
    board_.cancelTimedWrites();
    player_.SendStep(step);
    player_.ShowStep(step);
}

void PcEmulator::onTimerTick()
{
    {
        // The tick may come ahead of its moment: the step leaves at it.
        const WritesAt at(board_, timer_.dueNs());
        player_.nextStep();
    }
    if (!window_.emulatorToggle())
        return;
    const int step = selectedStep();
    if (step < 0)
        return;
    timer_.setInterval(stepTime(step));
    if (hasBreak(step))
        timer_.setEnabled(false);
}

void PcEmulator::CommandContinue()
{
    const int step = selectedStep();
    if (!window_.emulatorToggle() || step < 0)
        return;
    runFrom(step);
}

void PcEmulator::CommandRepeat()
{
    int step = selectedStep();
    if (!window_.emulatorToggle() || step < 0)
        return;
    while (step > 0) {
        --step;
        if (hasBreak(step))
            break;
    }
    list_.setSelectedIndex(step);
    player_.ShowStep(step);
    runFrom(step);
}

void PcEmulator::CommandBrk()
{
    const int step = selectedStep();
    if (step < 0)
        return;
    list_.setBreakMark(step, !list_.breakFlag(step));
}

void PcEmulator::CommandResBrk()
{
    list_.clearBreakPoints();
}

PcEmulator::State PcEmulator::state() const
{
    if (!window_.emulatorToggle())
        return State::Idle;
    return timer_.enabled() ? State::Running : State::Paused;
}

} // namespace seq
