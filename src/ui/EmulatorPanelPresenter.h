#pragma once

// The PC sequence emulator's panel (FramePCEmu, its timer "HiTimer1") and the
// board's sequence player (menu "Sequences Emulator", DialogTestSequence,
// which is set while the dialog is open).
//
// EmulatorPanelView is the main window as the two controllers see it: the
// two toggles, messages, the enabling of the window, and the dialog. It is a
// QObject so that it can be the context of the connections to those
// controllers: the presenter drops it, and with it every connection, before
// the widgets go away.

#include "emulation/PcEmulator.h"
#include "emulation/PcEmulatorWindow.h"
#include "emulation/SequenceEmulation.h"
#include "emulation/SequenceEmulationViews.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace seq {

class DialogTestSequence;
class Form1;
class HiTimer;
class LiveRecording;
class PcControl;
class StepEditing;
class StepListModel;
struct Declaration;
struct Form1Controls;

class EmulatorPanelView : public QObject, public PcEmulatorWindow, public SequenceEmulationWindow {
    Q_OBJECT
public:
    // `openDialog` is the window's DialogTestSequence while it is open.
    EmulatorPanelView(Form1 &form, Form1Controls &controls,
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

class EmulatorPanelPresenter {
public:
    // A run of the PC emulator waits while `recording` records a move.
    EmulatorPanelPresenter(Form1 &window, Form1Controls &controls, Declaration &declaration,
                           StepListModel &steps, StepEditing &stepEditing, PcControl &pcControl,
                           HiTimer &timer, const LiveRecording &recording);
    ~EmulatorPanelPresenter();

    PcEmulator &pcEmulator() { return *pcEmulator_; }
    SequenceEmulation &sequenceEmulation() { return *sequenceEmulation_; }
    // Set while the dialog is open.
    const QPointer<DialogTestSequence> &dialogTestSequence() const { return dialogTestSequence_; }

private:
    std::unique_ptr<EmulatorPanelView> view_;
    std::unique_ptr<PcEmulator> pcEmulator_;
    std::unique_ptr<SequenceEmulation> sequenceEmulation_;
    QPointer<DialogTestSequence> dialogTestSequence_;
};

} // namespace seq
