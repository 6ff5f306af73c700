#include "ui/Form1ChannelsView.h"

#include "ui/Form1.h"

#include <QCheckBox>
#include <QLabel>

namespace seq {

Form1ChannelsView::Form1ChannelsView(Form1 &form)
    : form_(form)
{
}

void Form1ChannelsView::setSliderValue(int channel, int value)
{
    if (channel >= 0 && channel < kChannels)
        form_.CWSlide1[channel]->setValue(value);
}

QString Form1ChannelsView::boxText(int box) const
{
    return box >= 0 && box < 2 * kChannels ? form_.Text1[box]->text() : QString();
}

void Form1ChannelsView::setBoxText(int box, const QString &text)
{
    if (box >= 0 && box < 2 * kChannels)
        form_.Text1[box]->setText(text);
}

int Form1ChannelsView::stepDuration() const
{
    return form_.CWNumEditTimeStep->value();
}

void Form1ChannelsView::setStepDuration(int milliseconds)
{
    form_.CWNumEditTimeStep->setValue(milliseconds);
}

void Form1ChannelsView::setStepLabel(const QString &text)
{
    form_.LabelStep->setText(text);
}

void Form1ChannelsView::setSequenceLabel(const QString &text)
{
    form_.LabelSeq->setText(text);
}

void Form1ChannelsView::setSequenceNameLabel(const QString &text)
{
    form_.LabelSequenceName->setText(text);
}

void Form1ChannelsView::setOffsetCaption(const QString &text)
{
    form_.CommandOffset->setText(text);
}

void Form1ChannelsView::setOffsetLabel(const QString &text)
{
    form_.LabelOffset->setText(text);
}

void Form1ChannelsView::setCopyTargetText(const QString &text)
{
    form_.TextCopySequence->setText(text);
}

bool Form1ChannelsView::shiftEnabled() const
{
    return form_.CheckShift->isChecked();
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
