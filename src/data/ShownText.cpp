/*
 * Makes text from the user's files fit to show, escaping unprintable characters one UTF-16 unit at
 * a time, and words counts with their unit.
 */
#include "data/ShownText.h"

namespace seq {

QString shownText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.isPrint()) {
            shown += c;
            continue;
        }
        const char16_t u = c.unicode();
        shown += u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                           : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return shown;
}

QString counted(long long count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 || count == -1 ? one : many);
}

} // namespace seq
