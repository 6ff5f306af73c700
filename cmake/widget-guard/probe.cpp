// Built only by the tests that show the logic libraries (the editor's and the
// virtual board's) refuse widget headers.
#include <QtWidgets/QWidget>
