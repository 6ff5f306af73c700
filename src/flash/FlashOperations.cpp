#include "flash/FlashOperations.h"

#include "data/SequenceData.h"
#include "data/StepList.h"
#include "flash/FlashTexts.h"
#include "flash/FlashView.h"
#include "flash/ReadConversion.h"
#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "link/MsComm.h"

#include <algorithm>
#include <memory>

namespace seq {

namespace {

// The board acknowledges every 256th image byte.
constexpr int kBlockBytes = 256;
// The progress bar moves about this many times per image.
constexpr int kProgressUpdates = 100;

} // namespace

// Marks an operation as running for as long as it lives; the outermost one
// tells the view.
class FlashOperations::BusyScope {
public:
    explicit BusyScope(FlashOperations &operations)
        : o_(operations)
    {
        if (o_.busyDepth_++ == 0)
            o_.view_.setTransferBusy(true);
    }
    ~BusyScope()
    {
        if (--o_.busyDepth_ == 0)
            o_.view_.setTransferBusy(false);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    FlashOperations &o_;
};

FlashOperations::FlashOperations(Declaration &d, StepList &list, Link &link, FlashView &view)
    : d_(d)
    , list_(list)
    , link_(link)
    , view_(view)
{
}

// ---- Common --------------------------------------------------------------

bool FlashOperations::mayStart() const
{
    return !closing_ && busyDepth_ == 0;
}

void FlashOperations::shutdown()
{
    closing_ = true;
    if (isBusy())
        d_.flags.AbortRequested = true;
}

void FlashOperations::Command1()
{
    d_.flags.AbortRequested = true;
    view_.setAbortEnabled(false);
}

void FlashOperations::stopLiveActivity()
{
    view_.stopLiveActivity();
    link_.sendByte(CmdPcControlOff); // CommandStop
}

bool FlashOperations::quiet() const
{
    return closing_ || !link_.PortOpen();
}

void FlashOperations::inform(const QString &text)
{
    if (!closing_)
        view_.inform(linktext::programTitle(), text);
}

// Waits until the receive handler sets ReplyDone. "Abort", the loss of the
// port and the closing of the window end the wait early.
FlashOperations::WaitEnd FlashOperations::awaitReply()
{
    EventWait wait;
    for (;;) {
        if (d_.flags.ReplyDone)
            return WaitEnd::Reply;
        wait.yield();
        if (d_.flags.AbortRequested || quiet())
            return quiet() ? WaitEnd::Quiet : WaitEnd::Abort;
    }
}

// ---- Erase ---------------------------------------------------------------

void FlashOperations::CommandErase()
{
    if (mayStart())
        erase();
}

FlashOperations::EraseEnd FlashOperations::erase()
{
    if (!link_.requirePort())
        return EraseEnd::NoPort;
    BusyScope busy(*this);
    stopLiveActivity();
    d_.flags.FlashErasing = true;
    link_.sendByte(CmdErase);
    d_.flags.AbortRequested = false;
    d_.flags.ReplyDone = false;
    // A board that never acknowledges must not hold the program forever.
    view_.setAbortEnabled(true);

    const WaitEnd end = awaitReply();
    view_.setAbortEnabled(false);
    if (end == WaitEnd::Reply) {
        d_.flags.ReplyDone = false;
        d_.flags.FlashErasing = false;
        inform(flashtext::erased());
        return EraseEnd::Erased;
    }
    d_.flags.FlashErasing = false;
    d_.flags.AbortRequested = false;
    view_.setProgressVisible(false);
    if (end == WaitEnd::Abort)
        inform(flashtext::aborted());
    return EraseEnd::Aborted;
}

// ---- Program -------------------------------------------------------------

void FlashOperations::CommandFlash()
{
    if (!mayStart())
        return;
    const OffsetReport report = BufferToData(d_.store, d_.edit, list_);
    view_.setByteLabel(report.byteCaption);
    if (report.tooLarge) {
        // The board cannot hold it: nothing is sent.
        inform(outOfMemoryMessage());
        return;
    }
    if (!link_.requirePort())
        return;

    BusyScope busy(*this);
    stopLiveActivity();
    d_.flags.FlashProgramming = true;
    view_.setEchoText(QString());
    if (erase() != EraseEnd::Erased) {
        // The erase has told the user why; an abort there ends the programming.
        endProgramming();
        return;
    }

    d_.flags.AbortRequested = false;
    view_.setAbortEnabled(true);
    view_.setProgressValue(0);
    view_.setProgressVisible(true);
    view_.setProgressMaximum(d_.store.FlashBytes - 1);
    stageImage();
    // From here on the image is fixed: an edit made while it is on its way
    // sets the flag again and keeps it set.
    changedBeforeImage_ = bool(d_.store.SequencesChanged);
    d_.store.SequencesChanged = false;
    if (!sendImage())
        return;

    d_.flags.FlashProgramming = false;
    changedBeforeImage_.reset();
    view_.setAbortEnabled(false);
    view_.setProgressVisible(false);
    inform(flashtext::programmed());
}

// Record j of TransferBuffer is the j-th step of the image: all steps of
// sequence 0, then of sequence 1, and so on.
void FlashOperations::stageImage()
{
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        const int steps = std::clamp<int>(d_.store.StepCount[i], 0, kSteps);
        for (int k = 0; k < steps && j < kTransferRecords; ++k)
            d_.transfer.TransferBuffer[j++] = makeStepRecord(d_.store.Sequences[i], k);
    }
}

// Sends CmdProgram, the header and the image. False when the transfer ended
// early; the programming has then been ended and the user told why.
bool FlashOperations::sendImage()
{
    const auto stop = [this](const QString &message) {
        endProgramming();
        if (!message.isEmpty())
            inform(message);
        return false;
    };
    if (!link_.PortOpen())
        return stop(QString());

    link_.sendByte(CmdProgram);
    for (const char byte : ProgramHeader(headerOfStore(d_.store)))
        link_.sendByte(std::uint8_t(byte));
    d_.flags.ReplyDone = false;
    switch (awaitReply()) {
    case WaitEnd::Reply:
        break;
    case WaitEnd::Abort:
        return stop(flashtext::aborted());
    case WaitEnd::Quiet:
        return stop(QString());
    }
    d_.flags.ReplyDone = false;

    const int bytes = d_.store.FlashBytes;
    const int step = std::max(1, (bytes - 1) / kProgressUpdates + 1);
    for (int k = 0; k < bytes; ++k) {
        d_.flags.ReplyDone = false;
        link_.sendByte(d_.transfer.TransferBuffer[k / kBytesPerStep][k % kBytesPerStep]);
        if (k % step == 0)
            view_.setProgressValue(k);
        if ((k + 1) % kBlockBytes == 0) {
            switch (awaitReply()) {
            case WaitEnd::Reply:
                break;
            case WaitEnd::Abort:
                return stop(flashtext::abortedAt(k));
            case WaitEnd::Quiet:
                return stop(QString());
            }
        }
        if (!link_.PortOpen())
            return stop(QString());
    }
    return true;
}

void FlashOperations::endProgramming()
{
    d_.flags.FlashProgramming = false;
    if (changedBeforeImage_ && *changedBeforeImage_)
        d_.store.SequencesChanged = true; // an aborted transfer changes nothing
    changedBeforeImage_.reset();
    d_.flags.AbortRequested = false;
    view_.setProgressVisible(false);
    view_.setAbortEnabled(false);
}

// ---- Read ----------------------------------------------------------------

void FlashOperations::CommandRead()
{
    if (!mayStart())
        return;
    // With no port nothing changes, not even the store.
    if (!link_.requirePort())
        return;

    BusyScope busy(*this);
    view_.setEchoText(QString());
    stopLiveActivity();
    if (!takeRead())
        return;

    if (d_.flags.ReadByteCount < kBytesPerStep) {
        view_.setProgressVisible(false);
        inform(flashtext::nothingToRead());
        return;
    }
    const auto sequences = std::make_unique<std::array<SequenceRecord, kSequences>>();
    if (!convertRead(*sequences)) {
        view_.setProgressVisible(false);
        inform(flashtext::readingError());
        return;
    }
    commitRead(*sequences);
    view_.setProgressVisible(false);
    inform(flashtext::read());
}

// Back to the single-byte configuration, with whatever still waits discarded.
void FlashOperations::restoreSingleByte()
{
    MsComm &port = link_.port();
    port.setInputLen(0);
    if (link_.PortOpen())
        port.Input();
    port.setInputLen(1);
    port.setRThreshold(1);
    port.setInputMode(MsComm::comInputModeBinary);
}

// Sends CmdRead and waits while the receive handler takes the header into
// the read staging and the image into TransferBuffer. True when there is
// something to convert: the read ended, or was aborted after an overflow
// with the bytes that had arrived kept.
bool FlashOperations::takeRead()
{
    MsComm &port = link_.port();
    if (link_.PortOpen()) {
        port.setInputLen(0);
        port.Input();
    }
    port.setInputLen(kHeaderBytes);
    port.setRThreshold(kHeaderBytes);
    port.setInputMode(MsComm::comInputModeBinary);

    view_.setProgressValue(0);
    view_.setProgressVisible(true);
    d_.transfer.readStaging = ReadStaging{};
    d_.flags.ReadByteCount = 0;
    d_.flags.FlashReading = true;
    d_.flags.ReplyDone = false;
    d_.flags.AbortRequested = false;
    view_.setAbortEnabled(true);

    WaitEnd end = WaitEnd::Quiet;
    if (link_.sendByte(CmdRead))
        end = awaitReply();
    if (end != WaitEnd::Reply) {
        d_.flags.FlashReading = false;
        d_.flags.AbortRequested = false;
        view_.setProgressVisible(false);
        const bool keepArrived =
            end == WaitEnd::Abort && view_.echoText() == linktext::echoOverflow();
        if (!keepArrived) {
            view_.setAbortEnabled(false);
            restoreSingleByte();
            if (end == WaitEnd::Abort)
                inform(flashtext::readingError());
            return false;
        }
    }
    d_.flags.FlashReading = false;
    view_.setAbortEnabled(false);
    restoreSingleByte();
    return true;
}

// Converts the staged records into sixteen sequences in image order.
bool FlashOperations::convertRead(std::array<SequenceRecord, kSequences> &sequences) const
{
    return convertReadImage(d_.transfer.readStaging, d_.transfer.TransferBuffer, sequences);
}

// Replaces the store as "Clear All" followed by the conversion leaves it, and
// shows sequence 0.
void FlashOperations::commitRead(const std::array<SequenceRecord, kSequences> &sequences)
{
    const ReadStaging &staging = d_.transfer.readStaging;
    view_.clearAll();
    d_.store.SequencesChanged = true;
    d_.store.FlashBytes = std::int16_t(std::min(staging.totalBytes, kFlashCapacity));
    d_.store.StepCount = staging.stepCount;
    d_.store.SequenceOffset = staging.sequenceOffset;
    d_.store.Sequences = sequences;
    d_.store.CurrentSequence = 0;
    DataToBuffer(d_.store, d_.edit, list_);
    view_.setSequenceLabel(sequenceLabelText(0));
    view_.setByteLabel(bytesText(d_.store.FlashBytes));
}

} // namespace seq
