#pragma once

// What the receive handler needs of a window: the debug box Echo, the
// progress bar ProgressBarFlash and the message box. The handler hands over
// what happened (LinkReports.h); the window makes the texts.

#include "link/LinkReports.h"

namespace seq {

class LinkView {
public:
    virtual ~LinkView() = default;

    // Echo shows `echo` (linktext::echoText).
    virtual void showEcho(const EchoReport &echo) = 0;
    // Empties Echo.
    virtual void clearEcho() = 0;

    virtual void setProgressValue(int value) = 0;
    virtual void setProgressMaximum(int maximum) = 0;

    // A message box titled "Program" with the information icon and one OK
    // button, telling `report` (linktext::message).
    virtual void report(const LinkReport &report) = 0;
};

} // namespace seq
