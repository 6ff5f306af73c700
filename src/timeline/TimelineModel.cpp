/*
 * Works out step start times and horn travel for a sequence and answers queries from those stored
 * results. setSequence fills everything; the other setters change one input and refresh only what
 * depends on it, shifting m_start or calling predict, which runs a ServoMotion step by step to
 * refill m_spans. Queries by time find their step with stepAt and read what is stored for it,
 * without replaying the motion. Spans count ticks of the channel's current speed, so a speed
 * change must redo them before they are read. The too-short list compares the same spans with the
 * durations and turns the misses into text.
 */
#include "timeline/TimelineModel.h"

#include <QCoreApplication>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace seq {

namespace {

constexpr int kLongestStepMs = std::numeric_limits<std::int16_t>::max();
constexpr int kDurationSnapMs = 20;
constexpr int kLowestByte = 0;
constexpr int kHighestByte = 255;

// Durations enter the model only through setSequence and setDuration, and both pass them through
// here. A negative one would make m_start fall, and the binary search in stepAt needs it in
// ascending order.
int storedDuration(int ms)
{
    return std::clamp(ms, 0, kLongestStepMs);
}

} // namespace

TimelineModel::TimelineModel(TimelineSequence sequence)
{
    setSequence(std::move(sequence));
}

// ---- Changes -----------------------------------------------------------------

void TimelineModel::setSequence(TimelineSequence sequence)
{
    m_steps = std::move(sequence.steps);
    for (TimelineStep &step : m_steps)
        step.durationMs = storedDuration(step.durationMs);
    setChannels(sequence.channels);
    for (int c = 0; c < kChannels; ++c) {
        const double own = sequence.channelSpeeds[std::size_t(c)];
        // NaN also fails the test, so such a channel takes the common speed.
        m_speeds[std::size_t(c)] = ServoSpeed(own > 0 ? own : sequence.servoSpeed);
    }
    rebuildTimes();
    // Comes last because the prediction reads the durations, positions and speeds set above.
    rebuildHorns();
}

void TimelineModel::setChannels(const TimelineChannels &channels)
{
    m_channels = channels;
    m_channels.count = std::clamp(m_channels.count, 0, kChannels);
}

void TimelineModel::setServoSpeed(double secondsPer60Degrees)
{
    const ServoSpeed speed(secondsPer60Degrees);
    // Compared after ServoSpeed has clamped and rounded: 0.01 becomes 0.05, so on channels already
    // at 0.05 it costs no new prediction.
    if (std::all_of(m_speeds.begin(), m_speeds.end(),
                    [&speed](const ServoSpeed &s) { return s == speed; }))
        return;
    m_speeds.fill(speed);
    rebuildHorns();
}

void TimelineModel::setChannelSpeed(int channel, double secondsPer60Degrees)
{
    if (channel < 0 || channel >= kChannels)
        return;
    const ServoSpeed speed(secondsPer60Degrees);
    if (speed == m_speeds[std::size_t(channel)])
        return;
    m_speeds[std::size_t(channel)] = speed;
    // The spans of other channels stay; this one's are held at its new speed.
    for (int k = 0; k < stepCount(); ++k)
        span(k, channel) = Span{};
    // With the last step as lastChanged the early stop in predict cannot trigger, so each span is
    // rewritten in ticks of the new speed.
    predict(channel, 0, stepCount() - 1);
}

void TimelineModel::setDuration(int step, int durationMs)
{
    if (step < 0 || step >= stepCount())
        return;
    const int ms = storedDuration(durationMs);
    const int change = ms - m_steps[step].durationMs;
    if (change == 0)
        return;
    m_steps[step].durationMs = ms;
    // Runs through the extra last entry, so the total shifts too: for durations 100, 50, 70 the
    // starts are 0, 100, 150, 220, and making step 1 last 80 gives 0, 100, 180, 250.
    for (std::size_t k = std::size_t(step) + 1; k < m_start.size(); ++k)
        m_start[k] += change;
    // The horn's start at this step depends on earlier steps only, so its stored value still holds
    // and the prediction can resume here.
    for (int c = 0; c < kChannels; ++c)
        predict(c, step, step);
}

void TimelineModel::setPosition(int step, int channel, int position)
{
    if (step < 0 || step >= stepCount() || channel < 0 || channel >= kChannels)
        return;
    const auto value = std::uint8_t(std::clamp(position, kLowestByte, kHighestByte));
    if (m_steps[step].position[channel] == value)
        return;
    m_steps[step].position[channel] = value;
    // The last step's position is also where the horn starts.
    if (step == stepCount() - 1)
        predict(channel, 0, step);
    else
        predict(channel, step, step);
}

