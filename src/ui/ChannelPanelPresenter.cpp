/*
 * Builds the controllers of the channel panel and answers their view calls by reading or writing
 * the window's controls. Step, sequence and offset captions pass through the shared
 * CaptionPresenter, while messages and the offset report go to the main window. User events travel
 * the other way, from the controls into the controllers, once connectControls() has run.
 */
#include "ui/ChannelPanelPresenter.h"

#include "controllers/LinkChannelOutput.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/CaptionPresenter.h"
#include "ui/Form1.h"

#include <QCheckBox>
#include <QLabel>

namespace seq {

// The initialisers depend on their order: the channel controls need the output, and step editing
// and navigation need the channel controls. The controllers receive *this while it is still being
// built, so their constructors must not count on a view that is ready.
ChannelPanelPresenter::ChannelPanelPresenter(Form1 &window, Form1Controls &controls,
                                             CaptionPresenter &captions, Declaration &declaration,
                                             StepListModel &steps, Link &link, EditHistory &history)
    : form_(window)
    , ui_(controls)
    , captions_(captions)
    , channelOutput_(std::make_unique<LinkChannelOutput>(link))
    , channelControls_(
          std::make_unique<ChannelControls>(steps, declaration.config, *this, *channelOutput_))
    , stepEditing_(std::make_unique<StepEditing>(declaration.store, steps, *this, *channelControls_,
                                                 history))
    , sequenceNavigation_(std::make_unique<SequenceNavigation>(declaration.store, declaration.edit,
                                                               declaration.config, steps, *this,
                                                               *channelControls_, history))
{
    // Comes last because the handlers take the controllers' pointers, which must be set by then.
    connectControls();
}

// Members go in reverse order of declaration: navigation and step editing first, then the channel
// controls they were given, then the output.
ChannelPanelPresenter::~ChannelPanelPresenter() = default;

void ChannelPanelPresenter::setSliderValue(int channel, int value)
{
    // A channel outside 0 to kChannels - 1 is ignored. connectControls() listens to this slider,
    // so a change that emits valueChanged comes back to the channel controls.
    if (channel >= 0 && channel < kChannels)
        ui_.CWSlide1[channel]->setValue(value);
}

QString ChannelPanelPresenter::boxText(int box) const
{
    // There are two boxes for each channel, so with 12 channels the numbers run from 0 to 23; 24
    // or -1 gives a null string.
    return box >= 0 && box < 2 * kChannels ? ui_.channelBoxes[box]->text() : QString();
}

void ChannelPanelPresenter::setBoxText(int box, const QString &text)
{
    if (box >= 0 && box < 2 * kChannels)
        ui_.channelBoxes[box]->setText(text);
}

int ChannelPanelPresenter::stepDuration() const
{
    return ui_.CWNumEditTimeStep->value();
}

void ChannelPanelPresenter::setStepDuration(int milliseconds)
{
    ui_.CWNumEditTimeStep->setValue(milliseconds);
}

void ChannelPanelPresenter::setStepLabel(const QString &text)
{
    captions_.showStep(text);
}

void ChannelPanelPresenter::setSequenceLabel(const QString &text)
{
    captions_.showSequence(text);
}

void ChannelPanelPresenter::setSequenceNameLabel(const QString &text)
{
    captions_.showSequenceName(text);
}

void ChannelPanelPresenter::setOffsetCaption(const QString &text)
{
    captions_.showOffsetCaption(text);
}

void ChannelPanelPresenter::setOffsetLabel(const QString &text)
{
    captions_.showOffset(text);
}

void ChannelPanelPresenter::setCopyTargetText(const QString &text)
{
    ui_.TextCopySequence->setText(text);
}

bool ChannelPanelPresenter::shiftEnabled() const
{
    return ui_.CheckShift->isChecked();
}

void ChannelPanelPresenter::inform(const QString &title, const QString &text)
{
    form_.inform(title, text);
}

void ChannelPanelPresenter::showOffsetReport(const OffsetReport &report)
{
    form_.showOffsetReport(report);
}

} // namespace seq
