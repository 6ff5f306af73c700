#pragma once

// Every window of the program opens inside the available area of a screen
// (the screen less its panels): no larger than that area and placed so that
// all of it, its frame included, can be seen. A window whose contents do not
// fit then shows them in a scroll area (the main window) or lets its
// layout shrink them.

#include <QList>
#include <QMargins>
#include <QRect>

class QObject;
class QWidget;

namespace seq {

// Where a window whose frame would be `frame` goes inside `available`: the
// size bounded by the area, the place moved by as little as puts all of it
// inside.
QRect fittedInto(const QRect &frame, const QRect &available);

// Fits `window` (a top-level widget) into the available area of its screen,
// the screen its centre is on or else the nearest. Its frame counts: before
// the window was ever shown, `frameAllowance` stands for it.
void fitIntoScreen(QWidget &window, const QMargins &frameAllowance = QMargins(8, 32, 8, 8));

// `frame` fitted into the one of `available` (the screens' available areas,
// the primary first) it overlaps most, the first when it overlaps none;
// `frame` itself when `available` is empty.
QRect fittedToScreens(const QRect &frame, const QList<QRect> &available);

// Fits a top-level window, frame included, to the screens there are now (a
// place put back from an earlier run may lie off every screen); called as it
// is shown, once its layout has set its minimum size.
void fitToScreens(QWidget &window);

// Fits every top-level window of the application (pop-ups and tooltips
// aside) each time it is shown. Returns the watcher, which the application
// owns.
QObject *keepWindowsOnScreen();

} // namespace seq
