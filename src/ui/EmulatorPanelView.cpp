/*
 * Carries out the controllers' requests on the main window: toggles are read from and written to
 * its buttons, messages and the enabling of editing go to the form. No state is copied, so an
 * answer is the widget's value at that moment.
 */
#include "ui/EmulatorPanelPresenter.h"

#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

namespace seq {

EmulatorPanelView::EmulatorPanelView(Form1 &form, Form1Controls &controls,
                                     const QPointer<DialogTestSequence> &openDialog)
    : form_(form)
    , ui_(controls)
    , openDialog_(openDialog)
{
}

bool EmulatorPanelView::emulatorToggle() const
{
    return ui_.CWButtonEmuPC->value();
}

void EmulatorPanelView::setEmulatorToggleSilently(bool on)
{
    ui_.CWButtonEmuPC->setValueSilently(on);
}

bool EmulatorPanelView::pcControlToggle() const
{
    return ui_.CWButtonMainOnOff->value();
}

void EmulatorPanelView::setPcControlToggle(bool on)
{
    ui_.CWButtonMainOnOff->setValue(on);
}

void EmulatorPanelView::setEmulatorToggle(bool on)
{
    ui_.CWButtonEmuPC->setValue(on);
}

void EmulatorPanelView::inform(const QString &title, const QString &text)
{
    form_.inform(title, text);
}

void EmulatorPanelView::setEditingEnabled(bool enabled)
{
    form_.setEditingEnabled(enabled);
}

void EmulatorPanelView::showSequenceDialog()
{
    // The pointer is null once the dialog is deleted; the signal then leaves creating a new one to
    // the presenter.
    if (DialogTestSequence *open = openDialog_) {
        open->raise();
        open->activateWindow();
        return;
    }
    Q_EMIT sequenceDialogWanted();
}

} // namespace seq
