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
inline QString connectionLost(const QString &reason)
{
    return QStringLiteral("Connection lost: %1").arg(reason);
}

} // namespace seq::linktext
