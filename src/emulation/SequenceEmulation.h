#pragma once

// Starting and stopping the sequences stored in the board's flash: the menu
// item "Sequences Emulator" of the main window and the handlers of the dialog
// DialogTestSequence. The board plays a sequence by itself; the program only
// sends the start and stop commands, and remembers which name box it
// highlighted last.

#include "data/Declaration.h"

#include <QString>

namespace seq {

class BoardCommands;
class SequenceEmulationDialog;
class SequenceEmulationWindow;
class StepTimer;

// "Alert: sequences changed form the last Flash programmation!"
const QString &sequencesChangedAlert();

class SequenceEmulation {
public:
    // `board` sends the start and stop commands, `timer` is the PC emulator's.
    SequenceEmulation(const SequenceStore &store, const Configuration &config, BoardCommands &board,
                      StepTimer &timer, SequenceEmulationWindow &window);

    // Click of the menu item SequenceEmulator: ends live PC control and the PC
    // emulator, warns when the sequences changed since the last programming,
    // then shows the dialog.
    void SequenceEmulator();

    // Loading of the dialog: disables the main window and fills the name boxes.
    void Load(SequenceEmulationDialog &dialog);
    // Click of CommandSequenceEmulation(i): starts sequence i on the board.
    void CommandSequenceEmulation(int sequence);
    // Click of "STOP": clears the highlight and stops the board's sequence.
    void CommandStopEmulation();
    // Unloading of the dialog: as "STOP", then the main window is enabled again.
    void Unload();

    // Whether the dialog is loaded.
    bool isLoaded() const { return dialog_ != nullptr; }
    // The name box highlighted last, -1 when none is.
    int highlighted() const { return highlighted_; }

private:
    void clearHighlight();

    const SequenceStore &store_;
    const Configuration &config_;
    BoardCommands &board_;
    StepTimer &timer_;
    SequenceEmulationWindow &window_;
    SequenceEmulationDialog *dialog_ = nullptr;
    int highlighted_ = -1;
};

} // namespace seq
