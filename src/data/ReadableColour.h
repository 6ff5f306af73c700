#pragma once

// How readable one colour is on another, and the rule that makes a colour
// readable on a background: the contrast ratio of two colours from their
// relative luminance (1:1 for the same colour, 21:1 for black on white), at
// least 4.5:1 for text and 3:1 for lines and marks; a colour that falls short
// keeps its hue and saturation and is made as much lighter (on a dark
// background) or darker (on a light one) as it needs, and no more. The
// windows and the timeline's plot pick their colours with it, so that a dark
// theme reads as well as the light one.

#include <QColor>

namespace seq {

// The least contrast for text, and for lines and marks that must be seen.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLineContrast = 3.0;

// Relative luminance of an opaque colour, 0 (black) to 1 (white), from its
// sRGB channels.
double relativeLuminance(const QColor &colour);

// The contrast ratio of two opaque colours, 1 to 21, the same either way round.
double contrastRatio(const QColor &a, const QColor &b);

// `wanted` itself when it has at least `least` contrast on `background`;
// otherwise the same hue made lighter or darker, whichever way the background
// leaves more room, just enough to reach `least` (or as far as white or black
// go when no shade does).
QColor readableOn(const QColor &wanted, const QColor &background, double least);

// The opaque colour `share` (0 to 1) of the way from `from` to `to`.
QColor mixedColour(const QColor &from, const QColor &to, double share);

// How different two colours look: the distance of the two in CIE L*a*b*
// (D65). About 2 is the least an eye sees side by side; lines in colours
// 15 apart are told apart at a glance.
double colourDifference(const QColor &a, const QColor &b);

// A colour picked for a white page, for lines and marks on `background`: at
// least the contrast it has on white, up to kLineContrast; on white itself
// it is kept.
QColor lineColourOn(const QColor &onWhite, const QColor &background);

// The background of a box that shows a value it does not take: its Base a
// shade towards its Text (a light grey under black text on white), with the
// text still readable on it.
QColor lockedBase(const QColor &base, const QColor &text);

} // namespace seq
