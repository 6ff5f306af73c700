/*
 * Cuts separated text into rows and fields, and tells numbers and headers among them. cutRows()
 * walks the text and hands over views of whole rows, keeping line ends inside quotes; splitRow()
 * then picks a separator for each row on its own and unquotes the fields. splitRows() gives all
 * rows or none, while forEachRow() hands each row over as soon as it is split, so its taker may
 * have had rows before a failure. A fault reaches the caller as a line number and a reason in a
 * Rows.
 */
#include "data/TableText.h"

#include "data/ShownText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace seq::tabletext {

namespace {

// The order is the order of preference in splitRow().
constexpr std::array<char16_t, 3> kSeparators{u'\t', u';', u','};

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isSeparator(QChar c)
{
    return std::find(kSeparators.begin(), kSeparators.end(), c.unicode()) != kSeparators.end();
}

// A row's text as it stands between its line ends, and where it begins.
struct RawRow {
    // A view into the caller's text, which must outlive the row.
    QStringView text;
    int line = 0;
};

// Cuts the text into rows at the line ends outside quotes, handing each to
// `take` in order until it returns false. A quote opens a quoted field only
// where a field may begin (at the start of a row or after a separator); one
// inside a field is left for the split of the fields.
bool cutRows(QStringView text, const std::function<bool(const RawRow &)> &take, Rows &failure)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    int line = 1;
    int rowLine = 1;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Any of the three separators counts here, since the row's own is not chosen until it is
        // split.
        if (c == QLatin1Char('"') && (i == start || isSeparator(text[i - 1]))) {
            const int opened = line;
            for (++i;; ++i) {
                if (i >= n) {
                    // Reports the line where the quote opened, not the end of the text where the
                    // search gave up.
                    failure.failedLine = opened;
                    failure.reason =
                        QCoreApplication::translate("TableText", "a quoted field is never closed");
                    return false;
                }
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote character and does not close the field;
                    // splitFields() reduces it later.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A CR LF pair is counted at its LF, so that it adds one line and not two.
                const bool crBeforeLf =
                    text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n');
                if (isLineEnd(text[i]) && !crBeforeLf)
                    ++line;
            }
            continue;
        }
        if (isLineEnd(c)) {
            // A taker that stops early is not a fault of the text, hence true; forEachRow() keeps
            // its own flag for a row that failed to split.
            if (!take(RawRow{text.sliced(start, i - start), rowLine}))
                return true;
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            ++line;
            start = i;
            rowLine = line;
            continue;
        }
        ++i;
    }
    // Text that ends in a line end gives no extra empty row after it.
    if (start < n)
        take(RawRow{text.sliced(start), rowLine});
    return true;
}

// Splits a row's text at `separator`, unquoting quoted fields; the reason
// when a quote stands where it may not.
std::optional<QString> splitFields(QStringView text, QChar separator, QStringList &fields)
{
    fields.clear();
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool quotedField = false;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') && field.isEmpty() && !quotedField) {
            quotedField = true;
            for (++i; i < n; ++i) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // Only the separator or the end of the row may follow a closing quote; even a space is
            // refused.
            if (i < n && text[i] != separator)
                return QCoreApplication::translate("TableText", "text follows a closing quote");
            continue;
        }
        if (c == separator) {
            fields << field;
            field.clear();
            quotedField = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            return QCoreApplication::translate("TableText",
                                               "a double quote inside a field that is not quoted");
        field += c;
        ++i;
    }
    // The last field has no separator after it, so it is added here. An empty row thus gives one
    // empty field, and "1;" gives two.
    fields << field;
    return std::nullopt;
}

} // namespace

QString timeHeader()
{
    return QStringLiteral("Time (ms)");
}

bool Row::blank() const
{
    return std::all_of(fields.begin(), fields.end(),
                       [](const QString &f) { return f.trimmed().isEmpty(); });
}

