/*
 * Turns the loudness of a sound into moves of one servo channel and splices them into a step list.
 * The constructor does the measuring once: an opening for each millisecond, then a wanted position
 * for each 20-ms unit. From these, moves() has PathReduction thin the positions out and shifts
 * what is left earlier, and applied() finds where the horn stands as the part begins and has
 * withChannelMoves() cut the result in. The methods after construction leave the object unchanged,
 * so tightestFitting() can try one tolerance after another on the same measurement.
 */
#include "recording/SoundMotion.h"

#include "link/BoardGrid.h"
#include "recording/PathReduction.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace seq {

namespace {

constexpr qint64 kMsNs = 1'000'000;
// In tenths of a degree: two positions differ by 255 units at most, which at two units a degree is
// 127.5 degrees, just under 128.0.
constexpr int kLoosestTenths = 1280; // wider than any two positions

// Each step's start, and the total after the last.
std::vector<qint64> startsOf(const Steps &steps)
{
    // One entry more than there are steps, so that starts[k + 1] is also the end of step k:
    // durations of 40 and 60 give 0, 40, 100. A negative duration counts as 0, which keeps the
    // list ascending for the binary search in stepAt().
    std::vector<qint64> starts(std::size_t(steps.size()) + 1, 0);
    for (qsizetype k = 0; k < steps.size(); ++k)
        starts[std::size_t(k) + 1] = starts[std::size_t(k)] + std::max(steps[k].durationMs, 0);
    return starts;
}

// The step whose time holds `ms`; past the end the last; -1 without steps.
qsizetype stepAt(const std::vector<qint64> &starts, qsizetype count, qint64 ms)
{
    if (count == 0)
        return -1;
    // The closing total is left out of the search, so a time past the end finds the last step.
    // With starts 0 and 40, ms 39 gives step 0, and 40 or 500 gives step 1.
    const auto after = std::upper_bound(starts.begin(), starts.begin() + count, ms);
    return std::max<qsizetype>(qsizetype(after - starts.begin()) - 1, 0);
}

} // namespace

std::vector<float> openingOf(const std::vector<float> &levelsDb, double attackMs, double releaseMs)
{
    std::vector<float> opening(levelsDb.size(), 0.0f);
    if (levelsDb.empty())
        return opening;
    const float loudest = *std::max_element(levelsDb.begin(), levelsDb.end());
    // Without this a part of mere background noise would be scaled to its own loudest and open the
    // channel fully.
    if (loudest < kQuietDb)
        return opening;
    const float closedDb = loudest - kRangeDb;
    for (std::size_t i = 0; i < levelsDb.size(); ++i) {
        const float level = levelsDb[i];
        if (level < kQuietDb)
            continue;
        // With the loudest at -10 dB, closedDb is -40: a level of -25 gives 15 / 24 = 0.625, and
        // -16 or louder gives 1.
        opening[i] = std::clamp((level - closedDb) / (kRangeDb - kHeadroomDb), 0.0f, 1.0f);
    }
    // The release after the sound, then the attack before it.
    if (releaseMs > 0) {
        const float fall = float(1.0 / releaseMs);
        // Runs forwards over values it has already raised, so one peak carries on falling over
        // many milliseconds; at a release of 80 ms each loses 0.0125.
        for (std::size_t i = 1; i < opening.size(); ++i)
            opening[i] = std::max(opening[i], opening[i - 1] - fall);
    }
    if (attackMs > 0) {
        const float rise = float(1.0 / attackMs);
        // Runs backwards from the last but one. The test decrements i before the body uses it, so
        // index 0 is handled and the unsigned counter does not wrap inside the loop.
        for (std::size_t i = opening.size() - 1; i-- > 0;)
            opening[i] = std::max(opening[i], opening[i + 1] - rise);
    }
    return opening;
}

