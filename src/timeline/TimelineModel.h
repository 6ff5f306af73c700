#pragma once

// The sequence timeline without widgets: when each step of a sequence starts,
// what each channel is commanded to over time, where its horn really is as the
// servo turns (ServoMotion), and the steps that end before a horn has arrived.
// A painter draws the plot from it, a drag changes one step's duration or one
// channel's position through it, and the too-short list it gives is the one the
// timeline shows and the command line prints.
//
// The contract:
// - Times are whole ms from the sequence's start. Step k starts at the sum of
//   the durations of steps 0..k-1 and ends at its start plus its duration; the
//   total is the sum of all durations.
// - A duration is taken within 0..32767 ms, the range the store holds. A step
//   of 0 ms starts and ends at the same time: its positions are commanded and
//   replaced by the next step's at once, no horn moves during it, and it is too
//   short for every channel whose horn is not already on its position.
// - Commanded position: step k's position of a channel, from the step's start
//   to its end (a step line).
// - Horn: at time 0 every horn stands on the last step's commanded position
//   (the sequence is played again and again, so that is where the round
//   before left it). During step k it turns towards step k's position at the
//   servo speed and stops there; the next step takes it on from where it is.
// - Too short: a step is too short for a channel when its horn is not on the
//   commanded position when the step ends (arriving exactly at its end is in
//   time). The time needed is the travel from where the horn stands at the
//   step's start, rounded up to whole ms. The arithmetic is exact (the horn
//   is held in ticks, see ServoMotion.h): 127 units at the default speed take
//   158.75 ms and need 159, 120 units take exactly 150 and need 150.
// - Steps are numbered from 0, as the step list numbers them ("Step N° 0").
// - The horns of all twelve channels are predicted; the channel count only
//   limits what is listed as too short (and what a painter shows).
// - A time t in ms may lie anywhere: stepAt(t) is the step whose span
//   [start, end) holds t (a step of 0 ms holds no time); a time before 0 is
//   taken as 0, one at or after the total is the last step; -1 when there are
//   no steps. A time that is not a number is taken as 0.
//
// Changing one step's duration or one channel's position recomputes only what
// it changes: the times after the step, and the horns from that step on until
// they stand where they stood before (from step 0 when the last step's
// position changes, since that is where the horns start). The speed and a
// whole new sequence are recomputed in full; labels, limits and the channel
// count need nothing recomputed.

#include "timeline/ServoMotion.h"
#include "timeline/TimelineSequence.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace seq {

// One channel over one step, enough to draw its horn curve as at most two
// straight pieces: from (start, startPosition) to (arrivalMs, commanded) and on
// to (end, commanded) when it arrives; from (start, startPosition) to (end,
// endPosition) when it does not.
struct HornStep {
    int commanded = kCentre;
    double startPosition = kCentre; // where the horn stands at the step's start (units)
    double endPosition = kCentre;   // and at its end
    bool arrives = true;            // on the commanded position by the step's end
    double arrivalMs = 0;           // when it is (or would be) on it, from the sequence's start
    int neededMs = 0;               // travel time from startPosition, whole ms rounded up
};

// A step that ends before a channel's horn has arrived.
struct TooShortStep {
    int step = 0;
    int channel = 0;
    int neededMs = 0;
    int durationMs = 0;

    bool operator==(const TooShortStep &) const = default;
};

class TimelineModel {
public:
    TimelineModel() = default;
    explicit TimelineModel(TimelineSequence sequence);

    // ---- Changes -------------------------------------------------------------
    void setSequence(TimelineSequence sequence);
    void setChannels(const TimelineChannels &channels);
    // Seconds per 60 degrees, kept within 0.05 .. 1.00 (ServoSpeed): of all
    // channels, or of one (its horns from step 0 on are predicted again).
    void setServoSpeed(double secondsPer60Degrees);
    void setChannelSpeed(int channel, double secondsPer60Degrees);
    // One step's duration (kept within 0..32767). Nothing for a step outside.
    void setDuration(int step, int durationMs);
    // One channel's position at one step (a byte; the caller keeps it within the
    // channel's limits, see positionWithinLimits). Nothing outside the steps.
    void setPosition(int step, int channel, int position);

