#pragma once

// What the PC sequence emulator needs of the main window: the port guard,
// its toggle, the step walk and the two step senders of the channel panel,
// and the timer HiTimer1. The window implements it over its controls; tests
// implement it with a fake.

namespace seq {

class PcEmulatorWindow {
public:
    virtual ~PcEmulatorWindow() = default;

    // The port-open test.
    virtual bool PortOpen() const = 0;
    // Guard with message: true when the port is open; otherwise the user has
    // been told "No Connection Available!" and false is returned.
    virtual bool requirePort() = 0;

    // Value of the toggle CWButtonEmuPC.
    virtual bool emulatorToggle() const = 0;
    // Sets the toggle without raising its value-change event (undoing a
    // change the handler refuses).
    virtual void setEmulatorToggleSilently(bool on) = 0;

    // "--->": selects the next row (row 0 after the last one, or when none is
    // selected) and sends it with SendStep; does nothing on an empty list.
    virtual void CommandUp() = 0;
    // Puts step `step` onto the sliders (each slider sends its position).
    virtual void ShowStep(int step) = 0;
    // Sends the positions of step `step` in one write.
    virtual void SendStep(int step) = 0;

    // HiTimer1: interval in ms and enabled flag.
    virtual int timerInterval() const = 0;
    virtual void setTimerInterval(int milliseconds) = 0;
    virtual bool timerEnabled() const = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
};

} // namespace seq
