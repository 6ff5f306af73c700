#pragma once

// Programming all sequences into the board's flash, reading them back,
// erasing the flash, and the "Abort" button that ends any of their waits.
//
// Each operation runs to its end inside the click that started it. Its waits
// poll the link flags (ReplyDone set by the receive handler, AbortRequested
// set by "Abort") and yield to the event loop between polls, so the receive
// handler and user events run nested inside them. While an operation runs,
// a second one is refused and the view rests the controls that would start
// one; editing stays possible, since an image is staged before it is sent.
//
// A read commits nothing until it has succeeded: the header and the image
// wait in the read staging and TransferBuffer, and only "Data Flash Read!"
// replaces the store, as "Clear All" followed by the conversion would leave it.
// "Nothing to Read!" (an empty board) keeps the store too, but marks the
// sequences as changed: the board no longer holds what the editor holds.
//
// With verification on, programming reads the flash back after "Data Flash
// Programmed!", as "Read Seq." reads it but without touching the store, and
// compares it step by step with the image it sent: a board that reset in the
// middle of the image takes the rest as commands and may acknowledge all the
// same. The outcome is one more message, the first sequence and step that
// differ or that the flash holds what was programmed.
//
// A wait also ends when the link is lost (the link reports that itself) or
// when the window closes; the operation then ends as an abort without a
// message of its own.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "flash/FlashOutcome.h"

#include <memory>
#include <optional>

namespace seq {

class FlashView;
class Link;
class StepListModel;
struct ProgrammedImage;

class FlashOperations {
public:
    FlashOperations(SequenceStore &store, LinkFlags &flags, TransferState &transfer,
                    StepListModel &list, Link &link, FlashView &view,
                    WorkChanges &changes = noWorkChanges());
    ~FlashOperations();
    FlashOperations(const FlashOperations &) = delete;
    FlashOperations &operator=(const FlashOperations &) = delete;

    // Each tells the view of every outcome worth a message as it comes and
    // returns the last: the erase stage's or the image's when programming
    // ends there, the verification's when it ran. Programming asks the view
    // first when a sequence holds durations the board would play other than
    // shown (FlashView::mayProgramOffGrid); declined, it is NotStarted.
    FlashOutcome CommandFlash(); // "Program  Seq."
    FlashOutcome CommandRead();  // "Read Seq."
    FlashOutcome CommandErase(); // "Erease"
    void abort();                // "Abort": AbortRequested, and the button disables itself
    // "Abort" for a caller that may not leave the board in the middle of an
    // exchange (the command line on Ctrl+C). Programming whose image is on
    // its way tells "Operation Aborted!..." as abort() has it told, then
    // goes on without progress: the rest of the image, block by block with
    // the board's acknowledges, so that the board ends the exchange, and an
    // erase, so that none of the aborted image stays. Another abort on the
    // way leaves the board as it stands. Any other wait ends as by abort().
    void abortAndSettle();

    // The window closes or the program quits: a waiting operation ends as an
    // abort without further messages, and no operation starts any more.
    void shutdown();

    // Whether programming reads the flash back and compares it (off unless set).
    void setVerifyAfterProgramming(bool on) { verify_ = on; }
    bool verifiesAfterProgramming() const { return verify_; }

    // An operation is running (from its start to its last message).
    bool isBusy() const { return busyDepth_ > 0; }

private:
    enum class WaitEnd {
        Reply, // the awaited reply arrived
        Abort, // "Abort" was pressed
        Quiet, // the link was lost or the window closes: nothing more to say
    };
    class BusyScope;

    bool mayStart() const;
    void stopLiveActivity();
    WaitEnd awaitReply();
    bool quiet() const;
    // Hands `outcome` to the view unless the window closes or it is not
    // told, and returns it.
    FlashOutcome tell(const FlashOutcome &outcome);
    void clearEcho();

    FlashOutcome erase();
    void stageImage();
    std::optional<FlashOutcome> sendImage();
    std::optional<FlashOutcome> awaitAcknowledge(int lastByte);
    FlashOutcome settleAbortedImage();
    void endProgramming();
    FlashOutcome verifyImage();

    WaitEnd takeRead();
    bool convertRead(std::array<SequenceRecord, kSequences> &sequences) const;
    void commitRead(const std::array<SequenceRecord, kSequences> &sequences);

    SequenceStore &store_;
    LinkFlags &flags_;
    TransferState &transfer_;
    StepListModel &list_;
    Link &link_;
    FlashView &view_;
    WorkChanges &changes_;
    int busyDepth_ = 0;
    // SequencesChanged as it was when the image was staged, while it is sent.
    std::optional<bool> changedBeforeImage_;
    bool closing_ = false;
    bool verify_ = false;
    bool settleOnAbort_ = false; // abortAndSettle() since the operation began
    // The abort told while the rest of the image goes out to settle the board.
    std::optional<FlashOutcome> settling_;
    // What the image being programmed holds, while verification is on.
    std::unique_ptr<ProgrammedImage> programmed_;
};

} // namespace seq
