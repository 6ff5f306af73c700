#pragma once

// The main window as the PC sequence emulator and the board's sequence
// player see it: the two toggles, messages, the enabling of the window, and
// the dialog DialogTestSequence.
//
// It is a QObject so that it can be the context of the window's connections
// to those controllers: the window drops it, and with it every connection,
// before its widgets go away.

#include "emulation/PcEmulatorWindow.h"
#include "emulation/SequenceEmulationViews.h"

#include <QObject>

namespace seq {

class Form1;

class Form1EmulationView : public QObject, public PcEmulatorWindow, public SequenceEmulationWindow {
    Q_OBJECT
public:
    explicit Form1EmulationView(Form1 &form);

    // Both controllers.
    bool emulatorToggle() const override;

    // PcEmulatorWindow.
    void setEmulatorToggleSilently(bool on) override;

    // SequenceEmulationWindow.
    bool pcControlToggle() const override;
    void setPcControlToggle(bool on) override;
    void setEmulatorToggle(bool on) override;
    void inform(const QString &title, const QString &text) override;
    void setEditingEnabled(bool enabled) override;
    void showSequenceDialog() override;

private:
    Form1 &form_;
};

} // namespace seq
