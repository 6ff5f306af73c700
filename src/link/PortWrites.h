#pragma once

// Told of every write the moment the port hands it to the system, with the
// port's own stamp of when it did (the monotonic clock of QDeadlineTimer, in
// ns, the stamp lastOutputNs gives). What a listener hears is exactly what
// the device is given, in order. It is called on the write path, so it does
// no more than note the bytes.

#include <QByteArray>
#include <QtGlobal>

namespace seq {

class PortWrites {
public:
    virtual ~PortWrites() = default;
    // `bytes` were written at `atNs`.
    virtual void bytesWritten(qint64 atNs, const QByteArray &bytes) = 0;
};

} // namespace seq
