#include "ui/Form1EmulationView.h"

#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

namespace seq {

Form1EmulationView::Form1EmulationView(Form1 &form)
    : form_(form)
{
}

bool Form1EmulationView::emulatorToggle() const
{
    return form_.CWButtonEmuPC->value();
}

void Form1EmulationView::setEmulatorToggleSilently(bool on)
{
    form_.CWButtonEmuPC->setValueSilently(on);
}

bool Form1EmulationView::pcControlToggle() const
{
    return form_.CWButtonMainOnOff->value();
}

void Form1EmulationView::setPcControlToggle(bool on)
{
    form_.CWButtonMainOnOff->setValue(on);
}

void Form1EmulationView::setEmulatorToggle(bool on)
{
    form_.CWButtonEmuPC->setValue(on);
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
    if (DialogTestSequence *open = form_.dialogTestSequence) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new DialogTestSequence(*form_.sequenceEmulation, &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    form_.dialogTestSequence = dialog;
    dialog->show();
}

} // namespace seq