    // ---- The sequence --------------------------------------------------------
    int stepCount() const { return int(m_steps.size()); }
    const TimelineStep &step(int step) const { return m_steps[step]; }
    int durationMs(int step) const { return m_steps[step].durationMs; }
    int commanded(int step, int channel) const { return m_steps[step].position[channel]; }
    const TimelineChannels &channels() const { return m_channels; }
    int channelCount() const { return m_channels.count; }
    const QString &label(int channel) const { return m_channels.label[channel]; }
    // Channel 0's speed (all channels' when they turn alike), and one channel's.
    ServoSpeed servoSpeed() const { return m_speeds[0]; }
    ServoSpeed channelSpeed(int channel) const { return m_speeds[channel]; }

    // The channel's limits as positions, as its slider keeps them (the highest
    // never below the lowest, both within 0..255), and `position` kept within.
    int lowestPosition(int channel) const;
    int highestPosition(int channel) const;
    int positionWithinLimits(int channel, int position) const;
    // A duration dragged to `ms`: the nearest multiple of 20 ms within 0..32767.
    static int snappedDuration(double ms);

    // ---- Times ---------------------------------------------------------------
    int stepStartMs(int step) const { return m_start[step]; }
    int stepEndMs(int step) const { return m_start[step + 1]; }
    int totalMs() const { return m_start.back(); }
    int stepAt(double ms) const;
    // The commanded positions of the step under `ms` (what scrubbing sends);
    // all at kCentre when there are no steps.
    std::array<std::uint8_t, kChannels> poseAt(double ms) const;

    // ---- Horns ---------------------------------------------------------------
    // Where channel's horn stands at time 0: the last step's position (kCentre
    // when there are no steps).
    int startPosition(int channel) const;
    HornStep horn(int step, int channel) const;
    // The horn at any time (clamped to 0 .. total), in units.
    double hornPositionAt(int channel, double ms) const;

    // ---- Steps too short -----------------------------------------------------
    // In step order, then channel order, shown channels only.
    std::vector<TooShortStep> tooShortSteps() const;
    // "Step 4, Ch2: needs 159 ms, lasts 100 ms". The texts cost far more than
    // the entries: compare tooShortSteps() with the last to see whether they
    // changed at all.
    QString tooShortText(const TooShortStep &entry) const;
    // The same with the line's form in the user's language, fetched once for
    // a whole list by tooShortFormat() (empty while the texts are English).
    QString tooShortText(const TooShortStep &entry, const QString &format) const;
    static QString tooShortFormat();
    QStringList tooShortTexts() const;
    // The texts, or the one line "All steps are long enough" when there are none.
    QStringList tooShortListing() const;
    static QString allLongEnoughText();
    // What the timeline window says of a sequence without steps.
    static QString noStepsText();

private:
    // The horn of one channel over one step, in ticks at the current speed.
    struct Span {
        qint64 start = 0;    // at the step's start
        qint64 end = 0;      // at its end
        qint64 toTarget = 0; // distance to the commanded position at the start
    };

    Span &span(int step, int channel)
    {
        return m_spans[std::size_t(channel) * m_steps.size() + step];
    }
    const Span &span(int step, int channel) const
    {
        return m_spans[std::size_t(channel) * m_steps.size() + step];
    }
    bool spanArrives(const Span &span, int step) const;
    double timeWithin(double ms) const; // within 0 .. total
    void rebuildTimes();
    void rebuildHorns();
    // Predicts channel's horn from step `from` on; past step `lastChanged` it
    // stops as soon as a step starts where it started before.
    void predict(int channel, int from, int lastChanged);

    std::vector<TimelineStep> m_steps;
    TimelineChannels m_channels;
    std::array<ServoSpeed, kChannels> m_speeds; // each channel's
    std::vector<int> m_start{0};                // stepCount + 1 entries; the last is the total
    std::vector<Span> m_spans;                  // channel after channel, each stepCount spans
};

} // namespace seq