// Sorts the steps into those before the part, those after it and those inside, which are rebuilt
// from edges. `moves` must ascend by startMs, and `channel` must be a valid index, as it is not
// checked here.
Steps withChannelMoves(const Steps &steps, int channel, qint64 fromMs, qint64 toMs,
                       const std::vector<ChannelMove> &moves)
{
    const std::vector<qint64> starts = startsOf(steps);
    const qsizetype count = steps.size();
    Steps before;
    Steps after;
    for (qsizetype k = 0; k < count; ++k) {
        const qint64 start = starts[std::size_t(k)];
        const qint64 end = starts[std::size_t(k) + 1];
        if (end <= fromMs) {
            before << steps[k];
            continue;
        }
        if (start >= toMs) {
            after << steps[k];
            continue;
        }
        // Not exclusive with the cut below: a step of 0..100 around a part of 40..60 leaves a head
        // of 40 ms and a tail of 40 ms.
        if (start < fromMs) {
            Step head = steps[k];
            head.durationMs = std::int32_t(fromMs - start);
            before << head;
        }
        if (end > toMs) {
            Step tail = steps[k];
            tail.durationMs = std::int32_t(end - toMs);
            tail.breakMark = false;
            after.prepend(tail);
        }
    }

    // The part's edges: its start, each move and each step that starts in it.
    std::vector<qint64> edges{fromMs};
    for (const ChannelMove &move : moves) {
        if (move.startMs > fromMs && move.startMs < toMs)
            edges.push_back(move.startMs);
    }
    for (qsizetype k = 0; k < count; ++k) {
        if (starts[std::size_t(k)] > fromMs && starts[std::size_t(k)] < toMs)
            edges.push_back(starts[std::size_t(k)]);
    }
    std::sort(edges.begin(), edges.end());
    // A move and a step starting at the same moment must share one edge, or a step of 0 ms would
    // come between them.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    Steps part;
    part.reserve(qsizetype(edges.size()));
    std::size_t move = 0;
    for (std::size_t e = 0; e < edges.size() && fromMs < toMs; ++e) {
        const qint64 at = edges[e];
        const qint64 end = e + 1 < edges.size() ? edges[e + 1] : toMs;
        Step step;
        step.origin = StepOrigin::Entered;
        step.positions.fill(kCentre);
        const qsizetype holder = stepAt(starts, count, at);
        if (holder >= 0) {
            step.positions = steps[holder].positions;
            step.origin = steps[holder].origin;
        }
        // The cursor only goes forward, which relies on edges and moves both ascending. Of several
        // moves at one time the last wins.
        while (move + 1 < moves.size() && moves[move + 1].startMs <= at)
            ++move;
        // Until the first move is due, the channel keeps the position the sequence gave it.
        if (!moves.empty() && moves[move].startMs <= at)
            step.positions[std::size_t(channel)] = std::uint8_t(moves[move].position);
        step.durationMs = std::int32_t(end - at);
        part << step;
    }
    return before + part + after;
}

int sequenceRoom(const std::array<std::int16_t, kSequences> &stepCount, int current)
{
    int elsewhere = 0;
    for (int s = 0; s < kSequences; ++s) {
        if (s != current)
            elsewhere += std::max<int>(stepCount[std::size_t(s)], 0);
    }
    // The outer max covers other sequences that already fill the flash, where the difference would
    // be negative.
    return std::max(0, std::min(kSteps, kFlashCapacity / kBytesPerStep - elsewhere));
}

SoundMotion::SoundMotion(const SoundMotionPart &part, const SoundMotionShape &shape)
    : part_(part)
    , shape_(shape)
{
    // A part shorter than a step is one.
    part_.toMs = std::max(part_.toMs, part_.fromMs + kBoardGridMs);
    // The channel later serves as an array index and the positions are narrowed to bytes, so both
    // are held in range here.
    shape_.channel = std::clamp(shape_.channel, 0, kChannels - 1);
    shape_.closed = std::clamp(shape_.closed, 0, 255);
    shape_.open = std::clamp(shape_.open, 0, 255);
    const qint64 from = part_.fromMs - part_.soundStartMs;
    const qint64 to = part_.toMs - part_.soundStartMs;
    if (part_.audio)
        opening_ = openingOf(audio::bandLevelsDb(*part_.audio, shape_.band, from, to),
                             shape_.attackMs, shape_.releaseMs);
    else
        opening_.assign(std::size_t(to - from), 0.0f);

    // Rounded up, so a part of 50 ms has 3 units, the last one covering only 10 ms of sound.
    const qint64 units = std::max<qint64>((to - from + kBoardGridMs - 1) / kBoardGridMs, 1);
    wanted_.assign(std::size_t(units), shape_.closed);
    for (qint64 u = 0; u < units; ++u) {
        float widest = 0;
        const std::size_t first = std::size_t(u * kBoardGridMs);
        const std::size_t last = std::min(first + kBoardGridMs, opening_.size());
        for (std::size_t i = first; i < last; ++i)
            widest = std::max(widest, opening_[i]);
        // Works in either direction: at an opening of 0.625, closed 100 and open 160 give 138,
        // while closed 160 and open 100 give 123.
        wanted_[std::size_t(u)] =
            int(std::lround(shape_.closed + double(widest) * (shape_.open - shape_.closed)));
    }
}

