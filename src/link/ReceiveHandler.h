#pragma once

// The one consumer of the bytes the board sends. It runs on the port's OnComm
// event and interprets what arrived by the link flags, tested in the order
// FlashErasing, FlashProgramming, FlashReading:
//
// - an erase or a programming exchange waits: 0xFF sets ReplyDone, any other
//   byte shows "Error!" in Echo (EchoReport::Kind::Error);
// - a read waits: the 66-byte header goes into TransferState::readStaging, then
//   the handler waits (receive events off, yielding to the event loop, the
//   progress bar following the buffer count) for the image and copies it
//   into TransferBuffer. The store itself is not touched: the read operation
//   commits the staging once the read has succeeded. A header that announces
//   more than the flash holds shows "Overflow!" and sets
//   LinkFlags::ReadOverflow, which the next header or report in Echo clears:
//   while it is set, an abort of the image wait keeps the bytes that have
//   arrived;
// - nothing waits: all bytes waiting are taken at once and the last one is
//   shown in decimal in Echo.
//
// It also reports the loss of the port, once (LinkReport::Kind::ConnectionLost,
// with the system's reason). AbortRequested is then set when
// a transfer runs (FlashErasing, FlashProgramming or FlashReading set) so
// that every wait ends through its abort path. The handler's own data wait
// ends at once when the port is no longer open.

#include "data/Declaration.h"
#include "link/LinkReports.h"

#include <QObject>

namespace seq {

class LinkView;
class MsComm;
class PortInput;

class ReceiveHandler : public QObject {
    Q_OBJECT

public:
    // Connects itself to the port's OnComm and linkLost signals.
    ReceiveHandler(LinkFlags &flags, TransferState &transfer, MsComm &port, LinkView &view,
                   QObject *parent = nullptr);
    // Reads from `input` and connects to nothing: whoever feeds `input` calls
    // OnComm when bytes are due and linkLost when the port goes away.
    ReceiveHandler(LinkFlags &flags, TransferState &transfer, PortInput &input, LinkView &view,
                   QObject *parent = nullptr);

    // The OnComm event of the port.
    void OnComm();
    // The open port's device went away.
    void linkLost(const QString &reason);

private:
    void takeUnexpected();
    void takeAcknowledge();
    void takeRead();
    bool waitForImage();
    void failRead();
    void showEcho(const EchoReport &echo);

    LinkFlags &flags_;
    TransferState &transfer_;
    PortInput &port_;
    LinkView &view_;
};

} // namespace seq
