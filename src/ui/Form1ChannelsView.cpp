/*
 * Passes the controllers' reads and writes straight to the main window's widgets, and their
 * messages and offset reports to the window itself. It keeps no copy of any value, so a read
 * returns what the widget holds at that moment.
 */
#include "ui/Form1ChannelsView.h"

#include "ui/Form1.h"

#include <QCheckBox>
#include <QLabel>

namespace seq {

// Keeps plain references and owns neither object, so both have to outlive the calls made through
// this view.
Form1ChannelsView::Form1ChannelsView(Form1 &form, Form1Controls &controls)
    : form_(form)
    , ui_(controls)
{
}

void Form1ChannelsView::setSliderValue(int channel, int value)
{
    // An index outside the panel is ignored, so the array is not read past its end.
    if (channel >= 0 && channel < kChannels)
        ui_.CWSlide1[channel]->setValue(value);
}

QString Form1ChannelsView::boxText(int box) const
{
    // With 12 channels, boxes 0 to 23 exist; box 24 gives a null string, which isEmpty() treats
    // like an empty box.
    return box >= 0 && box < 2 * kChannels ? ui_.channelBoxes[box]->text() : QString();
}

void Form1ChannelsView::setBoxText(int box, const QString &text)
{
    if (box >= 0 && box < 2 * kChannels)
        ui_.channelBoxes[box]->setText(text);
}

int Form1ChannelsView::stepDuration() const
{
    return ui_.CWNumEditTimeStep->value();
}

void Form1ChannelsView::setStepDuration(int milliseconds)
{
    ui_.CWNumEditTimeStep->setValue(milliseconds);
}

void Form1ChannelsView::setStepLabel(const QString &text)
{
    ui_.LabelStep->setText(text);
}

void Form1ChannelsView::setSequenceLabel(const QString &text)
{
    ui_.LabelSeq->setText(text);
}

void Form1ChannelsView::setSequenceNameLabel(const QString &text)
{
    ui_.LabelSequenceName->setText(text);
}

void Form1ChannelsView::setOffsetCaption(const QString &text)
{
    ui_.CommandOffset->setText(text);
}

void Form1ChannelsView::setOffsetLabel(const QString &text)
{
    ui_.LabelOffset->setText(text);
}

void Form1ChannelsView::setCopyTargetText(const QString &text)
{
    ui_.TextCopySequence->setText(text);
}

bool Form1ChannelsView::shiftEnabled() const
{
    return ui_.CheckShift->isChecked();
}

void Form1ChannelsView::inform(const QString &title, const QString &text)
{
    form_.inform(title, text);
}

void Form1ChannelsView::showOffsetReport(const OffsetReport &report)
{
    form_.showOffsetReport(report);
}

} // namespace seq
