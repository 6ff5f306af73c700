#include "audio/PlaybackClock.h"

#include <algorithm>

namespace seq::audio {

void PlaybackClock::start(double timelineMs, qint64 nowNs)
{
    startMs_ = timelineMs;
    started_ = false;
    baseMs_ = timelineMs;
    baseNs_ = nowNs;
    rate_ = 0;
}

void PlaybackClock::feed(qint64 nowNs, double outputMs)
{
    if (nowNs < baseNs_)
        return; // a stale reading
    if (!started_) {
        if (outputMs <= 0)
            return; // the output has not begun: the show waits with it
        // It began `outputMs` ago; a reading is never older than a tick, so
        // this jump forward is one tick's worth at most.
        started_ = true;
        baseMs_ = startMs_ + outputMs;
        baseNs_ = nowNs;
        rate_ = 1.0;
        return;
    }
    const double now = positionMs(nowNs);
    const double error = (startMs_ + outputMs) - now;
    baseNs_ = nowNs;
    if (error > kResyncMs) {
        baseMs_ = now + error;
        rate_ = 1.0;
        return;
    }
    baseMs_ = now;
    if (error < -kHoldMs) {
        rate_ = 0;
        return;
    }
    rate_ = 1.0 + std::clamp(error / kCorrectionMs, -kMaxRateChange, kMaxRateChange);
}

double PlaybackClock::positionMs(qint64 nowNs) const
{
    const qint64 sinceNs = std::max<qint64>(0, nowNs - baseNs_);
    return baseMs_ + rate_ * double(sinceNs) / 1e6;
}

} // namespace seq::audio
