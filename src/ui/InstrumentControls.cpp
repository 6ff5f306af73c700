/*
 * Builds small value controls on Qt's own widgets and decides when a change is announced. CWSlide
 * and CWButton listen to the change signal of the Qt control and pass it on as valueChanged unless
 * a flag mutes the relay. After muting it, CWSlide::setValue raises the signal itself, while
 * CWButton::setValueSilently does not. CWSlide and CWProgressBar clamp a value given to their
 * setters before Qt sees it.
 */
#include "ui/InstrumentControls.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace seq {

CWSlide::CWSlide(int index, QWidget *parent)
    : QWidget(parent)
    , index_(index)
    , caption_(new QLabel(this))
    , slider_(new QSlider(Qt::Vertical, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    caption_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption_);
    layout->addWidget(slider_, 1, Qt::AlignHCenter);
    slider_->setPageStep(8);
    slider_->setTickPosition(QSlider::TicksBothSides);
    slider_->setTickInterval(32);
    // The range comes before the value: a QSlider starts at 0 to 99 and would cut 128 down to 99.
    // The signal is connected later still, so construction raises nothing.
    applyRange();
    slider_->setValue(128);
    setFocusProxy(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        if (!settingFromCode_)
            Q_EMIT valueChanged(index_, v);
    });
}

int CWSlide::value() const
{
    return slider_->value();
}

void CWSlide::setValue(int value)
{
    const int low = axisMinimum_;
    const int high = std::max(axisMinimum_, axisMaximum_);
    const int kept = std::clamp(value, low, high);
    // Mutes the relay from slider_, which would make a changed value arrive twice. With the axis 1
    // to 255, a value of 300 is announced once, as 255.
    settingFromCode_ = true;
    slider_->setValue(kept);
    settingFromCode_ = false;
    Q_EMIT valueChanged(index_, slider_->value());
}

QString CWSlide::caption() const
{
    return caption_->text();
}

void CWSlide::setCaption(const QString &caption)
{
    caption_->setText(caption);
}

void CWSlide::setAxisMinimum(int minimum)
{
    axisMinimum_ = minimum;
    applyRange();
}

void CWSlide::setAxisMaximum(int maximum)
{
    // Stored as given, even below the minimum, so the final range does not depend on which limit
    // is set first. The signals can: from 300..400 at 350 to 1..255, maximum first passes through
    // 300 and then 255, minimum first goes straight to 255.
    axisMaximum_ = maximum;
    applyRange();
}

void CWSlide::applyRange()
{
    // An axis whose minimum lies above its maximum collapses to its minimum.
    // A new axis that moves the value raises valueChanged, as a move from
    // code does.
    slider_->setRange(axisMinimum_, std::max(axisMinimum_, axisMaximum_));
}

CWProgressBar::CWProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 1);
    setValue(0);
    setTextVisible(false);
}

void CWProgressBar::setAxisMaximum(int maximum)
{
    setRange(0, std::max(maximum, 0));
}

void CWProgressBar::setProgress(int value)
{
    // QProgressBar ignores a value outside its range, so without the clamp 12 of 10 would leave
    // the old bar standing instead of a full one.
    setValue(std::clamp(value, minimum(), maximum()));
}

CWButton::CWButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setCheckable(true);
    setStyleSheet(QStringLiteral("QPushButton:checked { background-color: #4caf50; color: white; "
                                 "font-weight: bold; }"));
    // Every change of the checked state raises the event once: a click, the
    // Space key, the accessibility actions (Toggle calls toggle(), Press
    // clicks) and setValue alike.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (!silent_)
            Q_EMIT valueChanged(checked);
    });
}

void CWButton::setValue(bool value)
{
    setChecked(value);
}

void CWButton::setValueSilently(bool value)
{
    // The old state is put back rather than false, so a nested call does not end the silence of
    // the outer one. Only valueChanged is held back; Qt's toggled still goes out.
    const bool wasSilent = std::exchange(silent_, true);
    setChecked(value);
    silent_ = wasSilent;
}

CWNumEdit::CWNumEdit(QWidget *parent)
    : QSpinBox(parent)
{
    setAlignment(Qt::AlignRight);
    setAccelerated(true);
}

} // namespace seq
