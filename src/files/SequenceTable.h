#pragma once

// One sequence as a table, for scripts and spreadsheets: a row per step, the
// twelve angles as the angle boxes show them (without " °") and the duration
// in ms. Plain values here; the caller reads and writes the files.
//
// CSV (UTF-8, LF after every row, fields quoted where they must be: a field
// holding a comma, a double quote or a line end is written in double quotes
// with every double quote inside doubled):
//   a header row: the twelve channel labels, then "Time (ms)";
//   a row per step: "-41.5,0,...,63.5,500".
// JSON: an array of objects, one per step and one per line:
//   {"angles":[-41.5,0,...,63.5],"durationMs":500,"step":0}
//
// A CSV read back is read as a text table (data/TableText.h), as a paste
// into the step list reads it: rows split at TABs, semicolons or commas,
// quoted fields, decimal points or commas, an optional header row. It is
// held to what a buffer file holds, and refused whole at its first row that
// breaks a rule:
// - a header row (the twelve labels and "Time (ms)") may come first; its
//   texts are not used, the labels belong to the configuration. A first row
//   that is neither a header nor thirteen numbers is refused as a header;
// - every other row is a step of thirteen fields: twelve angles, each a
//   decimal number (an optional "°" after it) within -64 .. 63.5 degrees
//   (the angles of positions 0..255), turned into a position as the angle
//   boxes turn their text into one, floor(2 * angle + 128); then the
//   duration, a whole number of ms within -32768..32767, as a buffer file
//   holds it;
// - at most 256 steps; empty rows at the end are ignored, any other empty
//   row is refused. Line ends may be LF, CR LF or CR; a byte-order mark
//   before the first row is skipped.
// So export then import gives back every sequence a buffer file holds.

#include "data/Declaration.h"
#include "files/FileFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace seq::files {

// One step of a table: no break flag, which files do not hold.
struct TableStep {
    std::array<std::uint8_t, kChannels> positions{};
    int durationMs = 0;
    bool operator==(const TableStep &) const = default;
};

using TableSteps = QList<TableStep>;

// The position of an angle text ("-12.5", "63.5", "10 °"), turned into one
// as the angle boxes do (floor(2 * angle + 128)); nothing unless the text is
// a decimal number whose position is 1..255.
std::optional<std::uint8_t> positionOfAngle(const QString &text);

// "Time (ms)", the last field of the header row.
QString timeHeader();

// Steps 0 .. stepCount-1 of a sequence (stepCount kept within 0..256).
TableSteps stepsOf(const SequenceRecord &sequence, int stepCount);
// Sequence `sequence` (0..15) of `data` becomes `steps` (at most 256): its
// step count, positions and durations; the steps after them are cleared.
void replaceSequence(BufferData &data, int sequence, const TableSteps &steps);

QByteArray sequenceToCsv(const TableSteps &steps, const std::array<QString, kChannels> &labels);
QByteArray sequenceToJson(const TableSteps &steps);

// The steps of a CSV, or where and why it was refused.
struct TableRead {
    TableSteps steps; // empty when refused
    int line = 0;     // line of the file where the refused row begins (from 1); 0 when read
    QString reason;   // e.g. "field 4, \"70\", is outside -63.5 .. 63.5 degrees"
    bool ok() const { return reason.isEmpty(); }
    // "line 3: field 4, ..." for a refusal.
    QString describe() const;
};

TableRead sequenceFromCsv(QByteArrayView bytes);

} // namespace seq::files
