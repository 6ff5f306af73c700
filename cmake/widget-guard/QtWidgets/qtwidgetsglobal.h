// Put first on the include path of the logic library. Every Qt Widgets header
// includes <QtWidgets/qtwidgetsglobal.h>, so a widget header included from
// the logic library, however it is spelled, ends the build here.
#error                                                                                             \
    "The logic library never includes widget headers: move the code to src/ui or behind a view interface."
