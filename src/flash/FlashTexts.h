#pragma once

// Texts that programming, reading back and erasing the flash show the user,
// and the message of each outcome. All of them appear in message boxes titled
// "Program".

#include "data/SequenceData.h"
#include "flash/FlashOutcome.h"
#include "link/BoardGrid.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

namespace seq::flashtext {

inline QString programmed()
{
    return QCoreApplication::translate("FlashTexts", "Data Flash Programmed!");
}
inline QString aborted()
{
    return QCoreApplication::translate("FlashTexts", "Operation Aborted!");
}
// "Operation Aborted!" followed, without a space, by the index of the last
// image byte sent.
inline QString abortedAt(int byteIndex)
{
    return aborted() + QString::number(byteIndex);
}
inline QString erased()
{
    return QCoreApplication::translate("FlashTexts", "Data Flash Erased");
}
inline QString nothingToRead()
{
    return QCoreApplication::translate("FlashTexts", "Nothing to Read!");
}
inline QString read()
{
    return QCoreApplication::translate("FlashTexts", "Data Flash Read!");
}
inline QString readingError()
{
    return QCoreApplication::translate("FlashTexts", "Reading Error!");
}

// The outcomes of reading the flash back after programming.
inline QString verified()
{
    return QCoreApplication::translate("FlashTexts",
                                       "Data Flash Verified: the board holds what was programmed.");
}
inline QString verifyUnread()
{
    return QCoreApplication::translate(
        "FlashTexts", "Verify Failed! The board's flash could not be read back to compare it.");
}

// Told before programming: "Sequence 2, step 5 lasts -40 ms, which the
// board cannot hold: steps below 0 ms are programmed as 0 ms."
inline QString durationUnheld(const UnheldDuration &step)
{
    return QCoreApplication::translate("FlashTexts",
                                       "Sequence %1, step %2 lasts %3 ms, which the board cannot "
                                       "hold: steps below 0 ms are programmed as 0 ms.")
        .arg(step.sequence)
        .arg(step.step)
        .arg(step.durationMs);
}

// Asked before programming sequences that the board would play other than
// shown: which, how far off, and how to put it right.
inline QString offGridQuestion(const std::vector<SequenceDrift> &sequences)
{
    QString text = QCoreApplication::translate(
        "FlashTexts", "The board counts durations in units of 20 ms, so it would play these "
                      "sequences other than the editor shows them:");
    for (const SequenceDrift &entry : sequences)
        text += QCoreApplication::translate("FlashTexts", "\nSequence %1: %2")
                    .arg(entry.sequence)
                    .arg(boardDriftText(entry.drift));
    text += QCoreApplication::translate(
        "FlashTexts", "\n\n\"Fit to the Board's 20-ms Grid\" in the timeline window puts the "
                      "shown sequence's steps on the grid.\nProgram anyway?");
    return text;
}

// The message that tells `outcome` (empty for one that is not told).
inline QString message(const FlashOutcome &outcome)
{
    using Kind = FlashOutcome::Kind;
    switch (outcome.kind) {
    case Kind::TooLarge:
        return outOfMemoryMessage();
    case Kind::DurationUnheld:
        return outcome.unheld ? durationUnheld(*outcome.unheld) : QString();
    case Kind::Erased:
        return erased();
    case Kind::Programmed:
        return programmed();
    case Kind::Verified:
        return verified();
    case Kind::VerifyUnread:
        return verifyUnread();
    case Kind::VerifyDiffers:
        return outcome.difference ? verifyFailedText(*outcome.difference) : verifyUnread();
    case Kind::Read:
        return read();
    case Kind::NothingToRead:
        return nothingToRead();
    case Kind::ReadingError:
        return readingError();
    case Kind::Aborted:
        return outcome.lastByteSent >= 0 ? abortedAt(outcome.lastByteSent) : aborted();
    case Kind::NotStarted:
    case Kind::NoPort:
    case Kind::Ended:
        break;
    }
    return QString();
}

} // namespace seq::flashtext
