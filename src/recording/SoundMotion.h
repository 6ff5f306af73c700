#pragma once

// "Motion from Sound": steps on one channel that follow how loud one band of
// the sound is, a jaw that speaks a voice or a head that sways to music.
//
// From loudness to opening: each millisecond's level of the band
// (audio/BandLoudness.h) is taken against the loudest of the part: kRangeDb
// below it the channel is closed, kHeadroomDb below it and louder fully
// open, linear in dB between; under kQuietDb (dBFS) it is closed whatever
// the part's loudest. Then the smoothing: the opening falls by at most all
// of it in releaseMs (it closes after the sound at that pace), and rises by
// at most all of it in attackMs, ending where the sound is loud: the sound
// is all known beforehand, so the rise starts before the loud part rather
// than after it. An attack or release of 0 smooths nothing.
//
// From opening to steps: each 20-ms unit of the part wants the position of
// its widest opening (closed + opening x (open - closed)); that is taken as
// a recording of the channel, and PathReduction makes it into the fewest
// moves that keep the servo within the tolerance. Each move is then sent
// early by what it needs to be on time: its travel at the channel's speed
// from the move before it (ServoMotion), plus the bytes before the
// channel's position in a played step's message (2c + 2 bytes for channel
// c, ReplayLine.h), rounded up to whole units, so the horn is where the
// sound wants it when the sound gets there. A move is never sent before the
// part starts; one that would go out at or before the moves ahead of it
// replaces them (the tail of a closing, say, that the next opening has to
// cut short).
//
// Into the sequence: the moves become step edges inside the part
// (fromMs .. toMs, times from the sequence's start), beside the edges that
// were there; at every edge the other channels keep the positions the
// sequence gave them at that moment, and the steps outside the part stay as
// they were (a step across its start or end is cut there). A part past the
// sequence's end adds steps that carry the last step's positions on (all at
// the centre without steps). The moves fall on the board's 20-ms grid from
// the part's start, so on the board's grid when the part starts on it; the
// last step of the part ends where the part does (wholeUnitsEnd() gives an
// end that keeps it on the grid too). A part shorter than a step is one.

#include "audio/BandLoudness.h"
#include "data/Step.h"
#include "timeline/ServoMotion.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace seq {

// One byte on the board's line at 9600 baud 8N2 (11 bits).
inline constexpr qint64 kBoardLineByteNs = 11LL * 1'000'000'000LL / 9600;

struct SoundMotionShape {
    static constexpr double kDefaultAttackMs = 10;
    static constexpr double kDefaultReleaseMs = 80;
    static constexpr double kDefaultToleranceDegrees = 2;

    // The position of an angle in degrees, as the angle boxes take it.
    static int positionAt(double degrees)
    {
        return std::clamp(int(std::floor(2 * degrees + kCentre)), 0, 255);
    }

    int channel = 0;
    int closed = kCentre; // positions (units)
    int open = kCentre + 60;
    audio::SoundBand band = audio::SoundBand::voice();
    double attackMs = kDefaultAttackMs;
    double releaseMs = kDefaultReleaseMs;
    double toleranceDegrees = kDefaultToleranceDegrees;
    // Each move sent early by its travel and bytes; off, each is sent when
    // the sound wants it (for comparison).
    bool lead = true;
};

// Where the sound lies and what part of the timeline it fills.
struct SoundMotionPart {
    const audio::DecodedAudio *audio = nullptr;
    qint64 soundStartMs = 0; // where the sound's start is on the timeline
    qint64 fromMs = 0;       // the part, on the timeline
    qint64 toMs = 0;
    ServoSpeed speed;
    qint64 lineByteNs = kBoardLineByteNs;
};

// A channel's new position from startMs on (timeline ms).
struct ChannelMove {
    qint64 startMs = 0;
    int position = kCentre;
    bool operator==(const ChannelMove &) const = default;
};

inline constexpr float kQuietDb = -60.0f;
inline constexpr float kRangeDb = 30.0f;
inline constexpr float kHeadroomDb = 6.0f;

// The opening 0..1 of each millisecond for the levels (dBFS) of a part.
std::vector<float> openingOf(const std::vector<float> &levelsDb, double attackMs, double releaseMs);

// `steps` with the channel's moves inside fromMs .. toMs, as said above.
Steps withChannelMoves(const Steps &steps, int channel, qint64 fromMs, qint64 toMs,
                       const std::vector<ChannelMove> &moves);

// The steps a sequence may have when the other sequences hold
// `stepCount` (the current one's left out): 256, or what the flash leaves.
int sequenceRoom(const std::array<std::int16_t, kSequences> &stepCount, int current);

// The end of a part from `fromMs` that holds `toMs`, whole 20-ms units on.
inline qint64 wholeUnitsEnd(qint64 fromMs, qint64 toMs)
{
    const qint64 length = std::max<qint64>(toMs - fromMs, 1);
    return fromMs + (length + 19) / 20 * 20;
}

class SoundMotion {
public:
    // Measures the part of the sound (what every tolerance shares).
    SoundMotion(const SoundMotionPart &part, const SoundMotionShape &shape);

    const SoundMotionPart &part() const { return part_; }
    const SoundMotionShape &shape() const { return shape_; }
    // The opening of each millisecond of the part.
    const std::vector<float> &opening() const { return opening_; }
    // The position each 20-ms unit of the part wants.
    const std::vector<int> &wanted() const { return wanted_; }

    // The moves at `toleranceDegrees`, the horn standing on `startPosition`
    // as the part starts.
    std::vector<ChannelMove> moves(double toleranceDegrees, int startPosition) const;
    // `steps` with the moves at the shape's tolerance (or `toleranceDegrees`).
    Steps applied(const Steps &steps) const { return applied(steps, shape_.toleranceDegrees); }
    Steps applied(const Steps &steps, double toleranceDegrees) const;
    // The tightest tolerance (tenths of a degree) at or above the shape's
    // whose steps number `room` or fewer; none when none does.
    std::optional<double> tightestFitting(const Steps &steps, int room) const;

    // "The motion needs 300 steps at a tolerance of 2 °, but only 256 fit in
    // the sequence and the flash. A tolerance of 3.5 ° would fit."
    static QString refusal(int needed, double toleranceDegrees, int room,
                           std::optional<double> fitting);
    static QString stepText();

private:
    SoundMotionPart part_;
    SoundMotionShape shape_;
    std::vector<float> opening_;
    std::vector<int> wanted_;
};

} // namespace seq
