#pragma once

// Steps on the clipboard, in two forms. The program's own form is a private
// mime type whose bytes hold the positions and durations exactly; the plain
// text has one line per step, the twelve angles as the angle boxes show them
// (without " °") and the duration in ms, separated by TABs, so that a
// spreadsheet or a text editor takes them too. Both are plain values here:
// the caller moves them to and from the clipboard.
//
// Own form, version 1, every number with its high byte first:
//   "SSQS" (4 bytes), the version (1 byte, 1), the step count n (2 bytes,
//   1..65535), then n records of 12 position bytes and the duration
//   (2 bytes, 0..32767). Nothing may follow the last record.
//
// Plain text as written: "-41.5\t0\t...\t63.5\t500\n" per step. Lines end with
// LF alone: it is the line end of the clipboard on Linux and macOS, and Qt
// turns it into CR LF for the Windows clipboard by itself.
//
// Pasted text is read as a text table (data/TableText.h): rows split at TABs,
// semicolons or commas, quoted fields, decimal points or commas, and a
// header row as export writes it, which is skipped. Then:
// - thirteen fields: twelve angles, each rounded to the nearest half degree
//   (halves to even) and then within -64 .. 63.5, and the duration, a whole
//   number of ms within 0 .. 32767 ("250.0" is whole);
// - empty lines at the end are ignored (a line of nothing but spaces and
//   separators, as a spreadsheet's empty row, is empty); any other line that
//   is not a step refuses the whole text, and so does a header alone.
// The angle is rounded rather than cut down as the step list's rows are: an
// angle computed elsewhere may arrive as 10.4999999999 or -0.0000001, which
// mean 10.5 and 0 and would otherwise become 10 and -0.5. The angles the
// program writes are halves, so its own text reads back the same either way.

#include "data/Declaration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace seq {

// One step as the clipboard carries it: no break flag, which belongs to the
// step numbers of a sequence rather than to the steps.
struct ClipboardStep {
    std::array<std::uint8_t, kChannels> positions{};
    int durationMs = 0; // 0 .. 32767
    bool operator==(const ClipboardStep &) const = default;
};

// "application/x-servo-sequencer-steps", the own form's mime type.
const QString &stepsMimeType();

// The own form of 1 .. 65535 steps; a duration outside 0 .. 32767 is
// written as the nearest of the two.
QByteArray stepsToBytes(const QList<ClipboardStep> &steps);
// The steps of an own form; nothing when the bytes are not one (truncated,
// padded, another version, no steps, a duration above 32767).
std::optional<QList<ClipboardStep>> stepsFromBytes(const QByteArray &bytes);

// The plain text of the steps, one LF-terminated line each; durations as
// stepsToBytes() writes them.
QString stepsToText(const QList<ClipboardStep> &steps);

// Steps read from pasted text, or the first line that is not a step.
struct PastedSteps {
    QList<ClipboardStep> steps; // empty when refused
    int failedLine = 0;         // 1-based; 0 when the text was read
    QString reason;             // why that line is not a step, e.g. "it is empty"
    bool ok() const { return failedLine == 0; }
};

PastedSteps stepsFromText(const QString &text);

// What a paste takes: the own form when the clipboard holds a sound one
// (`ownForm` empty when it holds none), the plain text otherwise.
PastedSteps pastedSteps(const QByteArray &ownForm, const QString &text);

// How many steps pastedSteps() would bring, counted without reading them:
// the own form's count when it is sound, else the lines of the text up to the
// last one that is not blank. Counting stops at atMost + 1, so that a paste
// that cannot fit is refused at once, before anything is converted.
qsizetype pastedStepCount(const QByteArray &ownForm, const QString &text,
                          qsizetype atMost = std::numeric_limits<qsizetype>::max() - 1);

// "Line 3 is not a step: field 5, \"abc\", is not a number." for a refusal.
QString notStepsMessage(const PastedSteps &refused);

// Everything a copy puts on the clipboard.
struct ClipboardForms {
    QString mimeType;   // stepsMimeType()
    QByteArray ownForm; // stepsToBytes()
    QString text;       // stepsToText()
};

ClipboardForms clipboardForms(const QList<ClipboardStep> &steps);

} // namespace seq
