#pragma once

// Live PC control: the "PC Control Enable" toggle with its two senders
// CommandStart and CommandStop, the "Reset" menu, and the end of the program
// ("Quit" and the closing of the window), which switch PC control off first.

#include "data/Declaration.h"
#include "link/BoardCommands.h"

namespace seq {

class Link;

// What PC control needs of the window.
class PcControlView {
public:
    virtual ~PcControlView() = default;

    // CWButtonMainOnOff. Setting it raises its value-change event when the
    // value changes; the silent form undoes a refused change without an event.
    virtual void setMainToggle(bool on) = 0;
    virtual void setMainToggleSilently(bool on) = 0;
    // CWButtonEmuPC, raising its value-change event (so the emulator stops).
    virtual void setEmuToggle(bool on) = 0;
    // Ends the program at once, without the close handling of the window.
    virtual void endProgram() = 0;
};

class PcControl : public BoardCommands {
public:
    PcControl(LinkFlags &flags, Link &link, PcControlView &view);
    // The window's termination: runs CommandStop, unless the program quit.
    ~PcControl();
    PcControl(const PcControl &) = delete;
    PcControl &operator=(const PcControl &) = delete;

    // Value change of CWButtonMainOnOff. With the port open: on runs
    // CommandStart, off runs CommandStop. With no port: "No Connection
    // Available!" and the toggle goes back to off (no message when the
    // program itself switched it, as "Reset" does).
    void mainToggleChanged(bool on);

    // Silent guard: CmdPcControlOn / CmdPcControlOff when the port is open.
    void CommandStart();
    void CommandStop() override;

    // The link's guards and single bytes, for the emulators.
    bool PortOpen() const override;
    bool requirePort() override;
    void sendByte(std::uint8_t value) override;
    void setWriteDue(qint64 dueNs) override;
    void cancelTimedWrites() override;

    // "Reset": CmdReset when the port is open; both toggles off in any case.
    void Resetting();

    // "Quit": CommandStop, then the program ends at once. A transfer that is
    // waiting is aborted (AbortRequested) so that its wait unwinds.
    void Quit();
    bool hasQuit() const { return quit_; }

    // The window closes: CommandStop; a waiting transfer is aborted.
    void unload();

private:
    void abortTransfer();

    LinkFlags &flags_;
    Link &link_;
    PcControlView &view_;
    bool switchingOff_ = false;
    bool quit_ = false;
};

} // namespace seq
