#pragma once

// What the PC sequence emulator needs of the main window: its toggle
// CWButtonEmuPC. The window implements it over the control; tests implement
// it with a fake.

namespace seq {

class PcEmulatorWindow {
public:
    virtual ~PcEmulatorWindow() = default;

    // Value of the toggle CWButtonEmuPC.
    virtual bool emulatorToggle() const = 0;
    // Sets the toggle without raising its value-change event (undoing a
    // change the handler refuses).
    virtual void setEmulatorToggleSilently(bool on) = 0;
};

} // namespace seq
