/*
 * Passes the controllers' calls straight on to the main window and its two toggle buttons. It
 * holds only references, so the window, its controls and its dialog pointer must outlive any call
 * made here. Asked for the dialog, it raises the open one or emits a signal for a receiver to
 * create it.
 */
#include "ui/Form1EmulationView.h"

#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

namespace seq {

Form1EmulationView::Form1EmulationView(Form1 &form, Form1Controls &controls,
                                       const QPointer<DialogTestSequence> &openDialog)
    : form_(form)
    , ui_(controls)
    , openDialog_(openDialog)
{
}

bool Form1EmulationView::emulatorToggle() const
{
    return ui_.CWButtonEmuPC->value();
}

void Form1EmulationView::setEmulatorToggleSilently(bool on)
{
    ui_.CWButtonEmuPC->setValueSilently(on);
}

bool Form1EmulationView::pcControlToggle() const
{
    return ui_.CWButtonMainOnOff->value();
}

void Form1EmulationView::setPcControlToggle(bool on)
{
    ui_.CWButtonMainOnOff->setValue(on);
}

void Form1EmulationView::setEmulatorToggle(bool on)
{
    ui_.CWButtonEmuPC->setValue(on);
}

void Form1EmulationView::inform(const QString &title, const QString &text)
{
    form_.inform(title, text);
}

void Form1EmulationView::setEditingEnabled(bool enabled)
{
    form_.setEditingEnabled(enabled);
}

void Form1EmulationView::showSequenceDialog()
{
    // The reference leads to the window's own QPointer, so each call sees the present dialog, or
    // null once that has been destroyed.
    if (DialogTestSequence *open = openDialog_) {
        open->raise();
        open->activateWindow();
        return;
    }
    Q_EMIT sequenceDialogWanted();
}

} // namespace seq
