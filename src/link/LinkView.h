#pragma once

// What the receive handler needs of a window: the debug box Echo, the
// progress bar ProgressBarFlash and the message box.

#include <QString>

namespace seq {

class LinkView {
public:
    virtual ~LinkView() = default;

    // Text of Echo. Besides being a report it carries the "Overflow!" state of a read.
    virtual QString echoText() const = 0;
    virtual void setEchoText(const QString &text) = 0;

    virtual void setProgressValue(int value) = 0;
    virtual void setProgressMaximum(int maximum) = 0;

    // A message box with the information icon and one OK button.
    virtual void inform(const QString &title, const QString &text) = 0;
};

} // namespace seq
