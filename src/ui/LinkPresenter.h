#pragma once

// The link of the main window: the port selector, "PC Control Enable" and
// the hidden "ON"/"OFF", "Reset", "Disconnect" (which lets the board go
// without ending the program), the panels of the "Advanced" menu and the
// serial debug panel.

#include "link/LinkView.h"
#include "link/PcControl.h"
#include "seams/Messenger.h"

#include <QObject>

#include <functional>
#include <memory>

namespace seq {

class Form1;
class Link;
class MsComm;
class PortTooltips;
struct Form1Controls;
struct LinkFlags;

// The window as the link, the port's guards and PC control see it: Echo,
// the progress bar, messages, the two toggles. Made before the session.
class LinkWindowView : public LinkView, public PcControlView, public Messenger {};

// `end` is how "Quit" ends the program, read when it does.
std::unique_ptr<LinkWindowView> makeLinkView(Form1 &window, Form1Controls &controls,
                                             const std::function<void()> &end);

class LinkPresenter {
public:
    LinkPresenter(Form1 &window, Form1Controls &controls, LinkFlags &flags, MsComm &port,
                  Link &link, LinkWindowView &view);
    ~LinkPresenter();

    PcControl &pcControl() { return *pcControl_; }

private:
    void wireDisconnect(Form1 &window, PortTooltips &tooltips);

    Form1Controls &ui_;
    MsComm &port_;
    std::unique_ptr<PcControl> pcControl_; // CommandStart/CommandStop, Reset, Quit, close
    QObject context_;
};

} // namespace seq
