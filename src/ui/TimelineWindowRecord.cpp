// "Record" and "Recording tolerance (°)" of the timeline window.

#include "ui/TimelineWindow.h"

#include "controllers/TimelinePlayer.h"
#include "ui/TimelineAudio.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

namespace seq {

namespace {

// Builds the row for recording and guards how a recording begins and ends. The button and its key
// both end in recordToggled, which asks for a refusal first, then stops the play, and only then
// announces the recording. The tolerance lives in its spin box: it is loaded from the settings
// once and written back at each change. One label serves both for a refusal's reason and for the
// note about the missing port.
constexpr double kDefaultTolerance = 1.0; // degrees
constexpr double kLoosestTolerance = 90.0;

} // namespace

QString timelineRecordingToleranceKey()
{
    return QStringLiteral("timeline/recordingTolerance");
}

double TimelineWindow::recordingTolerance() const
{
    return tolerance_->value();
}

// Must run after buildPlayBar, which makes loop_: the tab order below starts from it.
QLayout *TimelineWindow::buildRecordBar()
{
    record_ = new QPushButton(tr("Record"), this);
    record_->setObjectName(QStringLiteral("TimelineRecord"));
    record_->setAccessibleName(tr("Record"));
    record_->setToolTip(addButtonKey(
        record_, QStringLiteral("TimelineRecordAction"), QKeySequence(Qt::Key_R),
        tr("Record a move: while on, what the sliders, number boxes and gamepad send the board "
           "is kept; off turns it into steps after the selected step")));
    record_->setCheckable(true);
    connect(record_, &QPushButton::toggled, this, &TimelineWindow::recordToggled);

    auto *label = new QLabel(tr("Recording tolerance (\u00B0)"), this);
    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setObjectName(QStringLiteral("TimelineRecordTolerance"));
    tolerance_->setAccessibleName(tr("Recording tolerance (\u00B0)"));
    tolerance_->setToolTip(tr("How far, in degrees, the steps made from a recording may stray "
                              "from the move: more makes fewer steps"));
    tolerance_->setRange(0.0, kLoosestTolerance);
    tolerance_->setDecimals(1);
    tolerance_->setSingleStep(0.1);
    label->setBuddy(tolerance_);
    // Set after the range, so that a stored 200 is cut to 90, and before the connection, so that
    // loading writes nothing back to the settings.
    tolerance_->setValue(
        settings_.value(timelineRecordingToleranceKey(), kDefaultTolerance).toDouble());
    connect(tolerance_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { settings_.setValue(timelineRecordingToleranceKey(), value); });

    recordNote_ = new QLabel(this);
    recordNote_->setObjectName(QStringLiteral("TimelineRecordNote"));
    recordNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    recordNote_->hide();

    // Next to the play's buttons for the keyboard too.
    setTabOrder(loop_, record_);
    setTabOrder(record_, tolerance_);

    auto *bar = new QHBoxLayout;
    bar->addWidget(record_);
    bar->addWidget(label);
    bar->addWidget(tolerance_);
    bar->addWidget(recordNote_, 1);
    return bar;
}

// Runs at every change of the button's state, by click, key or code, so setChecked() on record_
// begins or ends a recording as well.
void TimelineWindow::recordToggled(bool on)
{
    if (on && recordRefusal_) {
        const QString refused = recordRefusal_();
        if (!refused.isEmpty()) {
            // Without the blocker, setChecked(false) would call this method again with `on` false
            // and emit recordingStopped for a recording that never began. The refusal returns
            // before the player is touched, so a running play goes on.
            const QSignalBlocker quiet(record_);
            record_->setChecked(false);
            recordNote_->setText(refused);
            recordNote_->show();
            return;
        }
    }
    // The play's steps would drive the channels the move is performed on,
    // and land in the recording: it waits until the recording has ended.
    // With a sound loaded, the sound and the cursor run meanwhile, sending
    // nothing, and stop before the recording becomes steps.
    if (on)
        player_.stop();
    // Space and the plot's play key ask play_ for its enabled state too, so this one line holds
    // off all three ways to start the play.
    play_->setEnabled(!on);
    if (!on) {
        recordNote_->hide();
        if (audio_)
            audio_->followRecording(false);
        Q_EMIT recordingStopped();
        return;
    }
    // Starting and ending mirror each other: the signal goes out before the sound starts, and at
    // the end the sound stops before recordingStopped.
    Q_EMIT recordingStarted();
    if (audio_)
        audio_->followRecording(true);
}

void TimelineWindow::showRecordNote(bool shown)
{
    // This replaces a refusal's text in the shared label. With Record off the label is hidden,
    // whatever `shown` says.
    recordNote_->setText(tr("No port open: nothing is sent, so nothing is recorded"));
    recordNote_->setVisible(shown && record_->isChecked());
}

} // namespace seq
