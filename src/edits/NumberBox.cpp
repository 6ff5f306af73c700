/*
 * Filters keys for the number boxes and turns their text into an int within limits. Reading and
 * validating share one test for a whole number, so they agree on what counts as 0.
 */
#include "edits/NumberBox.h"

#include <QRegularExpression>

#include <limits>

namespace seq {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    return number.match(text).hasMatch();
}

} // namespace

bool numberBoxTakes(int key)
{
    // The minus is taken at any place, so "1-2" can be typed; validation then turns it into "0".
    return key == kBackspace || key == '-' || (key >= '0' && key <= '9');
}

bool isEnterKey(int key)
{
    return key == kEnter;
}

int numberBoxValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!isWholeNumber(trimmed))
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (ok)
        return value;
    // The text is known to be a whole number here, so toInt() failed on its range and the sign
    // picks the end.
    return trimmed.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                : std::numeric_limits<int>::max();
}

QString validatedNumberText(const QString &text, int low, int high)
{
    QString result = isWholeNumber(text.trimmed()) ? text : QStringLiteral("0");
    const int value = numberBoxValue(result);
    if (value < low)
        result = QString::number(low);
    else if (value > high)
        result = QString::number(high);
    return result;
}

} // namespace seq
