/*
 * Turns steps into the two clipboard forms and back. clipboardForms() writes both; pastedSteps()
 * tries the bytes first and falls back to the text when they are empty or refused, so damaged
 * bytes do not end a paste by themselves. pastedStepCount() follows the same order but only
 * counts, leaving it to the conversion to say which line is wrong. No state is kept between calls,
 * and a refusal carries a line number and a reason instead of steps.
 */
#include "edits/StepClipboard.h"

#include "data/Position.h"
#include "data/TableText.h"
#include "link/Commands.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace seq {

namespace {

constexpr quint32 kMagic = 0x53535153; // "SSQS"
constexpr quint8 kFormatVersion = 1;
constexpr qsizetype kOwnHeaderBytes = 4 + 1 + 2;
// Twelve position bytes and a two-byte duration make 14, so three steps take 7 + 3 * 14 = 49
// bytes.
constexpr qsizetype kRecordBytes = kChannels + 2;
constexpr int kFields = kChannels + 1;
// Adding kCentre to a value in this range gives the stored byte: -128 becomes 0 and 127 becomes
// 255.
constexpr int kMinUnits = -kCentre;      // -64 degrees in half degrees
constexpr int kMaxUnits = 255 - kCentre; // 63.5 degrees

QDataStream::Version streamVersion()
{
    // Only fixed-width integers are written; the version is pinned all the same.
    return QDataStream::Qt_6_0;
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isBlankCharacter(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';');
}

QString fieldReason(int index, const QString &field, const QString &what)
{
    // The text pasted by the user goes in last, together with `what` in one arg() call, so a "%3"
    // inside the field is shown as it is and not taken for a placeholder.
    return QCoreApplication::translate("StepClipboard", "field %1, %2, %3")
        .arg(index + 1)
        .arg(tabletext::quoted(field), what);
}

// Reads one row that is not blank into `step`; the reason it is not a step
// otherwise.
std::optional<QString> readRow(const tabletext::Row &row, ClipboardStep &step)
{
    const QStringList &fields = row.fields;
    if (fields.size() != kFields) {
        QString reason =
            QCoreApplication::translate(
                "StepClipboard", "it has %1 %2, a step has 13 (twelve angles and a duration)")
                .arg(fields.size())
                .arg(fields.size() == 1 ? QCoreApplication::translate("StepClipboard", "field")
                                        : QCoreApplication::translate("StepClipboard", "fields"));
        // With commas as separators an angle such as "10,5" falls apart into two fields, which
        // shows up here as too many.
        if (row.separator == QLatin1Char(',') && fields.size() > kFields)
            reason += QCoreApplication::translate(
                "StepClipboard", "; between commas a decimal mark must be a point");
        return reason;
    }
    for (int f = 0; f < kFields; ++f) {
        const QString field = fields.at(f).trimmed();
        if (field.isEmpty())
            return QCoreApplication::translate("StepClipboard", "field %1 is empty").arg(f + 1);
        const std::optional<double> value = tabletext::numberOf(field, row.separator);
        if (!value)
            return fieldReason(f, field,
                               QCoreApplication::translate("StepClipboard", "is not a number"));
        if (f < kChannels) {
            // Rounding comes before the range test: 10.4999999999 doubles to 20.9999999998, rounds
            // to 21 and is stored as 21 + 128 = 149, while 63.7 rounds to 127 units and still
            // fits.
            const double units = roundHalfEven(2.0 * *value);
            // Written as a negated "inside" test so that a value that is not a number, for which
            // every comparison is false, is refused before the cast to int.
            if (!(units >= kMinUnits && units <= kMaxUnits))
                return fieldReason(
                    f, field,
                    QCoreApplication::translate("StepClipboard", "is outside -64 .. 63.5 degrees"));
            step.positions[f] = std::uint8_t(int(units) + kCentre);
        } else {
            // Values that are not finite skip this test, so that they are refused by the range
            // test below with its message.
            if (std::isfinite(*value) && *value != std::floor(*value))
                return fieldReason(
                    f, field,
                    QCoreApplication::translate("StepClipboard", "is not a whole number of ms"));
            if (!(*value >= 0 && *value <= kMaxStepMs))
                return fieldReason(
                    f, field,
                    QCoreApplication::translate("StepClipboard", "is outside 0 .. 32767 ms"));
            step.durationMs = int(*value);
        }
    }
    return std::nullopt;
}

PastedSteps refusal(int line, const QString &reason)
{
    // `line` must not be 0, because PastedSteps::ok() takes 0 for success.
    return PastedSteps{{}, line, reason};
}

// Where the last line that is not blank ends (the end of the first line
// when all are blank): the blank lines after it are no steps.
qsizetype endOfLastLine(QStringView text)
{
    // Walks back over blanks and line ends, then forward again to the end of the line it stopped
    // in, so that trailing separators of that line stay. For "a\t\n\n" it goes back to 1 and
    // forward to 2.
    qsizetype end = text.size();
    while (end > 0 && isBlankCharacter(text[end - 1]))
        --end;
    while (end < text.size() && !isLineEnd(text[end]))
        ++end;
    return end;
}

// Whether the first line of `lines` is a header row.
bool startsWithHeader(QStringView lines)
{
    qsizetype end = 0;
    while (end < lines.size() && !isLineEnd(lines[end]))
        ++end;
    // Only the first line is split, which keeps the count cheap however long the text is.
    const tabletext::Rows first = tabletext::splitRows(lines.left(end));
    return first.ok() && first.rows.size() == 1 && tabletext::isHeader(first.rows.front());
}

// The step count of a sound own form, without making the steps; 0 when the
// bytes are not one (stepsFromBytes() would refuse them).
qsizetype ownFormStepCount(const QByteArray &bytes)
{
    if (bytes.size() < kOwnHeaderBytes)
        return 0;
    // The cast keeps bytes above 127 positive where char is signed; otherwise their sign bits
    // would spoil the numbers put together below.
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes[at]); };
    const quint32 magic =
        quint32(byte(0)) << 24 | quint32(byte(1)) << 16 | quint32(byte(2)) << 8 | quint32(byte(3));
    const qsizetype count = qsizetype(byte(5)) << 8 | byte(6);
    // These tests must stay in step with those of stepsFromBytes(), or the count would differ from
    // what a paste brings.
    if (magic != kMagic || byte(4) != kFormatVersion || count == 0 ||
        bytes.size() != kOwnHeaderBytes + count * kRecordBytes)
        return 0;
    // Visits the durations alone, the first at 7 + 12 = 19 and then one every 14 bytes; the bytes
    // 1 and 244 give 256 + 244 = 500 ms.
    for (qsizetype at = kOwnHeaderBytes + kChannels; at < bytes.size(); at += kRecordBytes)
        if ((int(byte(at)) << 8 | byte(at + 1)) > kMaxStepMs)
            return 0;
    return count;
}

} // namespace

