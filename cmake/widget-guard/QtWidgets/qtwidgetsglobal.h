// Put first on the include path of the logic libraries (the editor's logic,
// its command line and the virtual board). Every Qt Widgets header includes
// <QtWidgets/qtwidgetsglobal.h>, so a widget header included from them,
// however it is spelled, ends the build here.
#error                                                                                             \
    "Logic never includes widget headers: move the code to a window (src/ui, tools/board-sim/window) or behind a view interface."
