/*
 * Builds the image a faithful read-back should yield, compares it with what the board returned,
 * and words the first mismatch for the user. Both sides pass through convertReadImageUpTo, so
 * rounding done when staging cannot show up as a difference. programmedImage must get the store as
 * it was staged, because it takes step counts and negative durations from there. Its result then
 * goes to firstDifference, whose ImageDifference verifyFailedText turns into a sentence.
 */
#include "flash/ImageVerification.h"

#include "data/Position.h"
#include "flash/ReadConversion.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ImageVerification", text);
}

QString stepsText(int count)
{
    return count == 1 ? tr("1 step") : tr("%1 steps").arg(count);
}

QString angle(int position)
{
    return angleText(position) + degreeSuffix().trimmed();
}

// The first step, up to `count`, at which the two sequences differ.
std::optional<ImageDifference> firstDifferentStep(const SequenceRecord &programmed,
                                                  const SequenceRecord &held, int sequence,
                                                  int count)
{
    using What = ImageDifference::What;
    // Both records must hold `count` converted steps. Within a step, channels come before the
    // duration, so a step wrong in channel 5 and in its time is reported as Position, channel 5.
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < kChannels; ++c) {
            if (programmed.position(c, k) != held.position(c, k))
                return ImageDifference{
                    sequence, k, What::Position, c, programmed.position(c, k), held.position(c, k)};
        }
        if (programmed.StepTime[k] != held.StepTime[k])
            return ImageDifference{sequence,        k, What::Duration, 0, programmed.StepTime[k],
                                   held.StepTime[k]};
    }
    return std::nullopt;
}

} // namespace

std::vector<UnheldDuration> unheldDurations(const std::array<SequenceRecord, kSequences> &sequences,
                                            const std::array<std::int16_t, kSequences> &stepCount)
{
    std::vector<UnheldDuration> unheld;
    for (int i = 0; i < kSequences; ++i) {
        // The same clamp as in programmedImage, so the steps listed here stay within the image's
        // counts.
        const int steps = std::clamp<int>(stepCount[i], 0, kSteps);
        for (int k = 0; k < steps; ++k) {
            if (sequences[i].StepTime[k] < 0)
                unheld.push_back({i, k, sequences[i].StepTime[k]});
        }
    }
    return unheld;
}

std::unique_ptr<ProgrammedImage>
programmedImage(const SequenceStore &store, const std::array<StepRecord, kTransferRecords> &staged)
{
    auto image = std::make_unique<ProgrammedImage>();
    ReadStaging staging;
    int steps = 0;
    for (int i = 0; i < kSequences; ++i) {
        image->stepCount[i] = std::int16_t(std::clamp<int>(store.StepCount[i], 0, kSteps));
        staging.stepCount[i] = image->stepCount[i];
        steps += image->stepCount[i];
    }
    // Capped at the records `staged` has, so the conversion does not take steps beyond the array
    // as arrived.
    staging.receivedBytes = std::min(steps, kTransferRecords) * kBytesPerStep;
    // No header was received here; the counts filled in above serve as one, and the conversion
    // expects it to be taken.
    staging.headerValid = true;
    // Every staged duration fits: it was a 16-bit duration rounded to 20 ms.
    convertReadImageUpTo(staging, staged, image->sequences);
    // A duration below 0 ms went as 0 ms; the board holds what the work
    // says only where it holds that duration.
    for (const UnheldDuration &step : unheldDurations(store.Sequences, store.StepCount))
        image->sequences[step.sequence].StepTime[step.step] = std::int16_t(step.durationMs);
    return image;
}

std::optional<ImageDifference>
firstDifference(const ProgrammedImage &image, const ReadStaging &staging,
                const std::array<StepRecord, kTransferRecords> &records)
{
    using What = ImageDifference::What;
    const auto held = std::make_unique<std::array<SequenceRecord, kSequences>>();
    const std::optional<ReadConversionStop> stop = convertReadImageUpTo(staging, records, *held);
    for (int i = 0; i < kSequences; ++i) {
        const int programmed = image.stepCount[i];
        const bool stopsHere = stop && stop->sequence == i;
        // Tested before the steps: with 10 programmed and 300 announced, the stop at step 0 would
        // otherwise come out as an unreadable step 0.
        if (stopsHere && stop->why == ReadConversionStop::Why::StepCount)
            return ImageDifference{i, 0, What::StepCount, 0, programmed, staging.stepCount[i]};
        const int common = std::min(programmed, int(staging.stepCount[i]));
        // Steps from the stop onwards were not converted and must not be compared. With 10 steps
        // on both sides and a stop at step 4, steps 0 to 3 are compared and step 4 is reported as
        // Unreadable.
        const int comparable = stopsHere ? std::min(common, stop->step) : common;
        if (auto difference = firstDifferentStep(image.sequences[i], (*held)[i], i, comparable))
            return difference;
        if (comparable < common)
            return ImageDifference{i, comparable, What::Unreadable};
        // The shared steps agree, so the first surplus or absent step is named: 10 programmed
        // against 12 held gives step 10.
        if (programmed != staging.stepCount[i])
            return ImageDifference{i, common, What::StepCount, 0, programmed, staging.stepCount[i]};
    }
    // Reached only if the conversion did not stop, since a stop makes its own sequence return
    // above.
    return std::nullopt;
}

QString verifyFailedText(const ImageDifference &difference)
{
    using What = ImageDifference::What;
    QString what;
    switch (difference.what) {
    case What::Position:
        what = tr("channel %1 holds %2 instead of %3")
                   .arg(difference.channel)
                   .arg(angle(difference.held), angle(difference.programmed));
        break;
    case What::Duration:
        what = tr("the step lasts %1 ms instead of %2 ms")
                   .arg(difference.held)
                   .arg(difference.programmed);
        break;
    case What::StepCount:
        what = tr("the sequence has %1 instead of %2")
                   .arg(stepsText(difference.held), stepsText(difference.programmed));
        break;
    case What::Unreadable:
        what = tr("the step cannot be read");
        break;
    }
    // Sequence and step appear as the 0-based indices they are stored as. `what` goes in last, so
    // its text is not searched for place markers.
    return tr("Verify Failed! The board's flash differs from what was programmed at sequence "
              "%1, step %2: %3.")
        .arg(difference.sequence)
        .arg(difference.step)
        .arg(what);
}

} // namespace seq
