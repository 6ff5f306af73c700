/*
 * Turns toggle changes, reset and program end into single command bytes on the link. The
 * emulators' port calls pass straight through to it. Switching the main toggle from here can come
 * back as mainToggleChanged, and switchingOff_ mutes the connection message meanwhile.
 */
#include "link/PcControl.h"

#include "link/Commands.h"
#include "link/Link.h"
#include "link/MsComm.h"

namespace seq {

PcControl::PcControl(LinkFlags &flags, Link &link, PcControlView &view)
    : flags_(flags)
    , link_(link)
    , view_(view)
{
}

PcControl::~PcControl()
{
    if (!quit_)
        CommandStop();
}

void PcControl::mainToggleChanged(bool on)
{
    if (link_.PortOpen()) {
        if (on)
            CommandStart();
        else
            CommandStop();
        return;
    }
    if (!switchingOff_)
        link_.requirePort();
    view_.setMainToggleSilently(false);
}

void PcControl::setWriteDue(qint64 dueNs)
{
    link_.port().setWriteDue(dueNs);
}

void PcControl::cancelTimedWrites()
{
    link_.port().cancelTimedWrites();
}

bool PcControl::PortOpen() const
{
    return link_.PortOpen();
}

bool PcControl::requirePort()
{
    return link_.requirePort();
}

void PcControl::sendByte(std::uint8_t value)
{
    link_.sendByte(value);
}

void PcControl::CommandStart()
{
    link_.sendByte(CmdPcControlOn);
}

void PcControl::CommandStop()
{
    link_.sendByte(CmdPcControlOff);
}

void PcControl::Resetting()
{
    link_.sendByte(CmdReset);
    switchingOff_ = true;
    // If the toggle was on and the port is open, this re-enters mainToggleChanged(false), so
    // CmdPcControlOff follows CmdReset.
    view_.setMainToggle(false);
    switchingOff_ = false;
    view_.setEmuToggle(false);
}

void PcControl::Quit()
{
    CommandStop();
    abortTransfer();
    // Set before the program ends, so the destructor does not send CmdPcControlOff again.
    quit_ = true;
    view_.endProgram();
}

void PcControl::unload()
{
    CommandStop();
    abortTransfer();
}

void PcControl::abortTransfer()
{
    // With no transfer running, no request is left behind.
    if (flags_.FlashErasing || flags_.FlashProgramming || flags_.FlashReading)
        flags_.AbortRequested = true;
}

} // namespace seq
