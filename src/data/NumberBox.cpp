/*
 * Filters the keys of number boxes and reads their text in stages: boxNumber parses to 64 bits,
 * numberBoxValue narrows that to an int, and validatedNumberText uses both to bring the text into
 * range.
 */
#include "data/NumberBox.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace seq {

bool isNumberBoxKey(int key)
{
    return key == kKeyBackspace || key == kKeyMinus || (key >= '0' && key <= '9');
}

bool isEnterKey(int key)
{
    return key == kKeyEnter;
}

std::optional<long long> boxNumber(const QString &text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const long long value = trimmed.toLongLong(&ok, 10);
    if (ok)
        return value;
    // The pattern has matched, so the conversion can only have failed by overflow; the sign picks
    // the limit.
    return trimmed.startsWith(QLatin1Char('-')) ? std::numeric_limits<long long>::min()
                                                : std::numeric_limits<long long>::max();
}

int numberBoxValue(const QString &text)
{
    return int(std::clamp<long long>(boxNumber(text).value_or(0), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

QString validatedNumberText(const QString &text, int low, int high)
{
    // The "0" put in here still meets the limits: with low 5, an empty box ends as "5".
    QString result = boxNumber(text) ? text : QStringLiteral("0");
    const int value = numberBoxValue(result);
    if (value < low)
        result = QString::number(low);
    else if (value > high)
        result = QString::number(high);
    return result;
}

} // namespace seq
