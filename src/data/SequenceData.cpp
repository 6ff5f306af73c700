#include "data/SequenceData.h"

#include "data/Position.h"
#include "data/RowText.h"
#include "data/StepList.h"

#include <algorithm>

namespace seq {

const QString &programTitle()
{
    static const QString text = QStringLiteral("Program");
    return text;
}

const QString &outOfMemoryMessage()
{
    static const QString text =
        QStringLiteral("Out of memory: too many steps. Max # of bytes is 24064!");
    return text;
}

const QString &listFullMessage()
{
    static const QString text =
        QStringLiteral("Impossible add other lines, max # of lines is 256!");
    return text;
}

void DataInit(SequenceStore &store)
{
    store.FlashBytes = 0;
    for (int i = 0; i < kSequences; ++i) {
        store.StepCount[i] = 0;
        store.SequenceOffset[i] = 0;
        store.Sequences[i].Position.fill(0);
        store.Sequences[i].StepTime.fill(0);
    }
}

OffsetReport OffsetCalc(SequenceStore &store)
{
    long long running = 0;
    for (int i = 0; i < kSequences; ++i) {
        store.SequenceOffset[i] = store.StepCount[i] == 0 ? 0 : clampToInt16(running);
        running += static_cast<long long>(kBytesPerStep) * store.StepCount[i];
    }
    store.FlashBytes = clampToInt16(running);

    OffsetReport report;
    report.totalBytes = running;
    report.byteCaption = bytesText(running);
    report.tooLarge = running > kFlashCapacity;
    return report;
}

void DefaultConfig(Configuration &config)
{
    for (int c = 0; c < kChannels; ++c) {
        config.ChannelLabel[c] = QStringLiteral("Ch%1").arg(c);
        config.ConstraintMax[c] = 127;
        config.ConstraintMin[c] = -127;
    }
    for (int n = 0; n < kSequences; ++n)
        config.SequenceName[n].clear();
}

void DataToBuffer(const SequenceStore &store, EditState &edit, StepList &list)
{
    const SequenceRecord &sequence = store.Sequences[store.CurrentSequence];
    const int count = std::clamp<int>(store.StepCount[store.CurrentSequence], 0, kSteps);
    for (int s = 0; s < count; ++s) {
        std::array<int, kChannels> positions{};
        for (int c = 0; c < kChannels; ++c) {
            positions[c] = sequence.position(c, s);
            edit.EditBuffer[s][c] = positions[c];
        }
        edit.EditBuffer[s][kTimeRow] = sequence.StepTime[s];
        list.appendRow(loadedRow(positions, sequence.StepTime[s]));
    }
}

void ListToBuffer(EditState &edit, const StepList &list)
{
    const int rows = std::min(list.rowCount(), kSteps);
    for (int i = 0; i < rows; ++i) {
        const ParsedRow parsed = parseRow(list.rowText(i));
        for (int c = 0; c < kChannels; ++c)
            edit.EditBuffer[i][c] = parsed.positions[c];
        edit.EditBuffer[i][kTimeRow] = parsed.durationMs;
    }
}

OffsetReport BufferToData(SequenceStore &store, const EditState &edit, const StepList &list)
{
    SequenceRecord &sequence = store.Sequences[store.CurrentSequence];
    store.StepCount[store.CurrentSequence] =
        static_cast<std::int16_t>(std::min(list.rowCount(), kSteps));
    for (int s = 0; s < kSteps; ++s) {
        for (int c = 0; c < kChannels; ++c)
            sequence.position(c, s) = clampToByte(edit.EditBuffer[s][c]);
        sequence.StepTime[s] = clampToInt16(edit.EditBuffer[s][kTimeRow]);
    }
    return OffsetCalc(store);
}

void ClearAll(SequenceStore &store, EditState &edit, StepList &list)
{
    store.SequencesChanged = true;
    list.clear();
    ResetBreakPoints(edit, list);
    DataInit(store);
    store.CurrentSequence = 0;
}

void ResetBreakPoints(EditState &edit, StepList &list)
{
    for (auto &step : edit.EditBuffer)
        step[kBreakRow] = 0;
    for (int i = 0; i < list.rowCount(); ++i) {
        const QString text = list.rowText(i);
        if (text.contains(breakMarker()))
            list.setRowText(i, withoutBreakMarker(text));
    }
}

QString stepLabelText(int selectedIndex)
{
    return QStringLiteral("Step N\u00B0 %1").arg(selectedIndex);
}

QString stepLabelCleared()
{
    return QStringLiteral("Step N\u00B0 ...");
}

QString sequenceLabelText(int sequence)
{
    return QStringLiteral("Sequence N\u00B0 %1").arg(sequence);
}

QString offsetCaptionText(int sequence)
{
    return QStringLiteral("OffSet Seq. %1").arg(sequence);
}

QString bytesText(long long bytes)
{
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace seq
