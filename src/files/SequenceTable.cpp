#include "files/SequenceTable.h"

#include "data/Position.h"
#include "data/RowText.h"
#include "link/Commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace seq::files {

namespace {

constexpr int kFields = kChannels + 1;
constexpr int kLowestPosition = 1;
constexpr int kHighestPosition = 255;

// A field as a CSV row holds it.
QString csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvRow(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out << csvField(field);
    return out.join(QLatin1Char(',')).toUtf8() + '\n';
}

// One record of a CSV text: its fields and the line it begins on.
struct Record {
    QStringList fields;
    int line = 0;
    // Nothing but spaces and commas, as a spreadsheet's empty row.
    bool blank() const
    {
        return std::all_of(fields.begin(), fields.end(),
                           [](const QString &f) { return f.trimmed().isEmpty(); });
    }
};

// Splits a CSV text into records: fields end at a comma, records at a line
// end outside quotes; a quoted field runs to the quote that is not doubled.
// Nothing when a quoted field is left open or a quote stands inside an
// unquoted field; `failure` then says where.
std::optional<QList<Record>> splitRecords(QStringView text, TableRead &failure)
{
    QList<Record> records;
    Record record{{}, 1};
    QString field;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto endOfLine = [&](qsizetype at) {
        return text[at] == QLatin1Char('\n') || text[at] == QLatin1Char('\r');
    };
    const auto skipLineEnd = [&] {
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        if (text[i] == QLatin1Char('"') && field.isEmpty()) {
            const int opened = line;
            ++i;
            for (;;) {
                if (i >= n) {
                    failure.line = opened;
                    failure.reason = QStringLiteral("a quoted field is never closed");
                    return std::nullopt;
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                const bool crBeforeLf =
                    text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n');
                if (endOfLine(i) && !crBeforeLf)
                    ++line;
                field += text[i++];
            }
            if (i < n && text[i] != QLatin1Char(',') && !endOfLine(i)) {
                failure.line = line;
                failure.reason = QStringLiteral("text follows a closing quote");
                return std::nullopt;
            }
            continue;
        }
        if (text[i] == QLatin1Char(',')) {
            record.fields << field;
            field.clear();
            ++i;
            continue;
        }
        if (endOfLine(i)) {
            record.fields << field;
            field.clear();
            records << record;
            skipLineEnd();
            record = Record{{}, line};
            continue;
        }
        if (text[i] == QLatin1Char('"')) {
            failure.line = line;
            failure.reason = QStringLiteral("a double quote inside a field that is not quoted");
            return std::nullopt;
        }
        field += text[i++];
    }
    if (!field.isEmpty() || !record.fields.isEmpty()) {
        record.fields << field;
        records << record;
    }
    return records;
}

QString shown(const QString &field)
{
    constexpr qsizetype kLongest = 24;
    const QString cut =
        field.size() > kLongest ? field.left(kLongest - 3) + QStringLiteral("...") : field;
    return QLatin1Char('"') + cut + QLatin1Char('"');
}

// The value of a decimal number field (a point as the decimal mark, spaces
// around allowed); nothing when the field is not one.
std::optional<double> numberOf(const QString &field)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = field.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An angle field without its degree sign.
QString withoutDegrees(QString field)
{
    field = field.trimmed();
    if (field.endsWith(QChar(0x00B0)))
        field.chop(1);
    return field;
}

std::optional<QString> readStep(const Record &record, TableStep &step)
{
    if (record.fields.size() != kFields)
        return QStringLiteral("%1 fields, a step has 13 (twelve angles and a duration)")
            .arg(record.fields.size());
    for (int c = 0; c < kChannels; ++c) {
        const QString &field = record.fields[c];
        if (!numberOf(withoutDegrees(field)))
            return QStringLiteral("field %1, %2, is not an angle").arg(c + 1).arg(shown(field));
        const std::optional<std::uint8_t> position = positionOfAngle(field);
        if (!position)
            return QStringLiteral("field %1, %2, is outside -63.5 .. 63.5 degrees")
                .arg(c + 1)
                .arg(shown(field));
        step.positions[c] = *position;
    }
    const QString &time = record.fields[kChannels];
    const std::optional<double> ms = numberOf(time);
    if (!ms || *ms != std::floor(*ms))
        return QStringLiteral("field 13, %1, is not a whole number of ms").arg(shown(time));
    if (*ms < 0 || *ms > kMaxStepMs)
        return QStringLiteral("field 13, %1, is outside 0 .. 32767 ms").arg(shown(time));
    step.durationMs = int(*ms);
    return std::nullopt;
}

std::optional<QString> checkHeader(const Record &record)
{
    if (record.fields.size() != kFields)
        return QStringLiteral("the header row has %1 fields, 13 are needed (the twelve channel "
                              "labels and \"%2\")")
            .arg(record.fields.size())
            .arg(timeHeader());
    if (std::all_of(record.fields.begin(), record.fields.end(),
                    [](const QString &f) { return numberOf(withoutDegrees(f)).has_value(); }))
        return QStringLiteral("the first row holds a step; it must be the header (the twelve "
                              "channel labels and \"%1\")")
            .arg(timeHeader());
    return std::nullopt;
}

TableRead refused(int line, const QString &reason)
{
    TableRead read;
    read.line = line;
    read.reason = reason;
    return read;
}

} // namespace

std::optional<std::uint8_t> positionOfAngle(const QString &text)
{
    const QString angle = withoutDegrees(text);
    const std::optional<double> value = numberOf(angle);
    if (!value)
        return std::nullopt;
    // The range is judged before the conversion, which keeps its result
    // within 0..255.
    const double position = std::floor(2.0 * *value + kCentre);
    if (position < kLowestPosition || position > kHighestPosition)
        return std::nullopt;
    bool ok = false;
    const std::int32_t converted = positionFromAngleText(angle.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return std::uint8_t(converted);
}

QString timeHeader()
{
    return QStringLiteral("Time (ms)");
}

TableSteps stepsOf(const SequenceRecord &sequence, int stepCount)
{
    const int count = std::clamp(stepCount, 0, kSteps);
    TableSteps steps(count);
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < kChannels; ++c)
            steps[k].positions[c] = sequence.position(c, k);
        steps[k].durationMs = sequence.StepTime[k];
    }
    return steps;
}

