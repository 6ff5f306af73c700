/*
 * Resets the store, works out where each sequence lies in the flash image, and supplies default
 * settings and texts. OffsetCalc reads only the step counts, so it has to run again after they
 * change; DataInit zeroes counts and offsets together. The message texts are translated at their
 * first use and kept from then on, while the step, sequence and byte labels are translated at each
 * call.
 */
#include "data/SequenceData.h"

#include "data/Position.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq {

const QString &programTitle()
{
    static const QString text = QCoreApplication::translate("SequenceData", "Program");
    return text;
}

const QString &outOfMemoryMessage()
{
    static const QString text = QCoreApplication::translate(
        "SequenceData", "Out of memory: too many steps. Max # of bytes is 24064!");
    return text;
}

const QString &listFullMessage()
{
    static const QString text = QCoreApplication::translate(
        "SequenceData", "Impossible add other lines, max # of lines is 256!");
    return text;
}

QString defaultChannelLabel(int channel)
{
    return QStringLiteral("Ch%1").arg(channel);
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
        // An empty sequence takes offset 0 and no room: counts of 3, 0 and 2 at 14 bytes a step
        // give offsets 0, 0 and 42, and 70 bytes in all.
        store.SequenceOffset[i] = store.StepCount[i] == 0 ? 0 : clampToInt16(running);
        running += static_cast<long long>(kBytesPerStep) * store.StepCount[i];
    }
    store.FlashBytes = clampToInt16(running);

    OffsetReport report;
    report.totalBytes = running;
    report.byteCaption = bytesText(running);
    // Tested on the wide sum, since FlashBytes stops at the 16-bit limit. An image of exactly
    // kFlashCapacity bytes still fits.
    report.tooLarge = running > kFlashCapacity;
    return report;
}

void DefaultConfig(Configuration &config)
{
    for (int c = 0; c < kChannels; ++c) {
        config.ChannelLabel[c] = defaultChannelLabel(c);
        config.ConstraintMax[c] = 127;
        config.ConstraintMin[c] = -127;
    }
    for (int n = 0; n < kSequences; ++n)
        config.SequenceName[n].clear();
}

QString stepLabelText(int selectedIndex)
{
    return QCoreApplication::translate("SequenceData", "Step N\u00B0 %1").arg(selectedIndex);
}

QString stepLabelCleared()
{
    return QCoreApplication::translate("SequenceData", "Step N\u00B0 ...");
}

QString sequenceLabelText(int sequence)
{
    return QCoreApplication::translate("SequenceData", "Sequence N\u00B0 %1").arg(sequence);
}

QString offsetCaptionText(int sequence)
{
    return QCoreApplication::translate("SequenceData", "OffSet Seq. %1").arg(sequence);
}

QString bytesText(long long bytes)
{
    return QCoreApplication::translate("SequenceData", "%1 bytes").arg(bytes);
}

} // namespace seq
