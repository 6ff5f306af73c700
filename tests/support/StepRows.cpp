/*
 * Builds step data for tests and turns step-list rows into short ids that can be compared with a
 * compact expected order. fillSequence encodes each step's number in its duration, and rowIds
 * recovers it by subtracting the same firstMs, so both must be given the same value.
 */
#include "support/StepRows.h"

#include "data/RowText.h"
#include "data/StepListModel.h"
#include "support/RowParse.h"

#include <array>

namespace seq::test {

void fillSequence(Declaration &d, int sequence, int rows, int firstMs)
{
    SequenceRecord &record = d.store.Sequences[sequence];
    for (int s = 0; s < rows; ++s) {
        // Positions stay within 20 to 219; sequence 3, step 1, channel 2 gets 26.
        for (int c = 0; c < kChannels; ++c)
            record.position(c, s) = std::uint8_t(20 + (s + c + sequence) % 200);
        record.StepTime[s] = std::int16_t(firstMs + s);
    }
    d.store.StepCount[sequence] = std::int16_t(rows);
}

QStringList rowIds(const StepListModel &list, int firstMs)
{
    QStringList ids;
    for (int i = 0; i < list.rowCount(); ++i) {
        const int ms = parseRow(list.rowText(i)).durationMs;
        // A prepared step must not last kNewStepMs, or it would read as "N".
        ids << (ms == kNewStepMs ? QStringLiteral("N") : QString::number(ms - firstMs));
    }
    return ids;
}

QStringList expandIds(const QString &compact)
{
    QStringList ids;
    for (const QString &part : compact.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        // Only a dash with text before it makes a range: "0-2" gives three ids, while "N" and "-1"
        // stay as they are.
        if (range.size() == 2 && !range[0].isEmpty()) {
            for (int i = range[0].toInt(); i <= range[1].toInt(); ++i)
                ids << QString::number(i);
        } else {
            ids << part;
        }
    }
    return ids;
}

void loadSteps(StepListModel &list, const LoadedSteps &steps)
{
    Steps loaded;
    for (const auto &[positions, durationMs] : steps) {
        Step step;
        step.positions.fill(kCentre);
        for (int c = 0; c < int(positions.size()); ++c)
            step.positions[c] = std::uint8_t(positions[c]);
        step.durationMs = durationMs;
        loaded << step;
    }
    list.clearBreakPoints();
    list.setSteps(loaded);
}

} // namespace seq::test
