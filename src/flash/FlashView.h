#pragma once

// What programming, reading back and erasing the flash need of a window: the
// debug box Echo, the progress bar, the "Abort" button, message boxes, the
// controls that must rest while a transfer waits, the live activity to stop,
// and the labels a read-back changes. The operations hand over outcomes; the
// window makes the texts.

#include "flash/FlashOutcome.h"
#include "link/BoardGrid.h"

#include <QString>

#include <vector>

namespace seq {

class FlashView {
public:
    virtual ~FlashView() = default;

    // Empties Echo.
    virtual void clearEcho() = 0;

    // ProgressBarFlash.
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void setProgressMaximum(int maximum) = 0;

    // Command1, "Abort".
    virtual void setAbortEnabled(bool enabled) = 0;

    // A message box titled "Program" with the information icon and one OK
    // button, telling `outcome` (one that is told(): flashtext::message).
    virtual void report(const FlashOutcome &outcome) = 0;

    // Before anything is written: `sequences` (at least one) hold durations
    // the board would play other than shown. True goes on with the
    // programming, false ends it before the erase. A view that cannot ask
    // goes on.
    virtual bool mayProgramOffGrid(const std::vector<SequenceDrift> &sequences)
    {
        Q_UNUSED(sequences);
        return true;
    }

    // Switches the PC emulator toggle off, disables the emulator's timer and
    // switches the PC-control toggle off (each toggle raising its own event).
    virtual void stopLiveActivity() = 0;

    // True while a transfer waits: "Program  Seq.", "Read Seq.", "Erease",
    // both toggles, the "Sequences Emulator" and "Reset" menus and the port
    // selector are disabled. False gives each its state of before back; the
    // port selector is then enabled exactly when no port is open.
    virtual void setTransferBusy(bool busy) = 0;

    // Shows what "Clear All" leaves: the caption of sequence 0 and "Step N° ...".
    virtual void showClearAll() = 0;

    // The flash is about to be read back to verify what was programmed; the
    // progress that follows is the read's.
    virtual void verifyStarted() {}

    // LabelSeq and LabelByte.
    virtual void setSequenceLabel(const QString &text) = 0;
    virtual void setByteLabel(const QString &text) = 0;
};

} // namespace seq
