#pragma once

// The program's number boxes: which keys they take, and how their text reads
// as a number. Every box that holds a whole number (the channel offsets, the
// copy target, the multi-step channel and amount, the configuration limits
// and the channel count) goes through these.
//
// Keys are the character codes the text boxes report: the character a key
// types, 8 for Backspace and 13 for Enter.

#include <QString>

#include <optional>

namespace seq {

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyMinus = 45;

// Backspace, "-" and the digits reach a number box; every other key is dropped.
bool isNumberBoxKey(int key);
bool isEnterKey(int key);

// The whole number a box holds: digits with an optional leading minus, with
// spaces around allowed. Nothing for an empty box or one that holds no number
// (a lone "-", "12-3"). A number too long for 64 bits reads as the nearer
// limit.
std::optional<long long> boxNumber(const QString &text);

// The whole number in a box as an int. Empty text and text that is no number
// read as 0; a number too large for an int reads as the nearest int.
int numberBoxValue(const QString &text);

// The text a box shows after validation against low..high: empty text or
// text that is no number becomes "0"; a value below `low` becomes `low`,
// otherwise a value above `high` becomes `high`; any other text stays.
QString validatedNumberText(const QString &text, int low, int high);

} // namespace seq