// ---- Limits ------------------------------------------------------------------

int TimelineModel::lowestPosition(int channel) const
{
    return std::clamp(kCentre + m_channels.limitMin[channel], kLowestByte, kHighestByte);
}

int TimelineModel::highestPosition(int channel) const
{
    // The lower bound is the lowest position, which keeps std::clamp's bounds in order. Offsets of
    // +10 and -20 give 138 for both limits, leaving the channel a single position.
    return std::clamp(kCentre + m_channels.limitMax[channel], lowestPosition(channel),
                      kHighestByte);
}

int TimelineModel::positionWithinLimits(int channel, int position) const
{
    return std::clamp(position, lowestPosition(channel), highestPosition(channel));
}

int TimelineModel::snappedDuration(double ms)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(ms > 0))
        return 0;
    // Integer division on purpose of the bound: 32767 / 20 is 1638, so the longest result is
    // 32760, the last multiple within range.
    constexpr double kMostSnaps = kLongestStepMs / kDurationSnapMs;
    // The minimum is taken while still a double, since converting a huge value to int would be
    // undefined. 30 ms is 1.5 snaps, rounds to 2 and gives 40.
    return int(std::min(std::round(ms / kDurationSnapMs), kMostSnaps)) * kDurationSnapMs;
}

// ---- Times -------------------------------------------------------------------

void TimelineModel::rebuildTimes()
{
    m_start.assign(m_steps.size() + 1, 0);
    for (std::size_t k = 0; k < m_steps.size(); ++k)
        m_start[k + 1] = m_start[k] + m_steps[k].durationMs;
}

double TimelineModel::timeWithin(double ms) const
{
    // std::clamp would hand NaN back unchanged, hence the separate test.
    return std::isnan(ms) ? 0.0 : std::clamp(ms, 0.0, double(totalMs()));
}

int TimelineModel::stepAt(double ms) const
{
    if (m_steps.empty())
        return -1;
    // The last step starting at or before the time; steps of 0 ms before it
    // start at the same time and are passed over.
    const double t = timeWithin(ms);
    // The total is left out of the search, so a time at the very end still gives the last step.
    // With durations 100, 0, 50 the starts are 0, 100, 100: t = 100 gives step 2, and so does t =
    // 150. The first start is 0, so the result is at least 0.
    const auto after = std::upper_bound(m_start.begin(), m_start.end() - 1, t,
                                        [](double time, int start) { return time < start; });
    return int(after - m_start.begin()) - 1;
}

std::array<std::uint8_t, kChannels> TimelineModel::poseAt(double ms) const
{
    const int k = stepAt(ms);
    if (k < 0) {
        std::array<std::uint8_t, kChannels> centre;
        centre.fill(kCentre);
        return centre;
    }
    return m_steps[k].position;
}

// ---- Horns -------------------------------------------------------------------

int TimelineModel::startPosition(int channel) const
{
    return m_steps.empty() ? kCentre : m_steps.back().position[channel];
}

void TimelineModel::rebuildHorns()
{
    // span() computes its index from the step count, so the table must have its new size before
    // predict writes to it.
    m_spans.assign(m_steps.size() * kChannels, Span{});
    for (int c = 0; c < kChannels; ++c)
        predict(c, 0, stepCount() - 1);
}

// Resumes from the stored start of step `from`, which must therefore be valid when `from` is above
// 0. At the default speed a unit is 150000 ticks, so a 100 ms step moves the horn at most 12000000
// ticks, or 80 units: from 128 towards 255 it ends at 208, and the next step starts there.
void TimelineModel::predict(int channel, int from, int lastChanged)
{
    ServoMotion horn(startPosition(channel), m_speeds[std::size_t(channel)]);
    if (from > 0)
        horn.placeAt(span(from, channel).start);
    for (int k = from; k < stepCount(); ++k) {
        Span &s = span(k, channel);
        // Same start, same positions and durations from here on: the same horn.
        if (k > lastChanged && s.start == horn.ticks())
            return;
        // The target is set before the distance is measured, and both start and distance are
        // stored before advanceMs moves the horn.
        horn.setTarget(m_steps[k].position[channel]);
        s.start = horn.ticks();
        s.toTarget = horn.ticksToTarget();
        horn.advanceMs(m_steps[k].durationMs);
        s.end = horn.ticks();
    }
}

