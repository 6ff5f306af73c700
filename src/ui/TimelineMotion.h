#pragma once

// "Motion from Sound..." (J) in the timeline window: the dialog whose choice
// previews the steps on the plot (the horn of the chosen channel, dashed),
// and "Make Steps", which puts them into the sequence as one undo step. The
// editing itself is SoundMotionEditing's; this only carries the window's
// sound, channels and speeds to it and its answers to the dialog. The last
// choice made is kept in the settings.

#include "ui/MotionFromSoundDialog.h"

#include <QObject>
#include <QPointer>

class QAction;
class QSettings;
class QToolButton;
class QWidget;

namespace seq {

class AudioTrackController;
class SoundMotionEditing;
class TimelineController;
class TimelinePlot;

class TimelineMotion : public QObject {
    Q_OBJECT
public:
    // The choice made is kept in `settings`.
    TimelineMotion(AudioTrackController &audio, TimelineController &timeline, TimelinePlot &plot,
                   QSettings &settings, QWidget &window, QWidget *buttonParent);
    ~TimelineMotion() override;

    QAction *action() const { return action_; }
    QToolButton *button() const { return button_; }
    SoundMotionEditing &editing() { return *editing_; }
    // The open dialog (null while none is).
    MotionFromSoundDialog *dialog() const { return dialog_; }
    void open();
    // Whether there is a sound to follow.
    void setEnabled(bool sound);

private:
    void choose();
    void soundChanged();

    AudioTrackController &audio_;
    TimelineController &timeline_;
    QPointer<TimelinePlot> plot_; // the window may take it down first
    QSettings &settings_;
    QWidget &window_;
    QAction *action_ = nullptr;
    QToolButton *button_ = nullptr;
    SoundMotionEditing *editing_ = nullptr;
    QPointer<MotionFromSoundDialog> dialog_;
};

} // namespace seq
