// Built only by the test that shows the logic library refuses widget headers.
#include <QtWidgets/QWidget>
