#include "files/SequenceTable.h"

#include "data/Position.h"
#include "data/RowText.h"
#include "data/ShownText.h"
#include "data/TableText.h"
#include "link/Commands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace seq::files {

namespace {

constexpr int kFields = kChannels + 1;
constexpr int kLowestPosition = 1;
constexpr int kHighestPosition = 255;
constexpr int kShortestStoredMs = -32768;
// The angles of positions 0 and 255.
constexpr double kLowestAngle = (0 - kCentre) / 2.0;
constexpr double kHighestAngle = (kHighestPosition - kCentre) / 2.0;

// A field as a CSV row holds it.
QString csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a,"b" becomes "a,""b""".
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

// The value of an angle field, its degree sign taken off; nothing when it
// is not a number.
std::optional<double> angleOf(QString field, QChar separator)
{
    // Trimming comes first so that a space at the end does not hide the degree sign.
    field = field.trimmed();
    if (field.endsWith(QChar(0x00B0)))
        field.chop(1);
    return tabletext::numberOf(field, separator);
}

std::optional<QString> readStep(const tabletext::Row &row, TableStep &step)
{
    using tabletext::quoted;
    if (row.fields.size() != kFields)
        return QCoreApplication::translate("SequenceTable",
                                           "%1, a step has 13 (twelve angles and a duration)")
            .arg(counted(row.fields.size(), QCoreApplication::translate("SequenceTable", "field"),
                         QCoreApplication::translate("SequenceTable", "fields")));
    for (int c = 0; c < kChannels; ++c) {
        const QString &field = row.fields[c];
        const std::optional<double> angle = angleOf(field, row.separator);
        if (!angle)
            return QCoreApplication::translate("SequenceTable", "field %1, %2, is not an angle")
                .arg(c + 1)
                .arg(quoted(field));
        // The angles of the positions a buffer file holds, 0 .. 255; within
        // them an angle becomes a position as the angle boxes turn their
        // text into one, rounded down to a half degree.
        if (!(*angle >= kLowestAngle && *angle <= kHighestAngle))
            return QCoreApplication::translate("SequenceTable",
                                               "field %1, %2, is outside -64 .. 63.5 degrees")
                .arg(c + 1)
                .arg(quoted(field));
        step.positions[c] = std::uint8_t(std::floor(2.0 * *angle + kCentre));
    }
    const QString &time = row.fields[kChannels];
    const std::optional<double> ms = tabletext::numberOf(time, row.separator);
    if (!ms || (std::isfinite(*ms) && *ms != std::floor(*ms)))
        return QCoreApplication::translate("SequenceTable",
                                           "field 13, %1, is not a whole number of ms")
            .arg(quoted(time));
    if (!(*ms >= kShortestStoredMs && *ms <= kMaxStepMs))
        return QCoreApplication::translate("SequenceTable",
                                           "field 13, %1, is outside -32768 .. 32767 ms")
            .arg(quoted(time));
    step.durationMs = int(*ms);
    return std::nullopt;
}

// A first row that is neither a header nor a step of thirteen numbers was
// meant as a header.
std::optional<QString> checkHeader(const tabletext::Row &row)
{
    const bool numbers = std::all_of(row.fields.begin(), row.fields.end(), [&](const QString &f) {
        return angleOf(f, row.separator).has_value();
    });
    if (row.fields.size() == kFields || numbers)
        return std::nullopt;
    return QCoreApplication::translate("SequenceTable",
                                       "the header row has %1, 13 are needed (the twelve channel "
                                       "labels and \"%2\")")
        .arg(counted(row.fields.size(), QCoreApplication::translate("SequenceTable", "field"),
                     QCoreApplication::translate("SequenceTable", "fields")))
        .arg(timeHeader());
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
    // A point is the only decimal mark of a lone angle.
    const std::optional<double> angle = angleOf(text, QLatin1Char(','));
    if (!angle)
        return std::nullopt;
    const double position = std::floor(2.0 * *angle + kCentre);
    // -63.5 gives 1 and is the lowest angle taken; -64 gives 0 and yields nothing.
    if (!(position >= kLowestPosition && position <= kHighestPosition))
        return std::nullopt;
    return std::uint8_t(position);
}

QString timeHeader()
{
    return tabletext::timeHeader();
}

TableSteps stepsOf(const SequenceRecord &sequence, int stepCount)
{
    // The clamp keeps every index below inside the record, and a negative count gives an empty
    // list.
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
    // The whole record is reset first, so a shorter table leaves no steps of the old sequence
    // behind its end.
    record = SequenceRecord{};
    // The minimum is taken in the wider type, before narrowing to int; steps past the 256th are
    // dropped without notice.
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
    // The header is written even when there are no steps, so an empty sequence still reads back as
    // a valid table.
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
    // The outer array is put together by hand because compact output has no line breaks, and each
    // step is to stand on its own line.
    QByteArray out = "[";
    for (qsizetype k = 0; k < steps.size(); ++k) {
        QJsonArray angles;
        // Dividing by 2.0 keeps the half degrees: 45 gives -41.5, where integer division would
        // give -41.
        for (const std::uint8_t position : steps[k].positions)
            angles.append((position - kCentre) / 2.0);
        const QJsonObject object{{QStringLiteral("step"), int(k)},
                                 {QStringLiteral("angles"), angles},
                                 {QStringLiteral("durationMs"), steps[k].durationMs}};
        // The comma goes before each object except the first, so none is left hanging before the
        // closing bracket.
        out += k == 0 ? "\n" : ",\n";
        out += QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    out += steps.isEmpty() ? "]\n" : "\n]\n";
    return out;
}

QString TableRead::describe() const
{
    return line > 0
               ? QCoreApplication::translate("SequenceTable", "line %1: %2").arg(line).arg(reason)
               : reason;
}

namespace {

// Takes the rows of a table one by one, holding only its steps: a run of
// empty rows is only counted until a row follows it (then its first row is
// refused) or the table ends (then it is ignored).
class TableReader {
public:
    // False once the table is refused.
    bool take(tabletext::Row &&row)
    {
        const qsizetype index = rows_++;
        if (row.blank()) {
            if (!blank_)
                blank_ = std::pair{index, std::move(row)};
            return true;
        }
        if (blank_) {
            // Empty rows before a row that is not: the first is refused.
            auto [blankIndex, blankRow] = std::move(*blank_);
            blank_.reset();
            if (!takeRow(blankRow, blankIndex))
                return false;
        }
        return takeRow(row, index);
    }

    TableRead result()
    {
        if (read_.ok() && !anyRow_)
            return refused(1, QCoreApplication::translate("SequenceTable",
                                                          "there is no header row and no step"));
        return std::move(read_);
    }

private:
    // Row `index` of the table, one that is not at its end.
    bool takeRow(const tabletext::Row &row, qsizetype index)
    {
        anyRow_ = true;
        if (index == 0) {
            if (tabletext::isHeader(row)) {
                first_ = 1;
                return true;
            }
            if (const std::optional<QString> wrong = checkHeader(row))
                return refuse(row.line, *wrong);
        }
        if (index - first_ >= kSteps)
            return refuse(row.line,
                          QCoreApplication::translate("SequenceTable", "more than 256 steps"));
        if (row.blank())
            return refuse(row.line,
                          QCoreApplication::translate("SequenceTable", "the row is empty"));
        TableStep step;
        if (const std::optional<QString> wrong = readStep(row, step))
            return refuse(row.line, *wrong);
        read_.steps << step;
        return true;
    }

    bool refuse(int line, const QString &reason)
    {
        read_ = refused(line, reason);
        return false;
    }

    TableRead read_;
    qsizetype rows_ = 0;
    qsizetype first_ = 0; // 1 after a header row
    bool anyRow_ = false;
    std::optional<std::pair<qsizetype, tabletext::Row>> blank_;
};

} // namespace

TableRead sequenceFromCsv(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The rows are taken as they are split, and the reading stops at the
    // first refused: a table of millions of rows costs no more than its
    // first 257.
    TableReader reader;
    tabletext::Rows failure;
    if (!tabletext::forEachRow(
            text, [&reader](tabletext::Row &&row) { return reader.take(std::move(row)); }, failure))
        return refused(failure.failedLine, failure.reason);
    return reader.result();
}

} // namespace seq::files
