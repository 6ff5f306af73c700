/*
 * Asks how to turn a sound into steps for one channel, and hands the answers back without making
 * the steps. The constructor fills each control from a Values and only then connects them, so
 * building the dialog emits no choiceChanged. Afterwards a change to an input emits that signal;
 * its receiver can read values() and answer through showSummary(), which touches no input and so
 * starts no further round. Accepting or rejecting only closes the dialog with that result.
 */
#include "ui/MotionFromSoundDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace seq {

namespace {

// The range goes in before the value because a spin box clamps to its current range, and the
// default one starts at 0: -20 set first would become 0. The arrows move by 0.5, but one decimal
// lets a typed 10.3 stand.
QDoubleSpinBox *angleBox(QWidget *parent, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(-64.0, 63.5);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" \u00B0"));
    box->setValue(value);
    return box;
}

// With the default range of 0 to 99, a value of 250 set before setRange would be cut to 99. A
// value above `most` ends at `most`.
QSpinBox *msBox(QWidget *parent, int most, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, most);
    box->setSuffix(QStringLiteral(" ms"));
    box->setValue(value);
    return box;
}

} // namespace

MotionFromSoundDialog::MotionFromSoundDialog(const QStringList &channels, const Values &values,
                                             bool canTakeSelection, QWidget *parent)
    : QDialog(parent)
    , channel_(new QComboBox(this))
    , closed_(angleBox(this, values.closedDegrees))
    , open_(angleBox(this, values.openDegrees))
    , part_(new QComboBox(this))
    , band_(new QComboBox(this))
    , attack_(msBox(this, 1000, values.attackMs))
    , release_(msBox(this, 2000, values.releaseMs))
    , tolerance_(new QDoubleSpinBox(this))
    , summary_(new QLabel(this))
{
    setObjectName(QStringLiteral("MotionFromSoundDialog"));
    setWindowTitle(tr("Motion from Sound"));

    channel_->setObjectName(QStringLiteral("MotionChannel"));
    channel_->addItems(channels);
    // An index past the list falls back to the last channel: with 8 channels, 12 selects index 7.
    channel_->setCurrentIndex(std::clamp(values.channel, 0, int(channels.size()) - 1));
    channel_->setAccessibleName(tr("Channel"));
    closed_->setObjectName(QStringLiteral("MotionClosedAngle"));
    closed_->setAccessibleName(tr("Closed angle"));
    closed_->setToolTip(tr("Where the channel stands while the sound is quiet"));
    open_->setObjectName(QStringLiteral("MotionOpenAngle"));
    open_->setAccessibleName(tr("Open angle"));
    open_->setToolTip(tr("Where the channel stands while the sound is loud"));
    part_->setObjectName(QStringLiteral("MotionPart"));
    part_->setAccessibleName(tr("Part of the sound"));
    part_->addItem(tr("Under the selected steps"));
    part_->addItem(tr("The whole sound"));
    // Without a usable selection the choice is forced to the whole sound and locked, so values()
    // then returns wholeSound true even if it came in false. Index 1 must stay the whole sound, as
    // values() tests for it.
    part_->setCurrentIndex(values.wholeSound || !canTakeSelection ? 1 : 0);
    part_->setEnabled(canTakeSelection);
    band_->setObjectName(QStringLiteral("MotionBand"));
    band_->setAccessibleName(tr("Band"));
    band_->addItem(tr("Voice (300 to 3000 Hz)"));
    band_->addItem(tr("Whole band (music)"));
    // The order of the two items is the encoding: index 0 is voice here and in values().
    band_->setCurrentIndex(values.voiceBand ? 0 : 1);
    attack_->setObjectName(QStringLiteral("MotionAttack"));
    attack_->setAccessibleName(tr("Attack"));
    attack_->setToolTip(tr("How long it takes to open, ending where the sound is loud"));
    release_->setObjectName(QStringLiteral("MotionRelease"));
    release_->setAccessibleName(tr("Release"));
    release_->setToolTip(tr("How long it takes to close after the sound"));
    tolerance_->setObjectName(QStringLiteral("MotionTolerance"));
    tolerance_->setAccessibleName(tr("Tolerance"));
    tolerance_->setToolTip(tr("How far the steps may stray from the motion the sound asks "
                              "for: more makes fewer steps"));
    tolerance_->setRange(0.0, 20.0);
    tolerance_->setDecimals(1);
    tolerance_->setSingleStep(0.1);
    tolerance_->setSuffix(QStringLiteral(" \u00B0"));
    tolerance_->setValue(values.toleranceDegrees);
    summary_->setObjectName(QStringLiteral("MotionSummary"));
    summary_->setAccessibleName(tr("Steps made"));
    summary_->setWordWrap(true);
    // A word-wrapped label can shrink to a narrow column; room for 48 letters keeps the lines
    // readable.
    summary_->setMinimumWidth(summary_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);

    auto *form = new QFormLayout;
    // Passing the label as text makes the field its buddy, so the marked letter moves the focus
    // there. The letters must differ: Channel has C, so "Closed angle" uses L.
    form->addRow(tr("&Channel"), channel_);
    form->addRow(tr("C&losed angle"), closed_);
    form->addRow(tr("&Open angle"), open_);
    form->addRow(tr("&Part of the sound"), part_);
    form->addRow(tr("&Band"), band_);
    form->addRow(tr("&Attack"), attack_);
    form->addRow(tr("&Release"), release_);
    form->addRow(tr("&Tolerance"), tolerance_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    make_ = buttons->addButton(tr("Make Steps"), QDialogButtonBox::AcceptRole);
    make_->setObjectName(QStringLiteral("MotionMake"));
    make_->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("MotionCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(summary_);
    column->addWidget(buttons);

    // One signal without arguments serves all inputs. Typing counts too: entering 250 in a time
    // box can emit for 2, 25 and 250, so the receiver should expect quick repeats.
    const auto changed = [this] { Q_EMIT choiceChanged(); };
    connect(channel_, &QComboBox::currentIndexChanged, this, changed);
    connect(part_, &QComboBox::currentIndexChanged, this, changed);
    connect(band_, &QComboBox::currentIndexChanged, this, changed);
    for (QDoubleSpinBox *box : {closed_, open_, tolerance_})
        connect(box, &QDoubleSpinBox::valueChanged, this, changed);
    for (QSpinBox *box : {attack_, release_})
        connect(box, &QSpinBox::valueChanged, this, changed);
}

MotionFromSoundDialog::Values MotionFromSoundDialog::values() const
{
    Values v;
    v.channel = channel_->currentIndex();
    v.closedDegrees = closed_->value();
    v.openDegrees = open_->value();
    v.wholeSound = part_->currentIndex() == 1;
    v.voiceBand = band_->currentIndex() == 0;
    v.attackMs = attack_->value();
    v.releaseMs = release_->value();
    v.toleranceDegrees = tolerance_->value();
    return v;
}

// `canMake` false greys out the accepting button, while Cancel stays usable.
void MotionFromSoundDialog::showSummary(const QString &text, bool canMake)
{
    summary_->setText(text);
    make_->setEnabled(canMake);
}

} // namespace seq
