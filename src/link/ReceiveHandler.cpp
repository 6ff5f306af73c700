#include "link/ReceiveHandler.h"
#include "data/SequenceData.h"

#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/LinkView.h"
#include "link/MsComm.h"

#include <algorithm>
#include <limits>

namespace seq {

namespace {

constexpr int kMaxField = std::numeric_limits<std::int16_t>::max();

} // namespace

ReceiveHandler::ReceiveHandler(LinkFlags &flags, TransferState &transfer, MsComm &port,
                               LinkView &view, QObject *parent)
    : ReceiveHandler(flags, transfer, static_cast<PortInput &>(port), view, parent)
{
    connect(&port, &MsComm::OnComm, this, &ReceiveHandler::OnComm);
    connect(&port, &MsComm::linkLost, this, &ReceiveHandler::linkLost);
}

ReceiveHandler::ReceiveHandler(LinkFlags &flags, TransferState &transfer, PortInput &input,
                               LinkView &view, QObject *parent)
    : QObject(parent)
    , flags_(flags)
    , transfer_(transfer)
    , port_(input)
    , view_(view)
{
}

void ReceiveHandler::OnComm()
{
    if (port_.CommEvent() != MsComm::comEvReceive)
        return;
    if (flags_.FlashErasing || flags_.FlashProgramming) {
        // During the erase stage of programming both flags are set; either
        // way an acknowledge is awaited.
        takeAcknowledge();
        return;
    }
    if (flags_.FlashReading) {
        takeRead();
        return;
    }
    takeUnexpected();
}

// Nothing waits: everything that has arrived is taken at once and Echo shows
// the last byte, so that a board sending without pause is kept up with. The
// port is in the single-byte configuration whenever nothing waits.
void ReceiveHandler::takeUnexpected()
{
    port_.setInputLen(0);
    const QByteArray bytes = port_.Input();
    port_.setInputLen(1);
    if (!bytes.isEmpty())
        showEcho({EchoReport::Kind::Byte, std::uint8_t(bytes.back())});
}

void ReceiveHandler::takeAcknowledge()
{
    const QByteArray bytes = port_.Input();
    if (bytes.isEmpty())
        return;
    if (std::uint8_t(bytes[0]) == ReplyAck)
        flags_.ReplyDone = true;
    else
        showEcho({EchoReport::Kind::Error});
}

void ReceiveHandler::takeRead()
{
    // The port is in the read-header configuration: Input gives the header.
    const QByteArray headerBytes = port_.Input();
    port_.setRThreshold(0);

    ReadStaging &staging = transfer_.readStaging;
    staging = ReadStaging{};
    flags_.ReadOverflow = false;
    const std::optional<FlashHeader> header = ReadHeader(headerBytes);
    if (!header) {
        failRead();
        return;
    }

    flags_.ReadByteCount = header->totalBytes;
    staging.totalBytes = header->totalBytes;
    view_.setProgressMaximum(flags_.ReadByteCount - 1);
    if (flags_.ReadByteCount > kFlashCapacity) {
        flags_.ReadByteCount = kFlashCapacity;
        showEcho({EchoReport::Kind::Overflow});
    }

    // Fields are taken in order; one that does not fit 16 signed bits stops
    // the read with the fields before it already staged. A step count above
    // 256 fits: the conversion of the read refuses it.
    for (int i = 0; i < kSequences; ++i) {
        const int steps = header->stepCount[i];
        if (steps > kMaxField) {
            failRead();
            return;
        }
        staging.stepCount[i] = std::int16_t(steps);
        const int offset = header->sequenceOffset[i];
        if (offset > kMaxField) {
            failRead();
            return;
        }
        staging.sequenceOffset[i] = std::int16_t(offset);
    }
    staging.headerValid = true;

    port_.setInputLen(0);
    if (flags_.ReadByteCount == 0) {
        flags_.ReplyDone = true;
        return;
    }
    if (!waitForImage())
        return;

    const QByteArray image = port_.Input();
    flags_.ReadByteCount = std::min(flags_.ReadByteCount, kFlashCapacity);
    const int count = std::min({flags_.ReadByteCount, int(image.size()),
                                int(transfer_.TransferBuffer.size()) * kBytesPerStep});
    for (int i = 0; i < count; ++i)
        transfer_.TransferBuffer[i / kBytesPerStep][i % kBytesPerStep] = std::uint8_t(image[i]);
    staging.receivedBytes = count;
    flags_.ReplyDone = true;
}

// Waits until ReadByteCount image bytes wait. Returns false when the read
// ends without them: the user aborted (unless the read overflowed, which
// keeps what has arrived) or the port was lost.
bool ReceiveHandler::waitForImage()
{
    EventWait wait;
    for (;;) {
        wait.yield();
        if (!port_.PortOpen())
            return false;
        const int waiting = port_.InBufferCount();
        view_.setProgressValue(waiting);
        if (flags_.AbortRequested) {
            if (!flags_.ReadOverflow)
                return false;
            flags_.ReadByteCount = waiting;
            return true;
        }
        if (waiting >= flags_.ReadByteCount)
            return true;
    }
}

void ReceiveHandler::failRead()
{
    view_.report({LinkReport::Kind::FlashCorrupted, {}});
    showEcho({EchoReport::Kind::Error});
}

// Echo shows the newest report only: the overflow state lasts until the next.
void ReceiveHandler::showEcho(const EchoReport &echo)
{
    flags_.ReadOverflow = echo.kind == EchoReport::Kind::Overflow;
    view_.showEcho(echo);
}

void ReceiveHandler::linkLost(const QString &reason)
{
    if (flags_.FlashErasing || flags_.FlashProgramming || flags_.FlashReading)
        flags_.AbortRequested = true;
    view_.report({LinkReport::Kind::ConnectionLost, reason});
}

} // namespace seq