void replaceSequence(BufferData &data, int sequence, const TableSteps &steps)
{
    if (sequence < 0 || sequence >= kSequences)
        return;
    SequenceRecord &record = data.sequences[sequence];
    record = SequenceRecord{};
    const int count = int(std::min<qsizetype>(steps.size(), kSteps));
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < kChannels; ++c)
            record.position(c, k) = steps[k].positions[c];
        record.StepTime[k] = clampToInt16(steps[k].durationMs);
    }
    data.stepCount[sequence] = std::int16_t(count);
}

QByteArray sequenceToCsv(const TableSteps &steps, const std::array<QString, kChannels> &labels)
{
    QStringList header(labels.begin(), labels.end());
    header << timeHeader();
    QByteArray out = csvRow(header);
    for (const TableStep &step : steps) {
        QStringList row;
        row.reserve(kFields);
        for (const std::uint8_t position : step.positions)
            row << angleText(position);
        row << QString::number(step.durationMs);
        out += csvRow(row);
    }
    return out;
}

QByteArray sequenceToJson(const TableSteps &steps)
{
    QByteArray out = "[";
    for (qsizetype k = 0; k < steps.size(); ++k) {
        QJsonArray angles;
        for (const std::uint8_t position : steps[k].positions)
            angles.append((position - kCentre) / 2.0);
        const QJsonObject object{{QStringLiteral("step"), int(k)},
                                 {QStringLiteral("angles"), angles},
                                 {QStringLiteral("durationMs"), steps[k].durationMs}};
        out += k == 0 ? "\n" : ",\n";
        out += QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    out += steps.isEmpty() ? "]\n" : "\n]\n";
    return out;
}

QString TableRead::describe() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : reason;
}

TableRead sequenceFromCsv(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    TableRead failure;
    std::optional<QList<Record>> records = splitRecords(text, failure);
    if (!records)
        return failure;
    while (!records->isEmpty() && records->constLast().blank())
        records->removeLast();
    if (records->isEmpty())
        return refused(1, QStringLiteral("there is no header row"));
    if (const std::optional<QString> wrong = checkHeader(records->front()))
        return refused(records->front().line, *wrong);

    TableRead read;
    for (qsizetype r = 1; r < records->size(); ++r) {
        const Record &record = (*records)[r];
        if (r > kSteps)
            return refused(record.line, QStringLiteral("more than 256 steps"));
        if (record.blank())
            return refused(record.line, QStringLiteral("the row is empty"));
        TableStep step;
        if (const std::optional<QString> wrong = readStep(record, step))
            return refused(record.line, *wrong);
        read.steps << step;
    }
    return read;
}

} // namespace seq::files
