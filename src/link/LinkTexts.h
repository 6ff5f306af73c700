#pragma once

// Texts the controller link shows the user.

#include <QString>

namespace seq::linktext {

inline QString noConnection()
{
    return QStringLiteral("No Connection Available!");
}
inline QString echoError()
{
    return QStringLiteral("Error!");
}
inline QString echoOverflow()
{
    return QStringLiteral("Overflow!");
}
inline QString flashCorrupted()
{
    return QStringLiteral("Impossible to Load Sequences! Flash memory corrupted.");
}
// The open port's device went away (unplugged, or the virtual board ended):
// what happened in words, then the system's own reason.
inline QString connectionLost(const QString &reason)
{
    const QString what = QStringLiteral("Connection lost: the device was disconnected");
    return reason.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, reason);
}

} // namespace seq::linktext
