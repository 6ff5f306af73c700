#include "flash/FlashOperations.h"

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "flash/FlashView.h"
#include "flash/ImageVerification.h"
#include "flash/ReadConversion.h"
#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/Link.h"
#include "link/PortSetup.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <utility>

namespace seq {

namespace {

using Kind = FlashOutcome::Kind;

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

FlashOperations::FlashOperations(SequenceStore &store, LinkFlags &flags, TransferState &transfer,
                                 StepListModel &list, Link &link, FlashView &view,
                                 WorkChanges &changes)
    : store_(store)
    , flags_(flags)
    , transfer_(transfer)
    , list_(list)
    , link_(link)
    , view_(view)
    , changes_(changes)
{
}

FlashOperations::~FlashOperations() = default;

// ---- Common --------------------------------------------------------------

bool FlashOperations::mayStart() const
{
    return !closing_ && busyDepth_ == 0;
}

void FlashOperations::shutdown()
{
    closing_ = true;
    if (isBusy())
        flags_.AbortRequested = true;
}

void FlashOperations::abort()
{
    flags_.AbortRequested = true;
    view_.setAbortEnabled(false);
}

void FlashOperations::abortAndSettle()
{
    abort();
    settleOnAbort_ = true;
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

FlashOutcome FlashOperations::tell(const FlashOutcome &outcome)
{
    if (!closing_ && outcome.told())
        view_.report(outcome);
    return outcome;
}

void FlashOperations::clearEcho()
{
    flags_.ReadOverflow = false;
    view_.clearEcho();
}

// Waits until the receive handler sets ReplyDone. "Abort", the loss of the
// port and the closing of the window end the wait early.
FlashOperations::WaitEnd FlashOperations::awaitReply()
{
    EventWait wait;
    for (;;) {
        if (flags_.ReplyDone)
            return WaitEnd::Reply;
        wait.yield();
        if (flags_.AbortRequested || quiet())
            return quiet() ? WaitEnd::Quiet : WaitEnd::Abort;
    }
}

// ---- Erase ---------------------------------------------------------------

FlashOutcome FlashOperations::CommandErase()
{
    if (!mayStart())
        return {Kind::NotStarted};
    settleOnAbort_ = false;
    return erase();
}

FlashOutcome FlashOperations::erase()
{
    if (!link_.requirePort())
        return {Kind::NoPort};
    BusyScope busy(*this);
    stopLiveActivity();
    flags_.FlashErasing = true;
    changes_.boardErased(); // from here on the board's content is gone
    link_.sendByte(CmdErase);
    flags_.AbortRequested = false;
    flags_.ReplyDone = false;
    // A board that never acknowledges must not hold the program forever.
    view_.setAbortEnabled(true);

    const WaitEnd end = awaitReply();
    view_.setAbortEnabled(false);
    if (end == WaitEnd::Reply) {
        flags_.ReplyDone = false;
        flags_.FlashErasing = false;
        return tell({Kind::Erased});
    }
    flags_.FlashErasing = false;
    flags_.AbortRequested = false;
    view_.setProgressVisible(false);
    return tell({end == WaitEnd::Abort ? Kind::Aborted : Kind::Ended});
}

// ---- Program -------------------------------------------------------------

FlashOutcome FlashOperations::CommandFlash()
{
    if (!mayStart())
        return {Kind::NotStarted};
    settleOnAbort_ = false;
    const OffsetReport report = list_.storeShownSequence();
    view_.setByteLabel(report.byteCaption);
    if (report.tooLarge) {
        // The board cannot hold it: nothing is sent.
        return tell({Kind::TooLarge});
    }
    if (!link_.requirePort())
        return {Kind::NoPort};
    // A step of less than 0 ms goes as 0 ms: the user hears of it first.
    if (const auto unheld = unheldDurations(store_.Sequences, store_.StepCount); !unheld.empty()) {
        FlashOutcome warning{Kind::DurationUnheld};
        warning.unheld = unheld.front();
        tell(warning);
    }
    // Durations the board cannot play as shown: the user may fit them first.
    if (const std::vector<SequenceDrift> drifts = offGridSequences(store_);
        !drifts.empty() && !view_.mayProgramOffGrid(drifts))
        return {Kind::NotStarted};

    BusyScope busy(*this);
    stopLiveActivity();
    flags_.FlashProgramming = true;
    clearEcho();
    if (const FlashOutcome erased = erase(); erased.kind != Kind::Erased) {
        // The erase has told the user why; an abort there ends the programming.
        endProgramming();
        return erased;
    }

    flags_.AbortRequested = false;
    view_.setAbortEnabled(true);
    view_.setProgressValue(0);
    view_.setProgressVisible(true);
    view_.setProgressMaximum(store_.FlashBytes - 1);
    stageImage();
    if (verify_)
        programmed_ = programmedImage(store_, transfer_.TransferBuffer);
    changes_.imageStaged();
    // From here on the image is fixed: an edit made while it is on its way
    // sets the flag again and keeps it set.
    changedBeforeImage_ = bool(store_.SequencesChanged);
    store_.SequencesChanged = false;
    if (const std::optional<FlashOutcome> stopped = sendImage())
        return *stopped;

    flags_.FlashProgramming = false;
    changedBeforeImage_.reset();
    changes_.imageProgrammed();
    view_.setAbortEnabled(false);
    view_.setProgressVisible(false);
    const FlashOutcome programmed = tell({Kind::Programmed});
    return programmed_ ? verifyImage() : programmed;
}

// Record j of TransferBuffer is the j-th step of the image: all steps of
// sequence 0, then of sequence 1, and so on.
void FlashOperations::stageImage()
{
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        const int steps = std::clamp<int>(store_.StepCount[i], 0, kSteps);
        for (int k = 0; k < steps && j < kTransferRecords; ++k)
            transfer_.TransferBuffer[j++] = makeStepRecord(store_.Sequences[i], k);
    }
}

// Sends CmdProgram, the header and the image. How the transfer ended when it
// ended early; the programming has then been ended and the user told why.
std::optional<FlashOutcome> FlashOperations::sendImage()
{
    const auto stop = [this](const FlashOutcome &outcome) {
        // An abort told before the board was settled is the outcome.
        const std::optional<FlashOutcome> told = std::exchange(settling_, std::nullopt);
        endProgramming();
        return std::optional<FlashOutcome>(told ? *told : tell(outcome));
    };
    if (!link_.PortOpen())
        return stop({Kind::Ended});

    link_.sendByte(CmdProgram);
    for (const char byte : ProgramHeader(headerOfStore(store_)))
        link_.sendByte(std::uint8_t(byte));
    flags_.ReplyDone = false;
    if (const std::optional<FlashOutcome> ended = awaitAcknowledge(-1))
        return stop(*ended);
    flags_.ReplyDone = false;

    // Each block goes out in one write, up to the byte the board acknowledges;
    // the port-open test comes before each block and after the last.
    const int bytes = store_.FlashBytes;
    const int step = std::max(1, (bytes - 1) / kProgressUpdates + 1);
    QByteArray block;
    for (int start = 0; start < bytes; start += kBlockBytes) {
        if (!link_.PortOpen())
            return stop({Kind::Ended});
        const int end = std::min(bytes, start + kBlockBytes);
        block.resize(end - start);
        for (int k = start; k < end; ++k)
            block[k - start] = char(transfer_.TransferBuffer[k / kBytesPerStep][k % kBytesPerStep]);
        flags_.ReplyDone = false;
        link_.sendBytes(block);
        for (int k = start + (step - start % step) % step; k < end && !settling_; k += step)
            view_.setProgressValue(k);
        if (end % kBlockBytes == 0) {
            if (const std::optional<FlashOutcome> ended = awaitAcknowledge(end - 1))
                return stop(*ended);
        }
    }
    if (!link_.PortOpen())
        return stop({Kind::Ended});
    if (settling_)
        return settleAbortedImage();
    return std::nullopt;
}

// Waits for the acknowledge of the header (`lastByte` -1) or of the block
// that ends with image byte `lastByte`. Nothing when it came; else how the
// programming ends. The first abort after abortAndSettle() is told at once,
// and the wait goes on.
std::optional<FlashOutcome> FlashOperations::awaitAcknowledge(int lastByte)
{
    for (;;) {
        switch (awaitReply()) {
        case WaitEnd::Reply:
            return std::nullopt;
        case WaitEnd::Quiet:
            return FlashOutcome{Kind::Ended};
        case WaitEnd::Abort:
            break;
        }
        const FlashOutcome aborted{Kind::Aborted, lastByte};
        if (!settleOnAbort_ || settling_)
            return aborted;
        settling_ = tell(aborted);
        flags_.AbortRequested = false;
        view_.setProgressVisible(false);
    }
}

// The board has taken the whole of an aborted image and stored it: the flash
// is erased again (told as the first stage's erase is), then the programming
// ends as aborted.
FlashOutcome FlashOperations::settleAbortedImage()
{
    const FlashOutcome aborted = *std::exchange(settling_, std::nullopt);
    erase();
    endProgramming();
    return aborted;
}

void FlashOperations::endProgramming()
{
    programmed_.reset();
    settleOnAbort_ = false;
    flags_.FlashProgramming = false;
    if (changedBeforeImage_ && *changedBeforeImage_)
        store_.SequencesChanged = true; // an aborted transfer changes nothing
    changedBeforeImage_.reset();
    flags_.AbortRequested = false;
    view_.setProgressVisible(false);
    view_.setAbortEnabled(false);
}

// Reads the flash back into the read staging and TransferBuffer (the store
// stays as it is) and compares it with the image just programmed.
FlashOutcome FlashOperations::verifyImage()
{
    const std::unique_ptr<ProgrammedImage> image = std::move(programmed_);
    if (quiet())
        return {Kind::Ended};
    view_.verifyStarted();
    const bool read = takeRead() == WaitEnd::Reply;
    view_.setProgressVisible(false);
    if (quiet())
        return {Kind::Ended};
    std::optional<FlashOutcome> failure;
    if (!read || !transfer_.readStaging.headerValid) {
        failure = FlashOutcome{Kind::VerifyUnread};
    } else if (const auto difference =
                   firstDifference(*image, transfer_.readStaging, transfer_.TransferBuffer)) {
        failure = FlashOutcome{Kind::VerifyDiffers, -1, *difference};
    }
    if (failure) {
        // The board holds none of the work for certain.
        store_.SequencesChanged = true;
        changes_.boardErased();
        return tell(*failure);
    }
    return tell({Kind::Verified});
}

// ---- Read ----------------------------------------------------------------

FlashOutcome FlashOperations::CommandRead()
{
    if (!mayStart())
        return {Kind::NotStarted};
    settleOnAbort_ = false;
    // With no port nothing changes, not even the store.
    if (!link_.requirePort())
        return {Kind::NoPort};

    BusyScope busy(*this);
    clearEcho();
    stopLiveActivity();
    switch (takeRead()) {
    case WaitEnd::Reply:
        break;
    case WaitEnd::Abort:
        return tell({Kind::ReadingError});
    case WaitEnd::Quiet:
        return {Kind::Ended};
    }

    if (flags_.ReadByteCount < kBytesPerStep) {
        // The store stays, but the board no longer holds what it holds.
        store_.SequencesChanged = true;
        view_.setProgressVisible(false);
        return tell({Kind::NothingToRead});
    }
    const auto sequences = std::make_unique<std::array<SequenceRecord, kSequences>>();
    if (!convertRead(*sequences)) {
        view_.setProgressVisible(false);
        return tell({Kind::ReadingError});
    }
    commitRead(*sequences);
    changes_.workReadFromBoard();
    view_.setProgressVisible(false);
    return tell({Kind::Read});
}

// Sends CmdRead and waits while the receive handler takes the header into
// the read staging and the image into TransferBuffer. Reply when there is
// something to convert: the read ended, or was aborted after an overflow
// with the bytes that had arrived kept; otherwise how the wait ended.
FlashOperations::WaitEnd FlashOperations::takeRead()
{
    setBlockReceive(link_.port(), kHeaderBytes);

    view_.setProgressValue(0);
    view_.setProgressVisible(true);
    transfer_.readStaging = ReadStaging{};
    flags_.ReadByteCount = 0;
    flags_.FlashReading = true;
    flags_.ReplyDone = false;
    flags_.AbortRequested = false;
    view_.setAbortEnabled(true);

    WaitEnd end = WaitEnd::Quiet;
    if (link_.sendByte(CmdRead))
        end = awaitReply();
    if (end != WaitEnd::Reply) {
        flags_.FlashReading = false;
        flags_.AbortRequested = false;
        view_.setProgressVisible(false);
        const bool keepArrived = end == WaitEnd::Abort && flags_.ReadOverflow;
        if (!keepArrived) {
            view_.setAbortEnabled(false);
            setSingleByteReceive(link_.port());
            return end;
        }
    }
    flags_.FlashReading = false;
    view_.setAbortEnabled(false);
    setSingleByteReceive(link_.port());
    return WaitEnd::Reply;
}

// Converts the staged records into sixteen sequences in image order.
bool FlashOperations::convertRead(std::array<SequenceRecord, kSequences> &sequences) const
{
    return convertReadImage(transfer_.readStaging, transfer_.TransferBuffer, sequences);
}

// Replaces the store as "Clear All" followed by the conversion leaves it, and
// shows sequence 0.
void FlashOperations::commitRead(const std::array<SequenceRecord, kSequences> &sequences)
{
    const ReadStaging &staging = transfer_.readStaging;
    const ChangeScope change(changes_, QCoreApplication::translate("FlashOperations", "Read Seq."));
    list_.clearAll();
    view_.showClearAll();
    store_.FlashBytes = std::int16_t(std::min(staging.totalBytes, kFlashCapacity));
    store_.StepCount = staging.stepCount;
    store_.SequenceOffset = staging.sequenceOffset;
    store_.Sequences = sequences;
    store_.CurrentSequence = 0;
    list_.reloadShownSequence();
    view_.setSequenceLabel(sequenceLabelText(0));
    view_.setByteLabel(bytesText(store_.FlashBytes));
}

} // namespace seq
