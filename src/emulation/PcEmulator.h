#pragma once

// The PC sequence emulator: plays the rows of the step list from the PC.
// Each tick of HiTimer1 advances one row with "--->" (which writes the row's
// positions to the board, at the moment the tick is due), holds it for its own step time, wraps
// from the last row to row 0 and pauses on a row whose break flag is set.
//
// A run has no state of its own; it is the pair of the toggle CWButtonEmuPC
// and the timer's enabled flag: Idle (off, disabled), Running (on, enabled),
// Paused (on, disabled).

#include "data/Declaration.h"

namespace seq {

class BoardCommands;
class PcEmulatorWindow;
class StepListModel;
class StepPlayer;
class StepTimer;

class PcEmulator {
public:
    enum class State { Idle, Running, Paused };

    // `timer` is emulatorTimer, `player` plays the steps, `board` guards the port,
    // `window` holds the toggle.
    PcEmulator(StepListModel &list, StepPlayer &player, BoardCommands &board, StepTimer &timer,
               PcEmulatorWindow &window);

    // Value change of CWButtonEmuPC to `on`: with the port open, arms a run on
    // the selected row (row 0 when none is selected), or ends it and puts the
    // row it ended on onto the board and the sliders. With no port, switching
    // on is refused with "No Connection Available!" and switching off only
    // ends the run.
    void CWButtonEmuPCValueChanged(bool on);
    // A tick of the emulator's timer ("HiTimer1").
    void onTimerTick();
    // "Continue": holds the selected row for its time once more, then runs on.
    void CommandContinue();
    // "Repeat": back to the nearest breakpoint before the selected row (row 0
    // when there is none) and runs on from there.
    void CommandRepeat();
    // "Set/Reset Break": toggles the break flag and marker of the selected row.
    void CommandBrk();
    // "Reset  All Break": clears every break flag and marker.
    void CommandResBrk();

    State state() const;

private:
    // The selected step, or -1 when no step is selected.
    int selectedStep() const;
    int stepTime(int step) const;
    // The break flag of step number `step`, which stays with the number.
    bool hasBreak(int step) const;
    // Holds `step` for its time from now.
    void runFrom(int step);

    StepListModel &list_;
    StepPlayer &player_;
    BoardCommands &board_;
    StepTimer &timer_;
    PcEmulatorWindow &window_;
};

} // namespace seq
