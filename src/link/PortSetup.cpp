/*
 * Brings a port to one known state: configured, opened, emptied and receiving single bytes.
 * Emptying sets InputLen to 0, so the receive settings come after it.
 */
#include "link/PortSetup.h"

#include "link/LinkTexts.h"
#include "link/MsComm.h"
#include "link/PortMap.h"

namespace seq {

LineSettings boardLineSettings()
{
    return {9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::TwoStop};
}

namespace {

void discardReceived(MsComm &port)
{
    port.setInputLen(0);
    port.Input();
}

void receiveIn(MsComm &port, int bytes)
{
    port.setInputLen(bytes);
    port.setRThreshold(bytes);
    port.setInputMode(MsComm::comInputModeBinary);
}

} // namespace

void setSingleByteReceive(MsComm &port)
{
    discardReceived(port);
    receiveIn(port, 1);
}

void setBlockReceive(MsComm &port, int bytes)
{
    discardReceived(port);
    receiveIn(port, bytes);
}

bool PortInit(MsComm &port)
{
    // Size and line settings count from the next open, hence their place before it.
    port.setInBufferSize(kInBufferSize);
    port.setLineSettings(boardLineSettings());
    if (!port.PortOpen())
        port.setPortOpen(true);
    discardReceived(port);
    // Also what the system received before the port was opened.
    port.setInBufferCount(0);
    receiveIn(port, 1);
    return port.PortOpen();
}

PortPick pickPort(MsComm &port, int commPort)
{
    // PortInit does not reopen an open port, so without this close the previous device would stay
    // in use.
    if (port.PortOpen())
        port.setPortOpen(false);
    port.setCommPort(commPort);
    PortPick pick;
    pick.opened = PortInit(port);
    if (!pick.opened) {
        const QString entry = commEntryText(commPort);
        // The specific causes are tested first; the system's error text serves only when a device
        // was found and no other program holds it.
        if (port.device().isEmpty())
            pick.failure = linktext::cannotOpenNoDevice(entry);
        else if (port.heldByAnother())
            pick.failure = linktext::portInUse(entry);
        else
            pick.failure = linktext::cannotOpen(entry, port.device(), port.lastError());
    }
    return pick;
}

} // namespace seq
