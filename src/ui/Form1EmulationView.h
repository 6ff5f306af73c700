#pragma once

// The main window as the PC sequence emulator and the board's sequence
// player see it: the port guards, the two toggles, the timer HiTimer1, the
// step walk and step senders of the channel panel, CommandStop, and the
// dialog DialogTestSequence.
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
    bool requirePort() override;
    bool emulatorToggle() const override;
    void setTimerEnabled(bool enabled) override;

    // PcEmulatorWindow.
    bool PortOpen() const override;
    void setEmulatorToggleSilently(bool on) override;
    void CommandUp() override;
    void ShowStep(int step) override;
    void SendStep(int step) override;
    int timerInterval() const override;
    void setTimerInterval(int milliseconds) override;
    bool timerEnabled() const override;

    // SequenceEmulationWindow.
    void sendByte(std::uint8_t value) override;
    bool pcControlToggle() const override;
    void setPcControlToggle(bool on) override;
    void setEmulatorToggle(bool on) override;
    void CommandStop() override;
    void inform(const QString &title, const QString &text) override;
    void setEditingEnabled(bool enabled) override;
    void showSequenceDialog() override;

private:
    Form1 &form_;
};

} // namespace seq