namespace {

// Splits one row into its fields; the reason when it cannot be split.
std::optional<QString> splitRow(const RawRow &row, Row &split)
{
    QList<QChar> held;
    for (const char16_t separator : kSeparators)
        if (row.text.contains(QChar(separator)))
            held << QChar(separator);
    // The separator that makes a step, else the first that splits the
    // row, else the first it holds.
    split = Row{{}, row.line, held.isEmpty() ? QLatin1Char(',') : held.front()};
    // Serves a row that holds no separator, and supplies the reason if no held separator can split
    // the row.
    std::optional<QString> refused = splitFields(row.text, split.separator, split.fields);
    bool chosen = false;
    for (const QChar separator : held) {
        QStringList fields;
        if (splitFields(row.text, separator, fields))
            continue;
        // The first separator that works is kept unless a later one gives exactly kStepFields
        // fields. "1,5;2,5" splits at the semicolon into two fields, and the comma's three replace
        // them only if a step had three.
        if (!chosen || fields.size() == kStepFields) {
            split.fields = fields;
            split.separator = separator;
            refused.reset();
            chosen = true;
        }
        if (fields.size() == kStepFields)
            break;
    }
    return refused;
}

} // namespace

Rows splitRows(QStringView text)
{
    Rows result;
    QList<RawRow> raw;
    const auto keep = [&raw](const RawRow &row) {
        raw << row;
        return true;
    };
    // All rows are cut before the first is split, so an unclosed quote further down is reported
    // ahead of a misplaced one above it.
    if (!cutRows(text, keep, result))
        return result;
    result.rows.reserve(raw.size());
    for (const RawRow &row : raw) {
        Row split;
        if (const std::optional<QString> refused = splitRow(row, split)) {
            result.rows.clear();
            result.failedLine = row.line;
            result.reason = *refused;
            return result;
        }
        result.rows << split;
    }
    return result;
}

bool forEachRow(QStringView text, const std::function<bool(Row &&)> &take, Rows &failure)
{
    bool split = true;
    const auto splitAndTake = [&](const RawRow &raw) {
        Row row;
        if (const std::optional<QString> refused = splitRow(raw, row)) {
            failure.failedLine = raw.line;
            failure.reason = *refused;
            split = false;
            return false;
        }
        return take(std::move(row));
    };
    // cutRows() also returns true when the taker stopped it, so `split` tells a refused row from a
    // taker that had enough.
    return cutRows(text, splitAndTake, failure) && split;
}

std::optional<double> numberOf(const QString &field, QChar separator)
{
    static const QRegularExpression withPoint(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    static const QRegularExpression withEither(
        QStringLiteral("^[+-]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)$"));
    const QString trimmed = field.trimmed();
    // In a row separated by commas a comma cannot be the decimal mark, so "1,5" is a number only
    // under the other separators. Exponents such as "1e5" match neither pattern.
    const QRegularExpression &number = separator == QLatin1Char(',') ? withPoint : withEither;
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Digits that form a number too large for a double give infinity, whatever the sign, which
    // keeps them distinct from text that is no number.
    if (!ok || !std::isfinite(value))
        return std::numeric_limits<double>::infinity();
    return value;
}

bool isHeader(const Row &row)
{
    if (row.fields.size() != kStepFields)
        return false;
    const QString last = row.fields.constLast().trimmed();
    // The program's own header is known by its last column alone, whatever the other columns say.
    if (last == timeHeader())
        return true;
    // Another program's header: words over every column, the duration's
    // too ("1.234,5" is a number written wrongly, not a header).
    if (!std::any_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    // One number in any column makes the row data: "500 ms" in the last column has letters, but
    // the angles beside it rule out a header.
    return std::none_of(row.fields.begin(), row.fields.end(), [&](const QString &field) {
        return numberOf(field, row.separator).has_value();
    });
}

QString quoted(const QString &field)
{
    constexpr qsizetype kLongest = 24;
    // Cut before escaping, so that no escape is split. A field of 30 characters shows its first 21
    // and three dots; escapes can make the result longer.
    const QString shown =
        field.size() > kLongest ? field.left(kLongest - 3) + QStringLiteral("...") : field;
    return QLatin1Char('"') + shownText(shown) + QLatin1Char('"');
}

} // namespace seq::tabletext
