#include "support/StepRows.h"

#include "data/RowText.h"
#include "data/StepList.h"

#include <array>

namespace seq::test {

void fillSequence(Declaration &d, int sequence, int rows, int firstMs)
{
    SequenceRecord &record = d.store.Sequences[sequence];
    for (int s = 0; s < rows; ++s) {
        for (int c = 0; c < kChannels; ++c)
            record.position(c, s) = std::uint8_t(20 + (s + c + sequence) % 200);
        record.StepTime[s] = std::int16_t(firstMs + s);
    }
    d.store.StepCount[sequence] = std::int16_t(rows);
}

QStringList rowIds(const StepList &list, int firstMs)
{
    QStringList ids;
    for (int i = 0; i < list.rowCount(); ++i) {
        const int ms = parseRow(list.rowText(i)).durationMs;
        ids << (ms == kNewStepMs ? QStringLiteral("N") : QString::number(ms - firstMs));
    }
    return ids;
}

QStringList expandIds(const QString &compact)
{
    QStringList ids;
    for (const QString &part : compact.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        if (range.size() == 2 && !range[0].isEmpty()) {
            for (int i = range[0].toInt(); i <= range[1].toInt(); ++i)
                ids << QString::number(i);
        } else {
            ids << part;
        }
    }
    return ids;
}

void loadSteps(EditState &edit, StepList &list, const LoadedSteps &steps)
{
    list.clear();
    for (int k = 0; k < int(steps.size()); ++k) {
        std::array<int, kChannels> positions;
        positions.fill(kCentre);
        for (int c = 0; c < int(steps[k].first.size()); ++c)
            positions[c] = steps[k].first[c];
        for (int c = 0; c < kChannels; ++c)
            edit.EditBuffer[k][c] = positions[c];
        edit.EditBuffer[k][kTimeRow] = steps[k].second;
        edit.EditBuffer[k][kBreakRow] = 0;
        list.appendRow(loadedRow(positions, steps[k].second));
    }
}

} // namespace seq::test
