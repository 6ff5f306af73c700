#pragma once

// The beat grid of the audio track: a tempo (beats per minute) and where the
// first beat falls on the timeline (ms). The beats run both ways from the
// first one at an even spacing; every fourth, counted from the first, starts
// a bar. Dragged step edges snap to the beats as they snap to the markers.
//
// The tempo taken from taps (Tap Tempo) is the median of the spaces between
// them, so that one late or early tap moves it little.

#include <QList>
#include <QtGlobal>

#include <optional>

namespace seq::audio {

struct BeatGrid {
    static constexpr int kBeatsPerBar = 4;
    static constexpr double kMostBpm = 400;
    // The fewest taps Tap Tempo takes a tempo from.
    static constexpr int kLeastTaps = 4;

    double tempoBpm = 0; // 0: no grid
    qint64 firstBeatMs = 0;

    bool isOn() const { return tempoBpm > 0; }
    // The space between two beats (ms); 0 without a grid.
    double beatMs() const;

    struct Beat {
        qint64 ms = 0;
        bool bar = false; // the first beat of a bar
        friend bool operator==(const Beat &, const Beat &) = default;
    };
    // The beats from `fromMs` to `toMs`, in order (none without a grid, or
    // when more than `most` would be in the range).
    QList<Beat> beatsBetween(double fromMs, double toMs, int most = 5000) const;
    // The beat nearest to `ms` within `withinMs` (the earlier of two as near),
    // or nothing.
    std::optional<qint64> nearest(qint64 ms, qint64 withinMs) const;

    friend bool operator==(const BeatGrid &, const BeatGrid &) = default;
};

// The tempo (BPM, to a tenth) of taps at `tapsMs` (in order), from the
// median of the spaces between them; 0 for fewer than kLeastTaps taps.
double tempoOfTaps(const QList<double> &tapsMs);

// Taps of Tap Tempo as they come: a tap more than kLongestGapMs after the
// one before, or before it, starts a new run.
class TapRun {
public:
    static constexpr double kLongestGapMs = 2000;

    // Takes a tap at `ms`; returns the tempo of the run once it has enough
    // taps (tempoOfTaps), otherwise nothing.
    std::optional<double> tap(double ms);
    const QList<double> &taps() const { return taps_; }
    // Counts up each time a run starts.
    int run() const { return run_; }

private:
    QList<double> taps_;
    int run_ = 0;
};

} // namespace seq::audio
