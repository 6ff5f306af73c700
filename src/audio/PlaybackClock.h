#pragma once

// The show's position while a sound plays, made from two readings: the
// monotonic clock (smooth, but blind to the output) and the position the
// audio output reports (it follows what is heard, but moves in steps of its
// buffer, jitters by a few ms and may stand still while the output starts).
//
// Until the output's position first moves, the show waits at its start: the
// sound has not begun. From then on the position runs at the monotonic
// clock's rate, and every reading nudges that rate toward the output's
// position, by at most kMaxRateChange, so it never jumps, never runs
// backwards, and stays with the output however far either clock drifts. An
// error larger than kResyncMs (the output skipped ahead, an overrun) is
// taken at once if it is ahead; behind by more than kHoldMs (the output
// stands still: it prefilled its buffer and waits for the server to start,
// or it underran) the show holds where it is until the output catches up.
//
// Plain arithmetic on the readings it is fed, so the same sequence of
// readings always gives the same positions.

#include <QtGlobal>

namespace seq::audio {

class PlaybackClock {
public:
    // The largest change of the clock's rate a correction makes (0.05: it
    // runs between 0.95 and 1.05 times the monotonic clock).
    static constexpr double kMaxRateChange = 0.05;
    // The time over which an error is worked off, in ms.
    static constexpr double kCorrectionMs = 250.0;
    // An error ahead of the clock larger than this is taken as a jump.
    static constexpr double kResyncMs = 200.0;
    // The output behind the clock by more than this: the clock waits.
    static constexpr double kHoldMs = 40.0;

    // Starts at `timelineMs` at `nowNs` on the monotonic clock, waiting for
    // the output.
    void start(double timelineMs, qint64 nowNs);

    // A reading of the output: `outputMs` is how far it has played since
    // start, read at `nowNs`.
    void feed(qint64 nowNs, double outputMs);

    // Where the show is at `nowNs` (not before the last reading's moment).
    double positionMs(qint64 nowNs) const;

    // Whether the output's position has moved since start.
    bool outputStarted() const { return started_; }

private:
    double startMs_ = 0;
    bool started_ = false;
    // The position is baseMs_ + rate_ * (now - baseNs_).
    double baseMs_ = 0;
    qint64 baseNs_ = 0;
    double rate_ = 0;
};

} // namespace seq::audio
