#pragma once

// Texts of the user's files as a message shows them, and counts in words.

#include <QString>
#include <QStringView>

namespace seq {

// `text` with every character that is not printable written as an escape,
// "\x01" (or "\u200B" beyond Latin-1), so that bytes of a file never reach
// a terminal or a message box as they are.
QString shownText(QStringView text);

// "1 step", "2 steps", "0 steps".
QString counted(long long count, const QString &one, const QString &many);

} // namespace seq