qsizetype pastedStepCount(const QByteArray &ownForm, const QString &text, qsizetype atMost)
{
    // A sound own form has at least one step, so 0 can only mean that the text decides.
    if (const qsizetype own = ownFormStepCount(ownForm))
        return std::min(own, atMost + 1);
    // CR LF, LF and CR each end a line; the count stops past `atMost`. A
    // header row, as export writes it, is no step.
    const QStringView lines = QStringView(text).left(endOfLastLine(text));
    const qsizetype headerRows = startsWithHeader(lines) ? 1 : 0;
    // `lines` stops before the line end of its last line, so each line end found has another line
    // after it and the count starts at 1.
    qsizetype count = 1;
    // The header row is allowed for in the limit: with atMost 2 and a header, counting stops at 4
    // and the result is 3, which is atMost + 1.
    for (qsizetype i = 0; i < lines.size() && count <= atMost + headerRows; ++i) {
        if (!isLineEnd(lines[i]))
            continue;
        if (lines[i] == QLatin1Char('\r') && i + 1 < lines.size() &&
            lines[i + 1] == QLatin1Char('\n'))
            ++i;
        ++count;
    }
    return count - headerRows;
}

const QString &stepsMimeType()
{
    static const QString type = QStringLiteral("application/x-servo-sequencer-steps");
    return type;
}

