#pragma once

// Steps as a text table: what a pasted text and an imported CSV file are
// both made of, read the same way by both.
//
// - Rows end at a line end (CR LF, LF or CR) outside quotes; a row's line is
//   the line of the text where it begins (from 1).
// - A row's fields are split at TABs, semicolons or commas: of those the row
//   holds, the first (in that order) that splits it into the thirteen fields
//   of a step; when none does, the first it holds. A field may be quoted in
//   double quotes, with every double quote inside doubled; it may then hold
//   the separator and line ends.
// - A number is decimal, with an optional sign; its decimal mark is a point,
//   or a comma where the row is not split at commas. Spaces around it are
//   allowed. One too large for a double reads as infinite, which every range
//   refuses.
// - The first row may be a header, as export writes it (the twelve channel
//   labels and "Time (ms)"): thirteen fields, the last "Time (ms)", or none
//   a number and the last holding a letter ("Duration"). A reader skips it.
//
// What a step's fields must hold (their ranges, how an angle becomes a
// position) belongs to the reader that takes the steps.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace seq::tabletext {

// The fields of a step: twelve angles and a duration.
inline constexpr int kStepFields = 13;

// "Time (ms)", the last field of a header row.
QString timeHeader();

struct Row {
    QStringList fields;
    int line = 0;
    QChar separator = QLatin1Char(',');
    // Nothing but spaces and separators, as a spreadsheet's empty row.
    bool blank() const;
};

// The rows of a text, or the line where it cannot be split and why.
struct Rows {
    QList<Row> rows;
    int failedLine = 0; // 0 when split
    QString reason;     // e.g. "a quoted field is never closed"
    bool ok() const { return failedLine == 0; }
};

Rows splitRows(QStringView text);

// The rows of a text one at a time, in order: each is handed to `take` as
// soon as it is split, and nothing is kept of it here, so that a reader that
// needs a few rows of a large text holds no more. Stops when `take` returns
// false. False, with the line and the reason in `failure` (whose rows stay
// empty), when a row cannot be split; the rows before it have been taken.
bool forEachRow(QStringView text, const std::function<bool(Row &&)> &take, Rows &failure);

// The value of a number field of `row`'s fields; nothing when it is not a
// number.
std::optional<double> numberOf(const QString &field, QChar separator);

// Whether `row` is a header row.
bool isHeader(const Row &row);

// A field as a message quotes it, cut short when long: "\"abc\"".
QString quoted(const QString &field);

} // namespace seq::tabletext
