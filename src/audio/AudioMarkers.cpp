/*
 * Keeps marker times in one ascending list without duplicates, which the binary searches in
 * lookup, insertion and removal depend on. Whatever changes the list must keep that order.
 * Snapping and spacing both rest on the nearest-marker search, whose reach includes its limit.
 */
#include "audio/AudioMarkers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace seq::audio {

AudioMarkers::AudioMarkers(QList<qint64> times)
{
    times.removeIf([](qint64 t) { return t < 0; });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    times_ = std::move(times);
}

bool AudioMarkers::add(qint64 ms)
{
    if (ms < 0)
        return false;
    const auto at = std::lower_bound(times_.begin(), times_.end(), ms);
    if (at != times_.end() && *at == ms)
        return false;
    times_.insert(at, ms);
    return true;
}

QList<qint64> AudioMarkers::apartFrom(const QList<qint64> &times, qint64 apartMs) const
{
    // Accepted times join this copy, so later ones are measured against them too: with no markers
    // and 50 ms apart, 100, 150, 151 gives 100 and 151.
    AudioMarkers taken = *this;
    QList<qint64> added;
    for (qint64 ms : times) {
        if (ms >= 0 && !taken.nearest(ms, apartMs) && taken.add(ms))
            added.append(ms);
    }
    return added;
}

int AudioMarkers::addApart(const QList<qint64> &times, qint64 apartMs)
{
    const QList<qint64> added = apartFrom(times, apartMs);
    for (qint64 ms : added)
        add(ms);
    return int(added.size());
}

bool AudioMarkers::remove(qint64 ms)
{
    const auto at = std::lower_bound(times_.begin(), times_.end(), ms);
    if (at == times_.end() || *at != ms)
        return false;
    times_.erase(at);
    return true;
}

bool AudioMarkers::move(qint64 fromMs, qint64 toMs)
{
    if (!remove(fromMs))
        return false;
    // A negative target becomes 0, since add() would refuse it and the marker, already removed,
    // would be lost.
    add(std::max<qint64>(0, toMs));
    return true;
}

AudioMarkers AudioMarkers::shifted(qint64 byMs) const
{
    AudioMarkers moved;
    // Filled directly because the constructor would drop negative times; an equal shift keeps the
    // order.
    moved.times_ = times_;
    for (qint64 &ms : moved.times_)
        ms += byMs;
    return moved;
}

std::optional<qint64> AudioMarkers::nearest(qint64 ms, qint64 withinMs) const
{
    const auto after = std::lower_bound(times_.begin(), times_.end(), ms);
    std::optional<qint64> best;
    if (after != times_.begin())
        best = *(after - 1);
    // Strictly less, so a tie stays with the earlier: 150 between 100 and 200 gives 100.
    if (after != times_.end() && (!best || *after - ms < ms - *best))
        best = *after;
    if (best && std::abs(*best - ms) <= withinMs)
        return best;
    return std::nullopt;
}

qint64 AudioMarkers::snapped(qint64 ms, qint64 withinMs) const
{
    if (const std::optional<qint64> marker = nearest(ms, withinMs))
        return *marker;
    // Halfway rounds up: 29 gives 20, 30 gives 40.
    const qint64 grid = (std::max<qint64>(0, ms) + kGridMs / 2) / kGridMs * kGridMs;
    return grid;
}

std::optional<qint64> AudioMarkers::durationToMarker(qint64 startMs, double durationMs,
                                                     qint64 withinMs) const
{
    const std::optional<qint64> marker = nearest(startMs + std::llround(durationMs), withinMs);
    // A marker at or before the start would make the duration zero or negative.
    if (!marker || *marker <= startMs)
        return std::nullopt;
    return *marker - startMs;
}

} // namespace seq::audio
