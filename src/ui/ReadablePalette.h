#pragma once

// Colours set on one widget that stay readable whatever the theme: the
// colour asked for is checked against the background of the palette around
// the widget (its parent's, or the application's) and made readable on it
// (data/ReadableColour.h), now and again whenever that palette changes.

#include <QColor>
#include <QPalette>

class QWidget;

namespace seq {

// `widget`'s text in `wanted`, readable on the Window behind it (and on the
// frames drawn on it); on a theme where `wanted` already reads, `wanted`
// itself.
void keepReadableText(QWidget *widget, const QColor &wanted);

// `box`'s Base the locked shade of the Base around it (lockedBase), with its
// Text readable on it.
void keepLockedBase(QWidget *box);

} // namespace seq