bool TimelineModel::spanArrives(const Span &span, int step) const
{
    return ServoSpeed::wholeMsFor(span.toTarget) <= m_steps[step].durationMs;
}

HornStep TimelineModel::horn(int step, int channel) const
{
    const Span &s = span(step, channel);
    const double unit = double(m_speeds[std::size_t(channel)].ticksPerUnit());
    HornStep h;
    h.commanded = m_steps[step].position[channel];
    h.startPosition = double(s.start) / unit;
    h.endPosition = double(s.end) / unit;
    h.arrives = spanArrives(s, step);
    h.arrivalMs = m_start[step] + ServoSpeed::msFor(s.toTarget);
    h.neededMs = int(ServoSpeed::wholeMsFor(s.toTarget));
    return h;
}

double TimelineModel::hornPositionAt(int channel, double ms) const
{
    const int k = stepAt(ms);
    if (k < 0)
        return kCentre;
    const Span &s = span(k, channel);
    const double elapsed =
        std::clamp(timeWithin(ms) - m_start[k], 0.0, double(m_steps[k].durationMs));
    // Capping at the distance makes the horn rest on its target for the remainder of the step. At
    // the default speed, 50 ms is 6000000 ticks, 40 units: from 128 towards 255 it stands at 168.
    const double travelled =
        std::min(elapsed * double(ServoSpeed::kTicksPerMs), double(s.toTarget));
    const double unit = double(m_speeds[std::size_t(channel)].ticksPerUnit());
    const double target = double(m_steps[k].position[channel]) * unit;
    const double ticks = double(s.start) + (target >= double(s.start) ? travelled : -travelled);
    return ticks / unit;
}

// ---- Steps too short ---------------------------------------------------------

std::vector<TooShortStep> TimelineModel::tooShortSteps() const
{
    std::vector<TooShortStep> entries;
    for (int k = 0; k < stepCount(); ++k)
        for (int c = 0; c < m_channels.count; ++c) {
            const Span &s = span(k, c);
            if (!spanArrives(s, k))
                entries.push_back(
                    {k, c, int(ServoSpeed::wholeMsFor(s.toTarget)), m_steps[k].durationMs});
        }
    return entries;
}

namespace {

// Serves as both translation key and English text. tooShortText spells out the same wording for
// its joined line, so the two must change together.
const char *const kTooShortSource = "Step %1, %2: needs %3 ms, lasts %4 ms";

} // namespace

QString TimelineModel::tooShortFormat()
{
    const QString format = QCoreApplication::translate("TimelineModel", kTooShortSource);
    // translate returns the source text itself when it finds no translation, which is how English
    // is recognised here.
    return format == QLatin1String(kTooShortSource) ? QString() : format;
}

QString TimelineModel::tooShortText(const TooShortStep &entry) const
{
    return tooShortText(entry, tooShortFormat());
}

QString TimelineModel::tooShortText(const TooShortStep &entry, const QString &format) const
{
    const QString &label = m_channels.label[entry.channel];
    // The English line is joined in one allocation, as the list may be long;
    // either way a label holding "%1" stays as it is.
    if (format.isEmpty())
        return u"Step " % QString::number(entry.step) % u", " % label % u": needs " %
               QString::number(entry.neededMs) % u" ms, lasts " %
               QString::number(entry.durationMs) % u" ms";
    // One call with all four strings replaces the markers in a single pass; chained calls would
    // fill a "%3" inside a label.
    return format.arg(QString::number(entry.step), label, QString::number(entry.neededMs),
                      QString::number(entry.durationMs));
}

QStringList TimelineModel::tooShortTexts() const
{
    const std::vector<TooShortStep> entries = tooShortSteps();
    QStringList texts;
    texts.reserve(qsizetype(entries.size()));
    const QString format = tooShortFormat();
    for (const TooShortStep &entry : entries)
        texts << tooShortText(entry, format);
    return texts;
}

QStringList TimelineModel::tooShortListing() const
{
    QStringList texts = tooShortTexts();
    if (texts.isEmpty())
        texts << allLongEnoughText();
    return texts;
}

QString TimelineModel::noStepsText()
{
    return QCoreApplication::translate("TimelineModel", "No steps");
}

QString TimelineModel::allLongEnoughText()
{
    return QCoreApplication::translate("TimelineModel", "All steps are long enough");
}

} // namespace seq
