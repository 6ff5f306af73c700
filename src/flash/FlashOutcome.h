#pragma once

// How a flash operation, or one stage of it, ended. The operations hand
// these to the view and return the last one; the window and the command
// line each turn them into their own words (flashtext::message has the
// window's).

#include "flash/ImageVerification.h"

#include <optional>

namespace seq {

struct FlashOutcome {
    enum class Kind {
        NotStarted,     // another operation runs, or the window closes: nothing happened
        NoPort,         // no port is open; the link has told the user
        TooLarge,       // the sequences do not fit the flash: nothing was sent
        DurationUnheld, // told before programming: a step lasts less than 0 ms (`unheld`)
        Erased,         // the board acknowledged the erase
        Programmed,     // the board acknowledged the whole image
        Verified,       // the flash read back holds what was programmed
        VerifyUnread,   // the flash could not be read back to compare it
        VerifyDiffers,  // the flash read back differs from the image: `difference`
        Read,           // the flash was read and replaced the store
        NothingToRead,  // the board holds no steps
        ReadingError,   // the read was aborted, or what arrived does not convert
        Aborted,        // "Abort" ended a wait; `lastByteSent` when the image was on its way
        Ended,          // the link was lost or the window closes: nothing more to say
    };
    FlashOutcome(Kind k = Kind::NotStarted, int lastByte = -1,
                 std::optional<ImageDifference> differsAt = std::nullopt)
        : kind(k)
        , lastByteSent(lastByte)
        , difference(differsAt)
    {
    }

    Kind kind;
    // The index of the last image byte sent when "Abort" ended the image, else -1.
    int lastByteSent;
    std::optional<ImageDifference> difference; // for VerifyDiffers
    std::optional<UnheldDuration> unheld;      // for DurationUnheld, the first such step
    bool operator==(const FlashOutcome &) const = default;

    // Whether the operation did what it was asked to.
    bool succeeded() const
    {
        return kind == Kind::Erased || kind == Kind::Programmed || kind == Kind::Verified ||
               kind == Kind::Read;
    }
    // Whether the window tells it in a message box of its own.
    bool told() const
    {
        return kind != Kind::NotStarted && kind != Kind::NoPort && kind != Kind::Ended;
    }
};

} // namespace seq
