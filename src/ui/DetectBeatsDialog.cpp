/*
 * Lets the user pick a sensitivity and shows what a detection at that value would add. A move of
 * the slider updates the number beside it and emits sensitivityChosen(); the owner then reports
 * back through showFound() and showTempo(), which also decide whether markers can be added and
 * whether the tempo choice is offered. Nothing is detected or changed here: after acceptance the
 * owner reads sensitivity() and tempoUsed().
 */
#include "ui/DetectBeatsDialog.h"

#include "audio/OnsetDetection.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace seq {

DetectBeatsDialog::DetectBeatsDialog(int sensitivity, QWidget *parent)
    : QDialog(parent)
    , slider_(new QSlider(Qt::Horizontal, this))
    , value_(new QLabel(this))
    , summary_(new QLabel(this))
    , tempo_(new QLabel(this))
    , useTempo_(new QCheckBox(tr("&Use as the tempo of the beat grid"), this))
{
    setObjectName(QStringLiteral("DetectBeatsDialog"));
    setWindowTitle(tr("Detect Beats"));
    auto *label = new QLabel(tr("&Sensitivity"), this);
    label->setBuddy(slider_);
    slider_->setObjectName(QStringLiteral("DetectBeatsSensitivity"));
    slider_->setAccessibleName(tr("Sensitivity"));
    slider_->setToolTip(tr("Higher finds quieter beats too; the dotted lines on the waveform "
                           "show the markers it would add"));
    // The range must be set before the value: a slider starts at 0 to 99 and would cut a
    // sensitivity of 100 down to 99.
    slider_->setRange(audio::OnsetAnalysis::kLeastSensitive, audio::OnsetAnalysis::kMostSensitive);
    slider_->setPageStep(10);
    slider_->setValue(sensitivity);
    value_->setObjectName(QStringLiteral("DetectBeatsSensitivityValue"));
    // Reads the slider back instead of using the argument, so a value cut to the range is shown as
    // it really is.
    value_->setNum(slider_->value());
    // Room for three digits keeps the slider from changing length when the number goes from 99 to
    // 100.
    value_->setMinimumWidth(value_->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    summary_->setObjectName(QStringLiteral("DetectBeatsSummary"));
    summary_->setAccessibleName(tr("Beats found"));
    summary_->setMinimumWidth(
        summary_->fontMetrics().horizontalAdvance(tr("No beats found at this sensitivity")));

    tempo_->setObjectName(QStringLiteral("DetectBeatsTempo"));
    tempo_->setAccessibleName(tr("Tempo"));
    // The tempo line and its check box stay hidden until showTempo() brings a tempo.
    tempo_->hide();
    useTempo_->setObjectName(QStringLiteral("DetectBeatsUseTempo"));
    useTempo_->setAccessibleName(tr("Use as the tempo of the beat grid"));
    useTempo_->setToolTip(tr("Set \"Tempo (BPM)\" to this tempo, its first beat on the first "
                             "marker added, in the same undo step as the markers"));
    useTempo_->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The accept role makes a click emit accepted, which closes the dialog through accept().
    add_ = buttons->addButton(tr("Add Markers"), QDialogButtonBox::AcceptRole);
    add_->setObjectName(QStringLiteral("DetectBeatsAdd"));
    add_->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("DetectBeatsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(summary_);
    column->addWidget(tempo_);
    column->addWidget(useTempo_);
    column->addWidget(buttons);

    // Connected after the first setValue(), so construction emits no sensitivityChosen(); the
    // owner has to run the detection for the starting value itself.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        value_->setNum(value);
        Q_EMIT sensitivityChosen(value);
    });
}

bool DetectBeatsDialog::tempoUsed() const
{
    // isVisibleTo() ignores whether the dialog itself is shown, so the answer still holds after
    // accept() has hidden it. The check box keeps its tick while hidden, so the tick alone would
    // not do.
    return useTempo_->isVisibleTo(this) && useTempo_->isChecked();
}

int DetectBeatsDialog::sensitivity() const
{
    return slider_->value();
}

void DetectBeatsDialog::showFound(int adding, int marked)
{
    // With 0 and 0 the text says that no beats were found; 0 and 3 gives "0 markers to add, 3
    // beats already marked"; 1 and 0 gives "1 marker to add".
    QString text;
    if (adding == 0 && marked == 0)
        text = tr("No beats found at this sensitivity");
    else
        text = adding == 1 ? tr("1 marker to add") : tr("%1 markers to add").arg(adding);
    if (marked > 0)
        text += marked == 1 ? tr(", 1 beat already marked")
                            : tr(", %1 beats already marked").arg(marked);
    summary_->setText(text);
    // Beats that are all marked already leave nothing to add, so the button is off then too.
    add_->setEnabled(adding > 0);
}

void DetectBeatsDialog::showTempo(std::optional<double> bpm)
{
    tempo_->setVisible(bpm.has_value());
    useTempo_->setVisible(bpm.has_value());
    // Rounds to a whole number for display only, so 119.6 reads as 120. Without a tempo the text
    // is cleared as well as hidden.
    tempo_->setText(bpm ? tr("Tempo: about %1 BPM").arg(std::lround(*bpm)) : QString());
}

} // namespace seq
