#pragma once

// Texts the controller link shows the user: the messages of the link and
// of picking a port, and the reasons the port gives when it cannot open.

#include "link/LinkReports.h"

#include <QCoreApplication>
#include <QString>

namespace seq::linktext {

inline QString noConnection()
{
    return QCoreApplication::translate("LinkTexts", "No Connection Available!");
}
inline QString echoError()
{
    return QCoreApplication::translate("LinkTexts", "Error!");
}
inline QString echoOverflow()
{
    return QCoreApplication::translate("LinkTexts", "Overflow!");
}
inline QString flashCorrupted()
{
    return QCoreApplication::translate("LinkTexts",
                                       "Impossible to Load Sequences! Flash memory corrupted.");
}
// The open port's device went away (unplugged, or the virtual board ended):
// what happened in words, then the system's own reason.
inline QString connectionLost(const QString &reason)
{
    const QString what =
        QCoreApplication::translate("LinkTexts", "Connection lost: the device was disconnected");
    return reason.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, reason);
}

// What Echo shows for `echo`.
inline QString echoText(const EchoReport &echo)
{
    switch (echo.kind) {
    case EchoReport::Kind::Byte:
    case EchoReport::Kind::WaitingBytes:
        return QString::number(echo.value);
    case EchoReport::Kind::Overflow:
        return echoOverflow();
    case EchoReport::Kind::Error:
        break;
    }
    return echoError();
}

// The message (titled "Program") that tells `report`.
inline QString message(const LinkReport &report)
{
    switch (report.kind) {
    case LinkReport::Kind::FlashCorrupted:
        return flashCorrupted();
    case LinkReport::Kind::ConnectionLost:
        break;
    }
    return connectionLost(report.reason);
}

// Picking an entry that opens nothing.
inline QString cannotOpenNoDevice(const QString &entry)
{
    return QCoreApplication::translate("LinkTexts", "Cannot open %1: no device.").arg(entry);
}
// Picking an entry whose device does not open: the entry, the device, why.
inline QString cannotOpen(const QString &entry, const QString &device, const QString &reason)
{
    return QCoreApplication::translate("LinkTexts", "Cannot open %1 (%2): %3")
        .arg(entry, device, reason);
}
// Picking an entry, or naming a device, that another program holds open.
inline QString portInUse(const QString &port)
{
    return QCoreApplication::translate("LinkTexts", "%1 is in use by another program").arg(port);
}
// Why the port did not open when another program holds it (its lastError).
inline QString inUseByAnother()
{
    return QCoreApplication::translate("LinkTexts", "in use by another program");
}
// Tooltip of an entry that opens nothing.
inline QString noDevice()
{
    return QCoreApplication::translate("LinkTexts", "no device");
}
// Why the port did not open (its lastError).
inline QString noDeviceFor(const QString &entry)
{
    return QCoreApplication::translate("LinkTexts", "no device for %1").arg(entry);
}
inline QString deviceGone()
{
    return QCoreApplication::translate("LinkTexts", "the device is gone");
}
inline QString invalidLineSettings(const QString &settings)
{
    return QCoreApplication::translate("LinkTexts", "invalid line settings \"%1\"").arg(settings);
}

} // namespace seq::linktext
