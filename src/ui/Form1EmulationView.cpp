#include "ui/Form1EmulationView.h"

#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

namespace seq {

Form1EmulationView::Form1EmulationView(Form1 &form)
    : form_(form)
{
}

bool Form1EmulationView::PortOpen() const
{
    return form_.link->PortOpen();
}

bool Form1EmulationView::requirePort()
{
    return form_.link->requirePort();
}

bool Form1EmulationView::emulatorToggle() const
{
    return form_.CWButtonEmuPC->value();
}

void Form1EmulationView::setTimerEnabled(bool enabled)
{
    form_.HiTimer1->setEnabled(enabled);
}

void Form1EmulationView::setEmulatorToggleSilently(bool on)
{
    form_.CWButtonEmuPC->setValueSilently(on);
}

void Form1EmulationView::CommandUp()
{
    form_.stepEditing->CommandUp();
}

void Form1EmulationView::ShowStep(int step)
{
    form_.channelControls->ShowStep(step);
}

void Form1EmulationView::SendStep(int step)
{
    form_.channelControls->SendStep(step);
}

int Form1EmulationView::timerInterval() const
{
    return form_.HiTimer1->interval();
}

void Form1EmulationView::setTimerInterval(int milliseconds)
{
    form_.HiTimer1->setInterval(milliseconds);
}

bool Form1EmulationView::timerEnabled() const
{
    return form_.HiTimer1->enabled();
}

void Form1EmulationView::sendByte(std::uint8_t value)
{
    form_.link->sendByte(value);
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

void Form1EmulationView::CommandStop()
{
    form_.pcControl->CommandStop();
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
