#pragma once

// Reading and validating the small number boxes of the bulk edits. Keys are
// the character codes the text boxes report: 8 for Backspace, 13 for Enter.

#include <QString>

namespace seq {

// Backspace, "-" and the digits reach a number box; every other key is dropped.
bool numberBoxTakes(int key);
bool isEnterKey(int key);

// The whole number in a box. Empty text and text that is no number (a lone
// "-", "12-3") read as 0; a number too long for an int reads as the nearest
// int.
int numberBoxValue(const QString &text);

// The text a box shows after validation against low..high: empty text or
// text that is no number becomes "0"; a value below `low` becomes `low`,
// otherwise a value above `high` becomes `high`; any other text stays.
QString validatedNumberText(const QString &text, int low, int high);

} // namespace seq
