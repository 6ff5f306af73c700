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
#include <QPointer>

namespace seq {

class DialogTestSequence;
class Form1;
struct Form1Controls;

class Form1EmulationView : public QObject, public PcEmulatorWindow, public SequenceEmulationWindow {
    Q_OBJECT
public:
    // `openDialog` is the window's DialogTestSequence while it is open.
    Form1EmulationView(Form1 &form, Form1Controls &controls,
                       const QPointer<DialogTestSequence> &openDialog);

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
    // Brings the open dialog forward, or asks for one (sequenceDialogWanted).
    void showSequenceDialog() override;

Q_SIGNALS:
    // DialogTestSequence is to be created and shown.
    void sequenceDialogWanted();

private:
    Form1 &form_;
    Form1Controls &ui_;
    const QPointer<DialogTestSequence> &openDialog_;
};

} // namespace seq
