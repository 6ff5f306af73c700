#pragma once

// The markers of the audio track: moments on the timeline (ms), kept sorted,
// that a user taps in while the show plays, and that dragged step edges snap
// to as they snap to the 20-ms grid.

#include <QList>
#include <QtGlobal>

#include <optional>

namespace seq::audio {

class AudioMarkers {
public:
    // The grid step edges snap to where no marker is near.
    static constexpr qint64 kGridMs = 20;

    AudioMarkers() = default;
    // Sorted, duplicates dropped, negative times left out.
    explicit AudioMarkers(QList<qint64> times);

    const QList<qint64> &times() const { return times_; }
    bool isEmpty() const { return times_.isEmpty(); }

    // Adds a marker at `ms` (nothing when there is one already, or `ms` < 0);
    // returns whether one was added.
    bool add(qint64 ms);
    // Adds a marker at each of `times` that is more than `apartMs` from
    // every marker (those there before and those added before it); returns
    // how many were added.
    int addApart(const QList<qint64> &times, qint64 apartMs);
    // The ones of `times` that addApart() would add.
    QList<qint64> apartFrom(const QList<qint64> &times, qint64 apartMs) const;
    // Removes the marker at `ms`; returns whether there was one.
    bool remove(qint64 ms);
    // Moves the marker at `fromMs` to `toMs` (merging it with one there);
    // returns whether there was one to move.
    bool move(qint64 fromMs, qint64 toMs);
    // Every marker `byMs` later (earlier for a negative `byMs`), as they go
    // along with the sound when it is moved. Markers it puts before the
    // timeline's start are kept (out of sight, snapping to nothing), so that
    // moving the sound back brings them back.
    AudioMarkers shifted(qint64 byMs) const;

    // The marker nearest to `ms` within `withinMs` (the earlier of two as
    // near), or nothing.
    std::optional<qint64> nearest(qint64 ms, qint64 withinMs) const;
    // `ms` snapped: to the nearest marker within `withinMs`, otherwise to
    // the nearest multiple of the grid.
    qint64 snapped(qint64 ms, qint64 withinMs) const;
    // For a step that starts at `startMs` and whose right edge is dragged to
    // last `durationMs`: the duration that puts the edge on the nearest
    // marker within `withinMs` after the start, or nothing (the timeline's
    // own 20-ms snap of the duration applies then).
    std::optional<qint64> durationToMarker(qint64 startMs, double durationMs,
                                           qint64 withinMs) const;

    friend bool operator==(const AudioMarkers &, const AudioMarkers &) = default;

private:
    QList<qint64> times_;
};

} // namespace seq::audio
