#pragma once

// The ways a user switches a toggle button: the mouse, the Space key and the
// two actions a screen reader offers through the button's accessible
// interface ("Toggle", and "Press", which clicks after a short animation).

#include <QString>
#include <QStringList>

class QAbstractButton;

namespace seq::test {

// The names of the ways, for a test's table of cases.
QStringList toggleWays();

// Switches `button` once in the named way and returns when the gesture has
// ended. False when the way is unknown or the button offers no such action.
bool switchToggle(QAbstractButton *button, const QString &way);

} // namespace seq::test
