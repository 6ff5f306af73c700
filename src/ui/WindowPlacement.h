#pragma once

// A window put back where an earlier run left it may now lie off every
// screen (a screen unplugged, a smaller one, another resolution). Fitting
// keeps it whole on the screen it overlaps most (the first one when it
// overlaps none): shrunk to that screen's available area when larger, then
// moved just far enough to lie inside it.

#include <QList>
#include <QRect>

class QWidget;

namespace seq {

// `frame` fitted to one of `available` (the screens' available areas, the
// primary first); `frame` itself when `available` is empty.
QRect fittedToScreens(const QRect &frame, const QList<QRect> &available);

// Fits a top-level window, frame included, to the screens there are now;
// called as it is shown, once its layout has set its minimum size.
void fitToScreens(QWidget &window);

} // namespace seq
