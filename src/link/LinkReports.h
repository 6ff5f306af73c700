#pragma once

// What the receive handler tells a window, as values: what Echo shows of the
// board's bytes, and the problems of the link worth a message. The window
// (and the command line) make the texts; linktext has them.

#include <QString>

namespace seq {

// What Echo shows: what the board's bytes left, or the count "InBuff" asked for.
struct EchoReport {
    enum class Kind {
        Byte,         // a byte came unasked: `value`, shown in decimal
        Error,        // an erase or programming exchange got something but 0xFF,
                      // or a read's header could not be taken
        Overflow,     // a read's header announced more than the flash holds
        WaitingBytes, // "InBuff": `value` bytes wait in the port
    };
    EchoReport(Kind k = Kind::Byte, int v = 0)
        : kind(k)
        , value(v)
    {
    }

    Kind kind;
    int value;
    bool operator==(const EchoReport &) const = default;
};

// A problem of the link the user is told of in a message box.
struct LinkReport {
    enum class Kind {
        FlashCorrupted, // the header of a read could not be taken
        ConnectionLost, // the open port's device went away, for `reason`
    };
    LinkReport(Kind k = Kind::ConnectionLost, const QString &why = {})
        : kind(k)
        , reason(why)
    {
    }

    Kind kind;
    QString reason; // the system's own words, for ConnectionLost
    bool operator==(const LinkReport &) const = default;
};

} // namespace seq
