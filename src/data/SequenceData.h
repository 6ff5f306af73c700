#pragma once

// Procedures on the sequence store and the edit buffer: clearing the store,
// recomputing the flash figures, the default configuration, and the copies
// between the step list, the edit buffer and the store.

#include "data/Declaration.h"

#include <QString>

namespace seq {

class StepList;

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

// Default labels, limits and names; ChannelCount is left as it is.
void DefaultConfig(Configuration &config);

// Fills EditBuffer and appends loaded rows for the current sequence. The
// caller clears the list and the breaks first and sets the labels after.
void DataToBuffer(const SequenceStore &store, EditState &edit, StepList &list);

// Parses every row of the list into EditBuffer rows 0..12.
void ListToBuffer(EditState &edit, const StepList &list);

// Stores EditBuffer into the current sequence (all 256 steps) and runs OffsetCalc.
OffsetReport BufferToData(SequenceStore &store, const EditState &edit, const StepList &list);

// "Clear All" on the data: marks the sequences changed, empties the list,
// clears the breaks and the whole store, and makes sequence 0 current. What
// the window shows of it is the caller's.
void ClearAll(SequenceStore &store, EditState &edit, StepList &list);

// Clears all break flags and removes every break marker from the list.
void ResetBreakPoints(EditState &edit, StepList &list);

// Texts of the step and offset labels.
QString stepLabelText(int selectedIndex); // "Step N° 3"
QString stepLabelCleared();               // "Step N° ..."
QString sequenceLabelText(int sequence);  // "Sequence N° 3"
QString offsetCaptionText(int sequence);  // "OffSet Seq. 3"
QString bytesText(long long bytes);       // "42 bytes"

} // namespace seq
