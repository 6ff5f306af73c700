#include "link/DebugPanel.h"

#include "link/LinkView.h"
#include "link/MsComm.h"

namespace seq {

void showInBufferCount(MsComm &port, LinkView &view)
{
    if (!port.PortOpen())
        return;
    view.setEchoText(QString::number(port.InBufferCount()));
}

void clearEcho(MsComm &port, LinkView &view)
{
    if (!port.PortOpen())
        return;
    view.setEchoText(QString());
    port.setInBufferCount(0);
}

} // namespace seq
