#include "link/PortSetup.h"

#include "link/MsComm.h"
#include "link/PortMap.h"

namespace seq {

QString boardLineSettings()
{
    return QStringLiteral("9600,N,8,2");
}

bool PortInit(MsComm &port)
{
    port.setInBufferSize(kInBufferSize);
    port.setSettings(boardLineSettings());
    if (!port.PortOpen())
        port.setPortOpen(true);
    port.setInputLen(0);
    port.Input();
    // Also what the system received before the port was opened.
    port.setInBufferCount(0);
    port.setInputLen(1);
    port.setRThreshold(1);
    port.setInputMode(MsComm::comInputModeBinary);
    return port.PortOpen();
}

PortPick pickPort(MsComm &port, int commPort)
{
    if (port.PortOpen())
        port.setPortOpen(false);
    port.setCommPort(commPort);
    PortPick pick;
    pick.opened = PortInit(port);
    if (!pick.opened) {
        const QString entry = commEntryText(commPort);
        pick.failure = port.device().isEmpty()
                           ? QStringLiteral("Cannot open %1: no device.").arg(entry)
                           : QStringLiteral("Cannot open %1 (%2): %3")
                                 .arg(entry, port.device(), port.lastError());
    }
    return pick;
}

} // namespace seq
