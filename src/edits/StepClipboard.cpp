#include "edits/StepClipboard.h"

#include "data/Position.h"
#include "link/Commands.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace seq {

namespace {

constexpr quint32 kMagic = 0x53535153; // "SSQS"
constexpr quint8 kFormatVersion = 1;
constexpr qsizetype kOwnHeaderBytes = 4 + 1 + 2;
constexpr qsizetype kRecordBytes = kChannels + 2;
constexpr int kFields = kChannels + 1;
constexpr int kMinUnits = -kCentre;      // -64 degrees in half degrees
constexpr int kMaxUnits = 255 - kCentre; // 63.5 degrees

QDataStream::Version streamVersion()
{
    // Only fixed-width integers are written; the version is pinned all the same.
    return QDataStream::Qt_6_0;
}

// The field separator of a pasted line: TAB, else semicolon, else comma.
QChar separatorOf(const QString &line)
{
    if (line.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (line.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    return QLatin1Char(',');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isBlankCharacter(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// A line of nothing but spaces and separators.
bool isBlank(const QString &line)
{
    return std::all_of(line.begin(), line.end(), isBlankCharacter);
}

// The value of a decimal number field; nothing when the field is not one.
// A comma is taken as the decimal mark: a line split at commas has none left
// in its fields. A number too large for a double reads as infinite, which
// every range refuses.
std::optional<double> fieldNumber(const QString &field)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)$"));
    if (!number.match(field).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(field).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::numeric_limits<double>::infinity();
    return value;
}

// A field as a message quotes it, cut short when long.
QString quoted(const QString &field)
{
    constexpr qsizetype kLongest = 24;
    const QString shown =
        field.size() > kLongest ? field.left(kLongest - 3) + QStringLiteral("...") : field;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString fieldReason(int index, const QString &field, const QString &what)
{
    return QStringLiteral("field %1, %2, %3").arg(index + 1).arg(quoted(field), what);
}

// Reads one line that is not blank into `step`; the reason it is not a step
// otherwise.
std::optional<QString> readLine(const QString &line, ClipboardStep &step)
{
    const QChar separator = separatorOf(line);
    // Counted before the line is split: a line of a million fields is no
    // step either, and is not cut into a million strings to say so.
    const qsizetype fieldCount = line.count(separator) + 1;
    if (fieldCount != kFields) {
        QString reason =
            QStringLiteral("it has %1 %2, a step has 13 (twelve angles and a duration)")
                .arg(fieldCount)
                .arg(fieldCount == 1 ? QStringLiteral("field") : QStringLiteral("fields"));
        if (separator == QLatin1Char(',') && fieldCount > kFields)
            reason += QStringLiteral("; between commas a decimal mark must be a point");
        return reason;
    }
    const QStringList fields = line.split(separator);
    for (int f = 0; f < kFields; ++f) {
        const QString field = fields.at(f).trimmed();
        if (field.isEmpty())
            return QStringLiteral("field %1 is empty").arg(f + 1);
        const std::optional<double> value = fieldNumber(field);
        if (!value)
            return fieldReason(f, field, QStringLiteral("is not a number"));
        if (f < kChannels) {
            const double units = roundHalfEven(2.0 * *value);
            if (!(units >= kMinUnits && units <= kMaxUnits))
                return fieldReason(f, field, QStringLiteral("is outside -64 .. 63.5 degrees"));
            step.positions[f] = std::uint8_t(int(units) + kCentre);
        } else {
            if (*value != std::floor(*value))
                return fieldReason(f, field, QStringLiteral("is not a whole number of ms"));
            if (!(*value >= 0 && *value <= kMaxStepMs))
                return fieldReason(f, field, QStringLiteral("is outside 0 .. 32767 ms"));
            step.durationMs = int(*value);
        }
    }
    return std::nullopt;
}

// Where the last line that is not blank ends (the end of the first line
// when all are blank): the blank lines after it are no steps.
qsizetype endOfLastLine(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlankCharacter(text[end - 1]))
        --end;
    while (end < text.size() && !isLineEnd(text[end]))
        ++end;
    return end;
}

// The step count of a sound own form, without making the steps; 0 when the
// bytes are not one (stepsFromBytes() would refuse them).
qsizetype ownFormStepCount(const QByteArray &bytes)
{
    if (bytes.size() < kOwnHeaderBytes)
        return 0;
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes[at]); };
    const quint32 magic =
        quint32(byte(0)) << 24 | quint32(byte(1)) << 16 | quint32(byte(2)) << 8 | quint32(byte(3));
    const qsizetype count = qsizetype(byte(5)) << 8 | byte(6);
    if (magic != kMagic || byte(4) != kFormatVersion || count == 0 ||
        bytes.size() != kOwnHeaderBytes + count * kRecordBytes)
        return 0;
    for (qsizetype at = kOwnHeaderBytes + kChannels; at < bytes.size(); at += kRecordBytes)
        if ((int(byte(at)) << 8 | byte(at + 1)) > kMaxStepMs)
            return 0;
    return count;
}

} // namespace

qsizetype pastedStepCount(const QByteArray &ownForm, const QString &text, qsizetype atMost)
{
    if (const qsizetype own = ownFormStepCount(ownForm))
        return std::min(own, atMost + 1);
    // CR LF, LF and CR each end a line; the count stops past `atMost`.
    const QStringView lines = QStringView(text).left(endOfLastLine(text));
    qsizetype count = 1;
    for (qsizetype i = 0; i < lines.size() && count <= atMost; ++i) {
        if (!isLineEnd(lines[i]))
            continue;
        if (lines[i] == QLatin1Char('\r') && i + 1 < lines.size() &&
            lines[i + 1] == QLatin1Char('\n'))
            ++i;
        ++count;
    }
    return count;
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
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.left(endOfLastLine(text)).split(lineEnd);

    PastedSteps result;
    result.steps.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ClipboardStep step;
        const std::optional<QString> refused =
            isBlank(lines.at(i)) ? QStringLiteral("it is empty") : readLine(lines.at(i), step);
        if (refused) {
            result.steps.clear();
            result.failedLine = int(i + 1);
            result.reason = *refused;
            return result;
        }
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
    return QStringLiteral("Line %1 is not a step: %2.").arg(refused.failedLine).arg(refused.reason);
}

ClipboardForms clipboardForms(const QList<ClipboardStep> &steps)
{
    return ClipboardForms{stepsMimeType(), stepsToBytes(steps), stepsToText(steps)};
}

} // namespace seq