std::vector<ChannelMove> SoundMotion::moves(double toleranceDegrees, int startPosition) const
{
    const int channel = shape_.channel;
    RecordedPath path;
    path.start.fill(std::uint8_t(std::clamp(startPosition, 0, 255)));
    // No position equals -1, so unit 0 is always written, even when it wants what the horn already
    // has.
    int last = -1;
    for (std::size_t u = 0; u < wanted_.size(); ++u) {
        if (wanted_[u] == last)
            continue;
        last = wanted_[u];
        path.writes.push_back({qint64(u) * kBoardGridMs * kMsNs, channel, std::uint8_t(last)});
    }
    path.endNs = qint64(wanted_.size()) * kBoardGridMs * kMsNs;
    // path.line stays at its default, so the reduction takes steps as arriving on time; the delay
    // of the bytes is made up for by the lead below.
    const Reduction reduction = PathReduction::reduce(path, toleranceDegrees, part_.speed);

    // Each move with the unit it is sent in.
    struct Sent {
        qint64 unit;
        int position;
    };
    std::vector<Sent> sent;
    qint64 unit = 0;
    const double bytesMs = double((2 * channel + 2) * part_.lineByteNs) / 1e6;
    for (const ReducedStep &step : reduction.steps) {
        const int position = step.positions[std::size_t(channel)];
        const qint64 at = unit;
        // Must be counted before the skip below, since a step that repeats the position still
        // takes its time.
        unit += step.units;
        const int previous = sent.empty() ? startPosition : sent.back().position;
        if (!sent.empty() && previous == position)
            continue;
        qint64 early = at;
        if (shape_.lead) {
            const qint64 travelTicks =
                qint64(std::abs(position - previous)) * part_.speed.ticksPerUnit();
            const double leadMs = ServoSpeed::msFor(travelTicks) + bytesMs;
            // A lead of 41 ms is 3 units, so a move due in unit 10 goes out in unit 7. The 1e-9
            // keeps a lead of exactly 40 ms at 2 units despite rounding errors.
            early = std::max<qint64>(at - qint64(std::ceil(leadMs / kBoardGridMs - 1e-9)), 0);
        }
        // A move that must go out before the ones ahead of it takes their
        // place: the horn is to be where this one wants it in time, and they
        // would hold it back.
        while (!sent.empty() && sent.back().unit >= early)
            sent.pop_back();
        // Dropping moves can bring back the wanted position: with 100 at unit 0 and 160 at unit 5,
        // a return to 100 due out at unit 4 removes the 160 and needs no move itself.
        if (!sent.empty() && sent.back().position == position)
            continue;
        sent.push_back({early, position});
    }
    std::vector<ChannelMove> moves;
    moves.reserve(sent.size());
    for (const Sent &move : sent)
        moves.push_back({part_.fromMs + move.unit * kBoardGridMs, move.position});
    return moves;
}

Steps SoundMotion::applied(const Steps &steps, double toleranceDegrees) const
{
    // The horn as the part starts: the step before it commanded it there
    // (the last step's position when the part starts the sequence).
    int start = shape_.closed;
    if (!steps.isEmpty()) {
        const std::vector<qint64> starts = startsOf(steps);
        // Asks for the millisecond before the part, because a step that starts exactly at fromMs
        // has not moved the horn yet.
        const qsizetype holder =
            part_.fromMs > 0 ? stepAt(starts, steps.size(), part_.fromMs - 1) : steps.size() - 1;
        start = steps[holder].positions[std::size_t(shape_.channel)];
    }
    return withChannelMoves(steps, shape_.channel, part_.fromMs, part_.toMs,
                            moves(toleranceDegrees, start));
}

std::optional<double> SoundMotion::tightestFitting(const Steps &steps, int room) const
{
    // Each trial repeats the reduction and the splice, and counts the whole sequence, not just the
    // steps of the part.
    const auto fits = [&](int tenths) { return applied(steps, tenths / 10.0).size() <= room; };
    int bad = int(std::floor(shape_.toleranceDegrees * 10 + 1e-9)) - 1;
    // The search for a looser tolerance starts only once the shape's own, in tenths, has failed.
    if (fits(bad + 1))
        return (bad + 1) / 10.0;
    return PathReduction::tightestTolerance(bad, kLoosestTenths, fits);
}

QString SoundMotion::refusal(int needed, double toleranceDegrees, int room,
                             std::optional<double> fitting)
{
    // Qt looks translations up by context and source text, so changing either loses the existing
    // ones.
    const QString needs =
        QCoreApplication::translate("SoundMotion",
                                    "The motion needs %1 steps at a tolerance of %2 °, but only "
                                    "%3 fit in the sequence and the flash.")
            .arg(needed)
            .arg(toleranceDegrees)
            .arg(room);
    if (!fitting)
        return needs + QLatin1Char(' ') +
               QCoreApplication::translate("SoundMotion",
                                           "Choose a shorter part of the sound: no tolerance "
                                           "makes it fit.");
    return needs + QLatin1Char(' ') +
           QCoreApplication::translate("SoundMotion", "A tolerance of %1 ° would fit.")
               .arg(*fitting);
}

QString SoundMotion::stepText()
{
    return QCoreApplication::translate("SoundMotion", "Motion from Sound");
}

} // namespace seq
