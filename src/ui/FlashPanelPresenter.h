#pragma once

// The flash panel of the main window ("Program  Seq.", "Read Seq.",
// "Erease", "Abort", the progress bar) and "Verify After Programming": the
// view that programming, reading back and erasing show through, and the
// wiring of the panel's buttons to them.

#include "flash/FlashView.h"

#include <QObject>

#include <memory>

class QSettings;

namespace seq {

class CaptionPresenter;
class FlashOperations;
class Form1;
class HiTimer;
class MsComm;
struct Form1Controls;

// The window as the flash operations see it, made before the session.
// `timer` is the emulator's; `port` is the window's pointer to the session's
// port, read when the view is used.
std::unique_ptr<FlashView> makeFlashView(Form1 &window, Form1Controls &controls,
                                         CaptionPresenter &captions, HiTimer &timer,
                                         MsComm *const &port);

class FlashPanelPresenter {
public:
    FlashPanelPresenter(Form1 &window, Form1Controls &controls, FlashOperations &flash);

    // Keeps "Verify After Programming" in `settings` and takes it from there
    // (nullptr: for the window's life only).
    void rememberPreferences(QSettings *settings);

private:
    Form1Controls &ui_;
    QSettings *settings_ = nullptr; // where "Verify After Programming" is kept
    QObject context_;
};

} // namespace seq
