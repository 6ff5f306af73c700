/*
 * Writes and reads the texts of six captions straight in the window's controls, keeping no copy.
 * The setters each replace one text. captions() reads all six back as a list, and showCaptions()
 * feeds such a list through the same setters.
 */
#include "ui/CaptionPresenter.h"

#include "data/SequenceData.h"
#include "ui/Form1Controls.h"

#include <QLabel>

namespace seq {

CaptionPresenter::CaptionPresenter(Form1Controls &controls)
    : ui_(controls)
{
}

void CaptionPresenter::showSequence(const QString &caption)
{
    ui_.LabelSeq->setText(caption);
}

void CaptionPresenter::showSequenceName(const QString &caption)
{
    ui_.LabelSequenceName->setText(caption);
}

void CaptionPresenter::showStep(const QString &caption)
{
    ui_.LabelStep->setText(caption);
}

void CaptionPresenter::showBytes(const QString &caption)
{
    ui_.LabelByte->setText(caption);
}

void CaptionPresenter::showOffsetCaption(const QString &caption)
{
    ui_.CommandOffset->setText(caption);
}

void CaptionPresenter::showOffset(const QString &caption)
{
    ui_.LabelOffset->setText(caption);
}

void CaptionPresenter::showClearAll()
{
    // Only the sequence and step captions change here; the name, byte count and offset captions
    // keep their texts.
    showSequence(sequenceLabelText(0));
    showStep(stepLabelCleared());
}

QStringList CaptionPresenter::captions() const
{
    return {ui_.LabelSeq->text(),  ui_.LabelSequenceName->text(), ui_.LabelStep->text(),
            ui_.LabelByte->text(), ui_.CommandOffset->text(),     ui_.LabelOffset->text()};
}

void CaptionPresenter::showCaptions(const QStringList &captions)
{
    // The positions must match the list captions() builds. value() gives an empty string past the
    // end, so a shorter list blanks the remaining captions instead of failing.
    showSequence(captions.value(0));
    showSequenceName(captions.value(1));
    showStep(captions.value(2));
    showBytes(captions.value(3));
    showOffsetCaption(captions.value(4));
    showOffset(captions.value(5));
}

} // namespace seq