QByteArray stepsToBytes(const QList<ClipboardStep> &steps)
{
    Q_ASSERT(!steps.isEmpty() && steps.size() <= std::numeric_limits<quint16>::max());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion());
    out << kMagic << kFormatVersion << quint16(steps.size());
    for (const ClipboardStep &step : steps) {
        for (const std::uint8_t position : step.positions)
            out << quint8(position);
        out << quint16(std::clamp(step.durationMs, 0, kMaxStepMs));
    }
    return bytes;
}

std::optional<QList<ClipboardStep>> stepsFromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion());
    quint32 magic = 0;
    quint8 version = 0;
    quint16 count = 0;
    in >> magic >> version >> count;
    // The exact size is checked before the list is made, so a large count in a short input
    // allocates nothing.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion ||
        count == 0 || bytes.size() != kOwnHeaderBytes + count * kRecordBytes)
        return std::nullopt;

    QList<ClipboardStep> steps(count);
    for (ClipboardStep &step : steps) {
        for (std::uint8_t &position : step.positions) {
            quint8 value = 0;
            in >> value;
            position = value;
        }
        quint16 duration = 0;
        in >> duration;
        if (duration > kMaxStepMs)
            return std::nullopt;
        step.durationMs = duration;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return steps;
}

QString stepsToText(const QList<ClipboardStep> &steps)
{
    QString text;
    for (const ClipboardStep &step : steps) {
        for (const std::uint8_t position : step.positions)
            text += angleText(position) + QLatin1Char('\t');
        text += QString::number(std::clamp(step.durationMs, 0, kMaxStepMs)) + QLatin1Char('\n');
    }
    return text;
}

PastedSteps stepsFromText(const QString &text)
{
    tabletext::Rows split = tabletext::splitRows(text);
    if (!split.ok())
        return refusal(split.failedLine, split.reason);
    QList<tabletext::Row> &rows = split.rows;
    // One row is kept even if it is blank, so a text of blank rows is refused below with that
    // row's line number.
    while (rows.size() > 1 && rows.constLast().blank())
        rows.removeLast();
    if (rows.isEmpty())
        return refusal(1, QCoreApplication::translate("StepClipboard", "it is empty"));
    // A table as export writes it starts with its header row.
    const qsizetype first = tabletext::isHeader(rows.front()) ? 1 : 0;
    if (first == rows.size())
        return refusal(rows.front().line,
                       QCoreApplication::translate("StepClipboard",
                                                   "it is a header row, and no step follows"));

    PastedSteps result;
    result.steps.reserve(rows.size() - first);
    for (qsizetype i = first; i < rows.size(); ++i) {
        const tabletext::Row &row = rows.at(i);
        ClipboardStep step;
        const std::optional<QString> refused =
            row.blank() ? QCoreApplication::translate("StepClipboard", "it is empty")
                        : readRow(row, step);
        // The first bad row ends the reading, and the steps already gathered are dropped with
        // `result`.
        if (refused)
            return refusal(row.line, *refused);
        result.steps << step;
    }
    return result;
}

PastedSteps pastedSteps(const QByteArray &ownForm, const QString &text)
{
    if (!ownForm.isEmpty()) {
        if (std::optional<QList<ClipboardStep>> steps = stepsFromBytes(ownForm))
            return PastedSteps{*steps, 0, QString()};
    }
    return stepsFromText(text);
}

QString notStepsMessage(const PastedSteps &refused)
{
    // The reason is filled in last, so percent signs quoted in it are not replaced.
    return QCoreApplication::translate("StepClipboard", "Line %1 is not a step: %2.")
        .arg(refused.failedLine)
        .arg(refused.reason);
}

ClipboardForms clipboardForms(const QList<ClipboardStep> &steps)
{
    return ClipboardForms{stepsMimeType(), stepsToBytes(steps), stepsToText(steps)};
}

} // namespace seq
