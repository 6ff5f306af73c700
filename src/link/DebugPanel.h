#pragma once

// The serial debug panel: "InBuff" and the click on Echo. Both address the
// open port; with no port open they do nothing.

namespace seq {

class LinkView;
class MsComm;

// "InBuff": Echo shows the number of waiting bytes.
void showInBufferCount(MsComm &port, LinkView &view);

// Click on Echo: Echo is emptied and the waiting bytes are discarded.
void clearEcho(MsComm &port, LinkView &view);

} // namespace seq
