#pragma once

// Procedures on the sequence store and the edit buffer: clearing the store,
// recomputing the flash figures and the default configuration. The copies
// between the step list, the edit buffer and the store are the step list
// model's (StepListModel).

#include "data/Declaration.h"

#include <QString>

namespace seq {

// What OffsetCalc computed for the window to show.
struct OffsetReport {
    QString byteCaption;      // caption of LabelByte, e.g. "70 bytes"
    bool tooLarge = false;    // the image exceeds the board's flash
    long long totalBytes = 0; // 14 x all steps, computed without overflow
};

// "Program", the title of most of the program's message boxes.
const QString &programTitle();
// "Out of memory: too many steps. Max # of bytes is 24064!"
const QString &outOfMemoryMessage();
// "Impossible add other lines, max # of lines is 256!": a step list is full.
const QString &listFullMessage();

// Empties all 16 sequences and the flash figures; nothing else changes.
void DataInit(SequenceStore &store);

// Recomputes FlashBytes and SequenceOffset from StepCount. The sums are taken
// wide; the 16-bit fields saturate rather than wrap.
OffsetReport OffsetCalc(SequenceStore &store);

// "Ch0" .. "Ch11": the label a channel has until the user names it. It is
// stored in the configuration files as it is, so it stays untranslated.
QString defaultChannelLabel(int channel);

// Default labels, limits and names; ChannelCount is left as it is.
void DefaultConfig(Configuration &config);

// Texts of the step and offset labels.
QString stepLabelText(int selectedIndex); // "Step N° 3"
QString stepLabelCleared();               // "Step N° ..."
QString sequenceLabelText(int sequence);  // "Sequence N° 3"
QString offsetCaptionText(int sequence);  // "OffSet Seq. 3"
QString bytesText(long long bytes);       // "42 bytes"

} // namespace seq
