#pragma once

// The audio track in the "Sequence Timeline" window: the waveform under the
// plot, on the plot's time axis (its visible range and margins follow the
// plot through zoom, scroll and resize), shown only while a sound is loaded;
// "Add Marker" (M), which puts a marker at the play position while the
// sequence plays (all the markers tapped in while it plays once are one undo
// step) and at the selected step's start otherwise; the beat grid's "Tempo
// (BPM)" and "First beat (ms)", and "Tap Tempo" (T), which takes the tempo
// from four taps or more (and, while the sound plays, puts the first beat on
// the taps); "Detect
// Beats..." (B), which puts one on each onset of the sound; "Motion from
// Sound..." (J), steps on a channel that follow the sound; the sound played
// with "Play" from the same point and stopped with "Stop"; and the markers
// that dragged step edges snap to.
//
// The sound starts with "Play" (the first step waits until it is heard) and
// is restarted when "Loop" goes back to step 0; while it plays, the steps and
// the play cursor follow its clock.
//
// Scrubbing the strip plays a short grain of the sound under the cursor.
//
// While "Record" is on, a loaded sound plays from the selected step's start
// and the play cursor follows it without sending the steps, so that the move
// is performed against the soundtrack; both stop when "Record" goes off.

#include "audio/AudioPlayback.h"
#include "audio/BeatGrid.h"
#include "audio/ScrubGrain.h"
#include "controllers/BeatTargets.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QSettings;
class QSpinBox;
class QToolButton;
class QWidget;

namespace seq {

class AudioTrackController;
class AudioTrackPanel;
class BeatDetection;
class DetectBeatsDialog;
class TimelineController;
class TimelineMotion;
class TimelinePlayer;
class TimelinePlot;

class TimelineAudio : public QObject {
    Q_OBJECT
public:
    // Builds the track's widgets inside `window`; `track()` goes under the plot.
    // The beats' sensitivity and the motion's choice are kept in `settings`.
    TimelineAudio(AudioTrackController &audio, TimelineController &timeline, TimelinePlayer &player,
                  TimelinePlot &plot, QSettings &settings, QWidget &window);
    ~TimelineAudio() override;

    // The whole of it: "Add Marker", the note, the panel with the waveform.
    QWidget *track() const { return track_; }
    AudioTrackPanel *panel() const { return panel_; }
    QToolButton *markerButton() const { return markerButton_; }
    QAction *markerAction() const { return marker_; }
    // "Detect Beats..." (B): the dialog whose sensitivity previews the
    // markers on the waveform; "Add Markers" adds them as one undo step.
    QAction *detectBeatsAction() const { return detect_; }
    QToolButton *detectBeatsButton() const { return detectButton_; }
    BeatDetection &beats() { return *beats_; }
    // The open dialog (null while none is).
    DetectBeatsDialog *beatsDialog() const;
    void detectBeats();
    // "Motion from Sound..." (J): steps on a channel that follow the sound.
    TimelineMotion &motion() { return *motion_; }
    // "No audio output: playing without sound" once it had to.
    QLabel *note() const { return note_; }
    audio::AudioPlayback &playback() { return playback_; }
    // Plays the grain under the cursor while the strip is scrubbed.
    audio::GrainPlayer &grains() { return grains_; }
    // Where the last grain was cut from (nothing before the first), whether
    // or not an output played it.
    std::optional<double> lastGrainMs() const { return lastGrainMs_; }

    // How near (px) a dragged edge must come to a marker to snap to it.
    static constexpr int kMarkerSnapPx = 6;

    // "Add Marker": where it goes now.
    double markerTimeMs() const;
    void addMarker();

    // The beat grid's boxes, and "Tap Tempo" (T).
    QDoubleSpinBox *tempoBox() const { return tempo_; }
    QSpinBox *firstBeatBox() const { return firstBeat_; }
    QAction *tapTempoAction() const { return tapTempo_; }
    QToolButton *tapTempoButton() const { return tapTempoButton_; }
    void tapTempo();
    // The time (ms) a tap of Tap Tempo is taken at: the play position while
    // the sequence plays, otherwise a clock of its own (tests put in one).
    void setTapClock(std::function<double()> clock) { tapClock_ = std::move(clock); }
    // "Record" went on or off: with a sound, the sound and the cursor run
    // (nothing of the sequence is sent) until it goes off.
    void followRecording(bool on);
    // Lines the track up with the plot (its range and margins).
    void align();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void soundChanged();
    void playingChanged(bool playing);
    void stepPlayed(int step);
    void startSound(int step);
    void showPlayPosition();
    void scrubbed();
    void showGrid();
    QWidget *buildGridControls();

    AudioTrackController &audio_;
    TimelineController &timeline_;
    TimelinePlayer &player_;
    TimelinePlot &plot_;
    QSettings &settings_;
    QWidget &window_;
    QWidget *track_ = nullptr;
    AudioTrackPanel *panel_ = nullptr;
    QAction *marker_ = nullptr;
    QToolButton *markerButton_ = nullptr;
    QAction *detect_ = nullptr;
    QToolButton *detectButton_ = nullptr;
    BeatDetection *beats_ = nullptr;
    TimelineMotion *motion_ = nullptr;
    QPointer<DetectBeatsDialog> beatsDialog_;
    QLabel *note_ = nullptr;
    audio::AudioPlayback playback_;
    audio::GrainPlayer grains_;
    std::optional<double> lastScrubMs_;
    std::optional<double> lastGrainMs_;
    QTimer playFrames_;
    int lastStep_ = -1;
    // Counts the plays: the markers tapped in during one are one undo step.
    int playRun_ = 0;
    QDoubleSpinBox *tempo_ = nullptr;
    QSpinBox *firstBeat_ = nullptr;
    QAction *tapTempo_ = nullptr;
    QToolButton *tapTempoButton_ = nullptr;
    audio::TapRun taps_;
    QElapsedTimer tapTimer_;
    std::function<double()> tapClock_;
    BeatTargets beatTargets_;
};

} // namespace seq
