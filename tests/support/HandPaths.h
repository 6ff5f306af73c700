#pragma once

// Recordings made by hand for the reduction's and the trimming's tests: a
// path `lengthMs` long from every channel at the centre, with the writes at
// the given milliseconds of it.

#include "recording/RecordedPath.h"

#include <QList>
#include <QMetaType>

#include <cstdint>

namespace seq::test {

struct HandWrite {
    int ms;
    int channel;
    int position;
};

inline RecordedPath handPath(int lengthMs, const QList<HandWrite> &writes,
                             qint64 startMs = 5'000) // anywhere on the clock
{
    constexpr qint64 kNsPerMs = 1'000'000;
    RecordedPath p;
    p.start.fill(kCentre);
    p.startNs = startMs * kNsPerMs;
    p.endNs = p.startNs + lengthMs * kNsPerMs;
    for (const HandWrite &w : writes)
        p.writes.push_back({p.startNs + w.ms * kNsPerMs, w.channel, std::uint8_t(w.position)});
    return p;
}

} // namespace seq::test

Q_DECLARE_METATYPE(QList<seq::test::HandWrite>)
