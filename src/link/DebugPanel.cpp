/*
 * Reports or discards the port's unread input through Echo.
 */
#include "link/DebugPanel.h"

#include "link/LinkView.h"
#include "link/MsComm.h"

namespace seq {

void showInBufferCount(MsComm &port, LinkView &view)
{
    if (!port.PortOpen())
        return;
    view.showEcho({EchoReport::Kind::WaitingBytes, port.InBufferCount()});
}

void clearEcho(MsComm &port, LinkView &view)
{
    if (!port.PortOpen())
        return;
    view.clearEcho();
    // Zero is the one count the port acts on.
    port.setInBufferCount(0);
}

} // namespace seq
