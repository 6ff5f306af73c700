/*
 * Runs the dialog that turns the sound's loudness into steps on a channel, and previews the result
 * on the plot. Changes of the dialog, the sound or the timeline go through choose, which hands the
 * inputs to SoundMotionEditing and refreshes it; the previewChanged signal then updates the plot
 * and the dialog's summary. Accepting stores the dialog's values and applies the steps, while
 * rejecting cancels the edit.
 */
#include "ui/TimelineMotion.h"

#include "controllers/AudioTrackController.h"
#include "controllers/TimelineController.h"
#include "recording/SoundMotionEditing.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QGuiApplication>
#include <QSettings>
#include <QToolButton>

namespace seq {

namespace {

const QString kChoiceKey = QStringLiteral("timeline/motionFromSound/");

// Each field's default is the fallback for a key that is not stored yet, so a first dialog starts
// from the defaults of Values. wholeSound is neither read here nor written in keepValues, so it is
// not carried over from one dialog to the next.
MotionFromSoundDialog::Values keptValues(const QSettings &settings)
{
    MotionFromSoundDialog::Values v;
    const auto kept = [&](const char *name, const QVariant &fallback) {
        return settings.value(kChoiceKey + QLatin1String(name), fallback);
    };
    v.channel = kept("channel", v.channel).toInt();
    v.closedDegrees = kept("closed", v.closedDegrees).toDouble();
    v.openDegrees = kept("open", v.openDegrees).toDouble();
    v.voiceBand = kept("voiceBand", v.voiceBand).toBool();
    v.attackMs = kept("attack", v.attackMs).toInt();
    v.releaseMs = kept("release", v.releaseMs).toInt();
    v.toleranceDegrees = kept("tolerance", v.toleranceDegrees).toDouble();
    return v;
}

// The key names must match those in keptValues, or a stored value is not found again.
void keepValues(QSettings &settings, const MotionFromSoundDialog::Values &v)
{
    const auto keep = [&](const char *name, const QVariant &value) {
        settings.setValue(kChoiceKey + QLatin1String(name), value);
    };
    keep("channel", v.channel);
    keep("closed", v.closedDegrees);
    keep("open", v.openDegrees);
    keep("voiceBand", v.voiceBand);
    keep("attack", v.attackMs);
    keep("release", v.releaseMs);
    keep("tolerance", v.toleranceDegrees);
}

// The two angles become positions and the voice setting picks one of two bands; the times and the
// tolerance pass unchanged.
SoundMotionEditing::Choice choiceOf(const MotionFromSoundDialog::Values &v)
{
    SoundMotionEditing::Choice choice;
    choice.shape.channel = v.channel;
    choice.shape.closed = SoundMotionShape::positionAt(v.closedDegrees);
    choice.shape.open = SoundMotionShape::positionAt(v.openDegrees);
    choice.shape.band = v.voiceBand ? audio::SoundBand::voice() : audio::SoundBand::whole();
    choice.shape.attackMs = v.attackMs;
    choice.shape.releaseMs = v.releaseMs;
    choice.shape.toleranceDegrees = v.toleranceDegrees;
    choice.span =
        v.wholeSound ? SoundMotionEditing::Span::WholeSound : SoundMotionEditing::Span::Selected;
    return choice;
}

} // namespace

TimelineMotion::TimelineMotion(AudioTrackController &audio, TimelineController &timeline,
                               TimelinePlot &plot, QSettings &settings, QWidget &window,
                               QWidget *buttonParent)
    : QObject(&window)
    , audio_(audio)
    , timeline_(timeline)
    , plot_(&plot)
    , settings_(settings)
    , window_(window)
{
    editing_ = new SoundMotionEditing(timeline_.steps(), timeline_.changes(), this);
    action_ = new QAction(tr("Motion from Sound..."), &window);
    action_->setObjectName(QStringLiteral("TimelineMotionFromSoundAction"));
    action_->setShortcut(QKeySequence(Qt::Key_J));
    action_->setToolTip(tr("Make steps on one channel that follow how loud the sound is: a "
                           "jaw that speaks it (J)"));
    connect(action_, &QAction::triggered, this, &TimelineMotion::open);
    window.addAction(action_);
    button_ = new QToolButton(buttonParent);
    button_->setObjectName(QStringLiteral("TimelineMotionFromSound"));
    button_->setDefaultAction(action_);
    button_->setAccessibleName(tr("Motion from Sound"));

    // The plot gets a pointer to a model that editing_ provides, and null once the preview ends.
    // The summary is left alone then, as there is no preview for it to describe.
    connect(editing_, &SoundMotionEditing::previewChanged, this, [this] {
        const bool shown = editing_->isActive();
        if (plot_)
            plot_->setPreview(shown ? &editing_->previewModel() : nullptr,
                              editing_->choice().shape.channel);
        if (!dialog_ || !shown)
            return;
        if (editing_->fits())
            dialog_->showSummary(tr("%1 steps from %2 ms to %3 ms; the sequence would have %4")
                                     .arg(editing_->partSteps())
                                     .arg(editing_->fromMs())
                                     .arg(editing_->toMs())
                                     .arg(editing_->preview().size()),
                                 true);
        else
            dialog_->showSummary(editing_->refusal(), false);
    });
    connect(&audio_.track(), &audio::AudioTrack::changed, this, &TimelineMotion::soundChanged);
    // An edit of the sequence changes what the same choice leads to, so the preview is made again.
    // dialog_ can outlast its closing for a moment, hence the test for an active preview.
    connect(&timeline_, &TimelineController::timelineChanged, this, [this] {
        if (dialog_ && editing_->isActive())
            choose();
    });
}

// editing_ is a child object and is deleted after this body has run, so the plot has to let go of
// the preview model first.
TimelineMotion::~TimelineMotion()
{
    if (plot_)
        plot_->setPreview(nullptr, -1);
}

void TimelineMotion::setEnabled(bool sound)
{
    action_->setEnabled(sound);
}

void TimelineMotion::soundChanged()
{
    if (!dialog_)
        return;
    // Rejecting also cancels the edit, through the connection made in open.
    if (!audio_.track().state().hasSound())
        dialog_->reject();
    else
        choose();
}

// Reads dialog_ without a test, so callers must check it or set it first. refresh comes last, once
// the sound, the timeline and the choice are all in place.
void TimelineMotion::choose()
{
    const audio::AudioTrackState &state = audio_.track().state();
    std::array<double, kChannels> speeds{};
    for (int c = 0; c < kChannels; ++c)
        speeds[std::size_t(c)] = timeline_.channelSpeed(c);
    editing_->setSound(state.audio(), state.offsetMs);
    editing_->setTimeline(timeline_.model().channels(), speeds);
    editing_->setChoice(choiceOf(dialog_->values()));
    editing_->refresh();
}

void TimelineMotion::open()
{
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    if (!audio_.track().state().hasSound())
        return;
    const TimelineModel &model = timeline_.model();
    QStringList channels;
    for (int c = 0; c < model.channelCount(); ++c)
        channels << model.label(c);
    auto *dialog = new MotionFromSoundDialog(channels, keptValues(settings_),
                                             editing_->hasSelection(), &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before choose runs below, which reads the values through dialog_.
    dialog_ = dialog;
    connect(dialog, &MotionFromSoundDialog::choiceChanged, this, &TimelineMotion::choose);
    // The values are stored only on acceptance, so a cancelled dialog leaves the settings as they
    // were.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        keepValues(settings_, dialog->values());
        editing_->apply();
    });
    connect(dialog, &QDialog::rejected, editing_, &SoundMotionEditing::cancel);
    // A minute of sound takes about a tenth of a second.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Run before the dialog is shown, so that it does not appear first and then wait for the
    // analysis.
    choose();
    QGuiApplication::restoreOverrideCursor();
    dialog->show();
}

} // namespace seq
