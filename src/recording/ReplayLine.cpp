#include "recording/ReplayLine.h"

#include "timeline/ServoMotion.h"

#include <algorithm>

namespace seq {

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

qint64 floorMs(qint64 ns)
{
    return ns >= 0 ? ns / kNsPerMs : -((-ns + kNsPerMs - 1) / kNsPerMs);
}

qint64 ceilMs(qint64 ns)
{
    return -floorMs(-ns);
}

} // namespace

ReplayLine ReplayLine::serial(qint64 byteNs, int channels)
{
    ReplayLine line;
    line.byteNs = std::max<qint64>(byteNs, 0);
    line.channels = std::clamp(channels, 1, kChannels);
    line.latenessNs = kReplayLatenessNs;
    return line;
}

LineTiming::LineTiming(const ReplayLine &line)
    : line_(line)
    , messageNs_(2 * std::clamp(line.channels, 1, kChannels) * std::max<qint64>(line.byteNs, 0))
{
    line_.byteNs = std::max<qint64>(line_.byteNs, 0);
    line_.latenessNs = std::max<qint64>(line_.latenessNs, 0);
}

// A step waits for the one before it, but no longer than for one message: the
// link keeps one waiting position a channel, and a newer one takes its place.
LineTiming::Start LineTiming::start(qint64 dueNs) const
{
    Start s;
    s.earliestNs = std::clamp(busyEarly_, dueNs, dueNs + messageNs_);
    s.latestNs =
        std::clamp(busyLate_, dueNs + line_.latenessNs, dueNs + line_.latenessNs + messageNs_);
    return s;
}

ChannelWindow LineTiming::windowFor(const Start &s, int /*channel*/) const
{
    return {int(floorMs(s.earliestNs)), int(ceilMs(s.latestNs))};
}

ChannelWindow LineTiming::window(int dueMs, int channel) const
{
    return windowFor(start(qint64(dueMs) * kNsPerMs), channel);
}

int LineTiming::latestNextMs(int dueMs, int units, int channel) const
{
    const Start now = start(qint64(dueMs) * kNsPerMs);
    const qint64 nextDueNs = qint64(dueMs + 20 * units) * kNsPerMs;
    Start next;
    next.earliestNs = nextDueNs;
    next.latestNs = std::clamp(now.latestNs + messageNs_, nextDueNs + line_.latenessNs,
                               nextDueNs + line_.latenessNs + messageNs_);
    return windowFor(next, channel).byMs;
}

void LineTiming::sent(int dueMs)
{
    const Start s = start(qint64(dueMs) * kNsPerMs);
    busyEarly_ = s.earliestNs + messageNs_;
    busyLate_ = s.latestNs + messageNs_;
}

bool LineTiming::sameFrom(const LineTiming &other, int dueMs) const
{
    // A step finds the line free from its time and its allowance on however
    // long before that the one before it went out.
    const qint64 dueNs = qint64(dueMs) * kNsPerMs;
    const qint64 lateNs = dueNs + line_.latenessNs;
    return line_ == other.line_ && messageNs_ == other.messageNs_ &&
           std::max(busyEarly_, dueNs) == std::max(other.busyEarly_, dueNs) &&
           std::max(busyLate_, lateNs) == std::max(other.busyLate_, lateNs);
}

static_assert(ServoSpeed::kTicksPerMs == 120000, "servoTowards turns 120000 ticks a ms");

ChannelEnvelope::ChannelEnvelope(qint64 ticks, int position, qint64 ticksPerUnit)
    : tpu_(ticksPerUnit)
    , low_(ticks)
    , high_(ticks)
    , base_(position)
{
}

bool ChannelEnvelope::operator==(const ChannelEnvelope &other) const
{
    if (tpu_ != other.tpu_ || low_ != other.low_ || high_ != other.high_ || base_ != other.base_ ||
        count_ != other.count_)
        return false;
    for (int i = 0; i < count_; ++i) {
        const Pending &a = pending_[std::size_t(i)];
        const Pending &b = other.pending_[std::size_t(i)];
        if (a.window.fromMs != b.window.fromMs || a.window.byMs != b.window.byMs ||
            a.position != b.position)
            return false;
    }
    return true;
}

void ChannelEnvelope::arrive(ChannelWindow window, int position)
{
    if (count_ == kMostPending) {
        // Never so many on a line of this kind; the oldest counts as there.
        base_ = pending_[0].position;
        std::copy(pending_.begin() + 1, pending_.end(), pending_.begin());
        --count_;
    }
    pending_[std::size_t(count_++)] = {window, position};
}

void ChannelEnvelope::advance(int ms)
{
    settle(ms);
    int lowest = base_;
    int highest = base_;
    // Positions arrive in order: one that may not have arrived yet holds
    // back every later one.
    for (int i = 0; i < count_; ++i) {
        const Pending &p = pending_[std::size_t(i)];
        if (ms >= p.window.byMs) {
            lowest = highest = p.position;
        } else if (ms >= p.window.fromMs) {
            lowest = std::min(lowest, p.position);
            highest = std::max(highest, p.position);
        } else {
            break;
        }
    }
    low_ = servoTowards(low_, qint64(lowest) * tpu_);
    high_ = servoTowards(high_, qint64(highest) * tpu_);
}

void ChannelEnvelope::advance(int fromMs, int toMs)
{
    int ms = fromMs;
    for (; ms < toMs && !settled(); ++ms)
        advance(ms);
    if (ms >= toMs)
        return;
    // One servo from here on: it turns the whole time left at most.
    const qint64 goal = qint64(base_) * tpu_;
    const qint64 reach = qint64(toMs - ms) * ServoSpeed::kTicksPerMs;
    low_ = high_ = low_ < goal ? std::min(low_ + reach, goal) : std::max(low_ - reach, goal);
}

void ChannelEnvelope::settle(int ms)
{
    int done = 0;
    while (done < count_ && pending_[std::size_t(done)].window.byMs <= ms)
        base_ = pending_[std::size_t(done++)].position;
    if (done == 0)
        return;
    std::copy(pending_.begin() + done, pending_.begin() + count_, pending_.begin());
    count_ -= done;
}

} // namespace seq
