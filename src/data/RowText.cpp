/*
 * Writes a step's row text in its two forms and reads an angle back into a position byte. Both
 * forms put a tab after each angle and differ in how the duration closes the row.
 */
#include "data/RowText.h"

#include "data/Position.h"

#include <QStringList>

#include <cmath>

namespace seq {

const QString &breakMarker()
{
    static const QString marker = QStringLiteral("\tBREAK!");
    return marker;
}

QString loadedRow(const std::array<int, kChannels> &positions, int durationMs)
{
    QString row;
    for (int position : positions)
        row += angleText(position) + degreeSuffix() + QLatin1Char('\t');
    row += QString::number(durationMs) + QStringLiteral("  ms\t");
    return row;
}

QString enteredRow(const std::array<QString, kChannels> &angleFields, int durationMs)
{
    QString row;
    for (const QString &field : angleFields)
        row += field + QLatin1Char('\t');
    row += QString::number(durationMs) + QStringLiteral(" ms");
    return row;
}

QString enteredAngleField(int position)
{
    return angleText(position) + degreeSuffix();
}

std::int32_t positionFromAngleText(QString text, bool *ok)
{
    text.remove(degreeSuffix());
    bool parsed = false;
    const double angle = text.trimmed().toDouble(&parsed);
    if (ok)
        *ok = parsed && std::isfinite(angle);
    // The text can parse as infinity or NaN, which no integer holds. The 0 returned here is also a
    // valid position, so only `ok` tells the two apart.
    if (!parsed || !std::isfinite(angle))
        return 0;
    // Half a degree is one unit and 128 is zero: 12.5 gives 153, and 12.3 floors from 152.6 to
    // 152.
    const double position = std::floor(2.0 * angle + 128.0);
    return static_cast<std::int32_t>(std::clamp(position, 0.0, 255.0));
}

} // namespace seq
