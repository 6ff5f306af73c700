#pragma once

// How the program tells the user something modally: a message box. The
// window installs the real one; tests install a recording fake so that
// nothing ever waits on a modal window, and the command line prints.

#include <QString>

namespace seq {

// A message box with the information icon and one OK button.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual void inform(const QString &title, const QString &text) = 0;
};

} // namespace seq
