#pragma once

// What the controller sequence emulation needs of the main window (its two
// toggles, messages, enabling, and the dialog to show) and of the dialog
// DialogTestSequence. The windows implement these over their controls; tests
// implement them with fakes.

#include <QString>

namespace seq {

class SequenceEmulationWindow {
public:
    virtual ~SequenceEmulationWindow() = default;

    // The toggles CWButtonMainOnOff and CWButtonEmuPC. Setting one raises its
    // value-change handling when the value changes.
    virtual bool pcControlToggle() const = 0;
    virtual void setPcControlToggle(bool on) = 0;
    virtual bool emulatorToggle() const = 0;
    virtual void setEmulatorToggle(bool on) = 0;

    // A message box with the information icon and one OK button.
    virtual void inform(const QString &title, const QString &text) = 0;
    // Enables or disables the main window, its editing frames and the step list.
    virtual void setEditingEnabled(bool enabled) = 0;
    // Shows DialogTestSequence modeless (or brings it forward when it is open).
    virtual void showSequenceDialog() = 0;
};

class SequenceEmulationDialog {
public:
    virtual ~SequenceEmulationDialog() = default;

    // Text of the name box TextSeqName(i).
    virtual void setSequenceName(int sequence, const QString &name) = 0;
    // Back colour of TextSeqName(i): the highlight, or the dialog's own colour.
    virtual void setHighlighted(int sequence, bool highlighted) = 0;
};

} // namespace seq
