#pragma once

// Every byte the program wrote to its port, each with the port's own stamp
// of the write that carried it: what a timing test holds the program to.
// What the board's reader thread has taken in by a moment depends on when
// the machine ran that thread; what the program wrote by then, and what its
// port counts as still in flight, does not.

#include "link/MsComm.h"
#include "link/PortWrites.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace seq::test {

class WriteLog : public PortWrites {
public:
    // Listens to `port` until destroyed.
    explicit WriteLog(MsComm &port)
        : port_(port)
    {
        port_.setWriteListener(this);
    }
    ~WriteLog() override { port_.setWriteListener(nullptr); }
    WriteLog(const WriteLog &) = delete;
    WriteLog &operator=(const WriteLog &) = delete;

    void bytesWritten(qint64 atNs, const QByteArray &bytes) override
    {
        bytes_ += bytes;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            timesNs_ << atNs;
    }

    const QByteArray &bytes() const { return bytes_; }
    // How many bytes the port had written by `ns` (its clock, QDeadlineTimer's
    // precise one), by the stamps of their writes: a write the port made
    // from its output thread is told here a little later, on the thread of
    // the test, but its stamp says when it went.
    qsizetype countWrittenBy(qint64 ns) const
    {
        return std::upper_bound(timesNs_.begin(), timesNs_.end(), ns) - timesNs_.begin();
    }
    // The stamp of the write of each byte, one per byte.
    const QList<qint64> &timesNs() const { return timesNs_; }
    // The bytes written that the line has carried to the end by now: all but
    // those the port counts as still in flight.
    QByteArray deliveredBytes() const
    {
        return bytes_.first(std::max<qsizetype>(0, bytes_.size() - port_.bytesInFlight()));
    }
    void clear()
    {
        bytes_.clear();
        timesNs_.clear();
    }

private:
    MsComm &port_;
    QByteArray bytes_;
    QList<qint64> timesNs_;
};

} // namespace seq::test
