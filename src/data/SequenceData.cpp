/*
 * Clears the sequence store, lays the sequences out in the flash image, and supplies the default
 * configuration and display texts. OffsetCalc derives its results from StepCount alone, so it must
 * run again after a count changes, or the offsets and FlashBytes go stale.
 */
#include "data/SequenceData.h"

#include "data/Position.h"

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

// CurrentSequence and SequencesChanged keep their values; a caller that needs them reset does so
// itself.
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
    // Summed in 64 bits: sixteen full sequences take 57344 bytes, more than an int16 holds.
    long long running = 0;
    for (int i = 0; i < kSequences; ++i) {
        // An empty sequence gets offset 0, not the running total: counts 2, 0, 3 give offsets 0,
        // 0, 28.
        store.SequenceOffset[i] = store.StepCount[i] == 0 ? 0 : clampToInt16(running);
        running += static_cast<long long>(kBytesPerStep) * store.StepCount[i];
    }
    store.FlashBytes = clampToInt16(running);

    OffsetReport report;
    report.totalBytes = running;
    report.byteCaption = bytesText(running);
    // Tested on the unclamped sum, which the report also carries.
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
