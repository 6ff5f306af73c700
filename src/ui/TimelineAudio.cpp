/*
 * Keeps the sound strip, the plot and the player in step. The constructor builds the widgets,
 * gives the timeline its snap targets and gives the player its clock; the destructor takes these
 * back. A change of the track goes through soundChanged, which shows or hides the strip, refills
 * the grid boxes and realigns. Starting the player starts the sound at the player's step, and a
 * timer then redraws the play position. Edits of markers and tempo go through the audio
 * controller, not straight to the track.
 */
#include "ui/TimelineAudio.h"

#include "controllers/AudioTrackController.h"
#include "controllers/BeatDetection.h"
#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "ui/AudioTrackView.h"
#include "ui/DetectBeatsDialog.h"
#include "ui/TimelineMotion.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace seq {

namespace {

// How often the play position is redrawn on the track while playing.
constexpr int kPlayFrameMs = 33;
// A frame that would fall this close before the next step is left out.
constexpr double kQuietBeforeStepMs = 12.0;

} // namespace

// The order matters in places: the panel and the beat detection exist before anything connects to
// them, the layout takes widgets that are already built, and soundChanged runs last because it
// touches the actions, the grid boxes and the motion.
TimelineAudio::TimelineAudio(AudioTrackController &audio, TimelineController &timeline,
                             TimelinePlayer &player, TimelinePlot &plot, QSettings &settings,
                             QWidget &window)
    : QObject(&window)
    , audio_(audio)
    , timeline_(timeline)
    , player_(player)
    , plot_(plot)
    , settings_(settings)
    , window_(window)
    , beatTargets_(audio.track())
{
    // The timeline gets the address of a member here, so the destructor has to take it out again.
    timeline_.addEdgeTargets(&beatTargets_);
    track_ = new QWidget(&window);
    track_->setObjectName(QStringLiteral("TimelineAudio"));
    panel_ = new AudioTrackPanel(audio_, track_);

    marker_ = new QAction(tr("Add Marker"), &window);
    marker_->setObjectName(QStringLiteral("TimelineAddMarkerAction"));
    marker_->setShortcut(QKeySequence(Qt::Key_M));
    marker_->setToolTip(tr("Put a marker at the play position; step edges snap to it (M)"));
    connect(marker_, &QAction::triggered, this, &TimelineAudio::addMarker);
    // Added to the window as well as to the button, so that the key works wherever the focus is in
    // the window.
    window.addAction(marker_);
    markerButton_ = new QToolButton(track_);
    markerButton_->setObjectName(QStringLiteral("TimelineAddMarker"));
    markerButton_->setDefaultAction(marker_);
    markerButton_->setAccessibleName(tr("Add Marker"));

    beats_ = new BeatDetection(audio_, this);
    detect_ = new QAction(tr("Detect Beats..."), &window);
    detect_->setObjectName(QStringLiteral("TimelineDetectBeatsAction"));
    detect_->setShortcut(QKeySequence(Qt::Key_B));
    detect_->setToolTip(tr("Put a marker on each beat of the sound, at a sensitivity you "
                           "choose (B)"));
    connect(detect_, &QAction::triggered, this, &TimelineAudio::detectBeats);
    window.addAction(detect_);
    detectButton_ = new QToolButton(track_);
    detectButton_->setObjectName(QStringLiteral("TimelineDetectBeats"));
    detectButton_->setDefaultAction(detect_);
    detectButton_->setAccessibleName(tr("Detect Beats"));
    // The waveform shows the new markers with or without a dialog; the dialog then gets the
    // counts. Accepting or rejecting hides the dialog before its signals run, so the isVisible
    // test keeps a preview that ends that way from rejecting it a second time.
    connect(beats_, &BeatDetection::previewChanged, this, [this] {
        panel_->view().setPreviewMarkers(beats_->preview());
        if (!beatsDialog_)
            return;
        if (beats_->isActive())
            beatsDialog_->showFound(int(beats_->preview().size()), beats_->alreadyMarked());
        else if (beatsDialog_->isVisible())
            beatsDialog_->reject(); // the sound went
    });

    motion_ = new TimelineMotion(audio_, timeline_, plot_, settings_, window, track_);

    note_ = new QLabel(track_);
    note_->setObjectName(QStringLiteral("TimelineAudioNote"));
    // With its width ignored by the layout, a long notice is cut off rather than making the window
    // wider.
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note_->hide();
    connect(&playback_, &audio::AudioPlayback::notice, note_, [this](const QString &text) {
        note_->setText(text);
        note_->show();
    });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(markerButton_);
    row->addWidget(detectButton_);
    row->addWidget(motion_->button());
    row->addWidget(buildGridControls());
    row->addWidget(note_, 1);
    row->addStretch(0); // holds the button at the left while the note is hidden
    auto *column = new QVBoxLayout(track_);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    column->addLayout(row);
    column->addWidget(panel_, 1);

    connect(&audio_.track(), &audio::AudioTrack::changed, this, &TimelineAudio::soundChanged);
    connect(&plot_, &TimelinePlot::viewChanged, this, &TimelineAudio::align);
    connect(&timeline_, &TimelineController::timelineChanged, this, &TimelineAudio::align);
    connect(&timeline_, &TimelineController::stepPreviewed, this, &TimelineAudio::align);
    connect(&timeline_, &TimelineController::cursorsChanged, this, &TimelineAudio::scrubbed);
    // The layout can resize or move either widget and so shift one against the other; eventFilter
    // then aligns them again.
    plot_.installEventFilter(this);
    panel_->view().installEventFilter(this);

    // While the sound plays through an output, the steps follow its clock.
    player_.setClock([this]() -> std::optional<double> {
        // Both tests are needed: with no output, or with no sound playing, the player gets an
        // empty answer instead of a position.
        if (playback_.isPlaying() && playback_.hasOutput())
            return playback_.positionMs();
        return std::nullopt;
    });
    player_.setSoundPending([this] { return playback_.msToStart(); });
    connect(&player_, &TimelinePlayer::playingChanged, this, &TimelineAudio::playingChanged);
    connect(&player_, &TimelinePlayer::stepPlayed, this, &TimelineAudio::stepPlayed);
    playFrames_.setInterval(kPlayFrameMs);
    connect(&playFrames_, &QTimer::timeout, this, &TimelineAudio::showPlayPosition);

    timeline_.setSound(&audio_.track());
    soundChanged();
}

// The two callbacks capture this object and the edge targets are one of its members, so none of
// them may be used after it is gone. The timeline and the player must therefore still exist when
// this runs. Connections and event filters need nothing here, since Qt drops them with the object.
TimelineAudio::~TimelineAudio()
{
    timeline_.setSound(nullptr);
    timeline_.setMarkerSnap(nullptr, 0);
    timeline_.removeEdgeTargets(&beatTargets_);
    player_.setClock({});
    player_.setSoundPending({});
}

// The boxes are only set up here; showGrid fills them from the track's state.
QWidget *TimelineAudio::buildGridControls()
{
    auto *grid = new QWidget(track_);
    auto *tempoLabel = new QLabel(tr("Tempo (BPM)"), grid);
    tempo_ = new QDoubleSpinBox(grid);
    tempo_->setObjectName(QStringLiteral("TimelineTempo"));
    tempo_->setAccessibleName(tr("Tempo (BPM)"));
    tempo_->setToolTip(tr("The beats per minute of the beat grid drawn across the timeline; "
                          "step edges snap to its beats. 0 for none"));
    tempo_->setRange(0, audio::BeatGrid::kMostBpm);
    tempo_->setDecimals(1);
    tempo_->setSpecialValueText(tr("None"));
    // valueChanged then waits for Enter, a step or the loss of focus; otherwise typing 120 would
    // set tempos of 1, 12 and 120 in turn.
    tempo_->setKeyboardTracking(false);
    tempoLabel->setBuddy(tempo_);
    auto *firstLabel = new QLabel(tr("First beat (ms)"), grid);
    firstBeat_ = new QSpinBox(grid);
    firstBeat_->setObjectName(QStringLiteral("TimelineFirstBeat"));
    firstBeat_->setAccessibleName(tr("First beat (ms)"));
    firstBeat_->setToolTip(tr("Where a beat of the grid falls on the timeline, in ms; the "
                              "beats run both ways from it, every fourth starting a bar"));
    // An hour either way; a negative value puts the beat before the timeline's start.
    firstBeat_->setRange(-3600 * 1000, 3600 * 1000);
    firstBeat_->setKeyboardTracking(false);
    firstLabel->setBuddy(firstBeat_);

    tapTempo_ = new QAction(tr("Tap Tempo"), &window_);
    tapTempo_->setObjectName(QStringLiteral("TimelineTapTempoAction"));
    tapTempo_->setShortcut(QKeySequence(Qt::Key_T));
    tapTempo_->setToolTip(tr("Tap four times or more on the beat to set the tempo; while the "
                             "sound plays the first beat goes on the taps (T)"));
    connect(tapTempo_, &QAction::triggered, this, &TimelineAudio::tapTempo);
    window_.addAction(tapTempo_);
    tapTempoButton_ = new QToolButton(grid);
    tapTempoButton_->setObjectName(QStringLiteral("TimelineTapTempo"));
    tapTempoButton_->setDefaultAction(tapTempo_);
    tapTempoButton_->setAccessibleName(tr("Tap Tempo"));

    auto *row = new QHBoxLayout(grid);
    row->setContentsMargins(8, 0, 0, 0);
    row->addWidget(tempoLabel);
    row->addWidget(tempo_);
    row->addWidget(firstLabel);
    row->addWidget(firstBeat_);
    row->addWidget(tapTempoButton_);

    connect(tempo_, &QDoubleSpinBox::valueChanged, this, [this](double bpm) {
        if (bpm != audio_.track().state().grid.tempoBpm)
            audio_.setTempo(bpm);
    });
    connect(firstBeat_, &QSpinBox::valueChanged, this, [this](int ms) {
        if (ms != audio_.track().state().grid.firstBeatMs)
            audio_.setFirstBeat(ms);
    });
    // Started once, so that taps outside a play are all measured from one origin.
    tapTimer_.start();
    return grid;
}

// Fills the boxes with their signals blocked. The tempo box rounds to one decimal, so a track
// tempo of 123.46 would show as 123.5, and without the blocker the handler would take that for an
// edit and write 123.5 to the track.
void TimelineAudio::showGrid()
{
    const audio::BeatGrid &grid = audio_.track().state().grid;
    const QSignalBlocker tempoBlocker(tempo_);
    const QSignalBlocker firstBlocker(firstBeat_);
    tempo_->setValue(grid.tempoBpm);
    firstBeat_->setValue(int(grid.firstBeatMs));
}

// The tap's time comes from the clock given to setTapClock if there is one, else from the play
// cursor during a play, else from the running timer (1,500,000,000 ns become 1500 ms). Until the
// taps give a tempo, the grid stays as it is.
void TimelineAudio::tapTempo()
{
    if (!audio_.track().state().hasSound())
        return;
    const bool playing = player_.isPlaying();
    const double at = tapClock_ ? tapClock_()
                      : playing ? player_.cursorMs()
                                : double(tapTimer_.nsecsElapsed()) / 1e6;
    const std::optional<double> bpm = taps_.tap(at);
    if (!bpm)
        return;
    std::optional<qint64> first;
    // Only a tap during a play has a place on the timeline; otherwise first stays empty and just
    // the tempo is passed on.
    if (playing) {
        // The beat nearest the timeline's start that lies on the last tap.
        const double beat = 60000.0 / *bpm;
        // At 120 BPM a beat is 500 ms, so a last tap at 10250 ms gives a first beat at 250 ms, and
        // the tap lies on the grid 20 beats later.
        first = std::llround(std::fmod(taps_.taps().last(), beat));
    }
    audio_.tapTempo(*bpm, first, taps_.run());
}

// With no sound the strip hides, the actions and their keys go off, and a running playback is
// stopped.
void TimelineAudio::soundChanged()
{
    const bool sound = audio_.track().state().hasSound();
    track_->setVisible(sound);
    marker_->setEnabled(sound);
    detect_->setEnabled(sound);
    motion_->setEnabled(sound);
    tapTempo_->setEnabled(sound);
    if (!sound)
        playback_.stop();
    showGrid();
    align();
    plot_.update();
}

// The selected step counts only if its index lies in the model; with no such step the marker goes
// to 0.
double TimelineAudio::markerTimeMs() const
{
    if (player_.isPlaying())
        return player_.cursorMs();
    const int selected = timeline_.selectedStep();
    const TimelineModel &model = timeline_.model();
    return selected >= 0 && selected < model.stepCount() ? model.stepStartMs(selected) : 0.0;
}

void TimelineAudio::addMarker()
{
    if (!audio_.track().state().hasSound())
        return;
    // The second argument groups the markers of one play: playRun_ is raised at the start of a
    // play, so it is at least 1 by then, and 0 stands for a marker put in while nothing plays.
    audio_.addMarker(qint64(std::llround(markerTimeMs())), player_.isPlaying() ? playRun_ : 0);
}

DetectBeatsDialog *TimelineAudio::beatsDialog() const
{
    return beatsDialog_;
}

// Opens the dialog over a preview that is already computed. A new sensitivity goes straight to the
// detection and comes back through previewChanged; accepting keeps the sensitivity and applies the
// beats, rejecting cancels them.
void TimelineAudio::detectBeats()
{
    if (beatsDialog_) {
        beatsDialog_->raise();
        beatsDialog_->activateWindow();
        return;
    }
    const QString key = QStringLiteral("timeline/beatSensitivity");
    const int sensitivity = settings_.value(key, audio::OnsetAnalysis::kDefaultSensitivity).toInt();
    // The analysis takes about 0.2 s for five minutes of sound.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool begun = beats_->begin(sensitivity);
    QGuiApplication::restoreOverrideCursor();
    if (!begun)
        return;
    auto *dialog = new DetectBeatsDialog(beats_->sensitivity(), &window_);
    // Closing deletes the dialog, and beatsDialog_ is a QPointer that then clears itself, so the
    // next call opens a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    beatsDialog_ = dialog;
    // Any preview signal sent during begin found no dialog to tell, so the first counts are given
    // here.
    dialog->showFound(int(beats_->preview().size()), beats_->alreadyMarked());
    dialog->showTempo(beats_->tempoBpm());
    connect(dialog, &DetectBeatsDialog::sensitivityChosen, beats_, &BeatDetection::setSensitivity);
    connect(dialog, &QDialog::accepted, this, [this, key, dialog] {
        settings_.setValue(key, beats_->sensitivity());
        beats_->apply(dialog->tempoUsed());
    });
    connect(dialog, &QDialog::rejected, beats_, &BeatDetection::cancel);
    dialog->show();
}

void TimelineAudio::followRecording(bool on)
{
    if (!on) {
        if (player_.isPlaying() && !player_.sends())
            player_.stop();
        playback_.stop();
        return;
    }
    if (!audio_.track().state().hasSound())
        return;
    player_.follow(); // the sound starts with it
    if (!player_.isPlaying()) {
        // No steps yet to run the cursor over: the sound from the start alone.
        const audio::AudioTrackState &state = audio_.track().state();
        playback_.setAudio(state.audio(), state.offsetMs);
        playback_.start(0);
    }
}

// Gives the waveform the plot's time range, makes it draw over the same pixels, and sets the snap
// distance, which depends on the zoom.
void TimelineAudio::align()
{
    const TimelineFrame shown = plot_.frame();
    const QRectF area = plot_.plotArea();
    AudioTrackView &view = panel_->view();
    view.setVisibleRange(shown.startMs, shown.startMs + shown.totalMs);
    // The plot's area in the view's coordinates.
    const int shift = view.mapTo(&window_, QPoint()).x() - plot_.mapTo(&window_, QPoint()).x();
    // Say the plot's area runs from 50 to 760, and the view lies 10 px to the right of the plot
    // and is 780 wide: the left margin is 50 - 10 = 40 and the right one 780 - (760 - 10) = 30.
    const int left = int(std::lround(area.left())) - shift;
    const int right = view.width() - (int(std::lround(area.right())) - shift);
    view.setMargins(left, right);
    // 12000 ms over 800 px are 15 ms per px, so the 6 px of snapping become 90 ms. An area with no
    // width gives 0 instead of a division by zero.
    const double msPerPx = area.width() > 0 ? shown.totalMs / area.width() : 0;
    timeline_.setMarkerSnap(&audio_.track(), kMarkerSnapPx * msPerPx);
}

bool TimelineAudio::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::Show)
        align();
    return QObject::eventFilter(watched, event);
}

void TimelineAudio::playingChanged(bool playing)
{
    if (playing) {
        ++playRun_;
        startSound(player_.step());
        playFrames_.start();
    } else {
        playback_.stop();
        playFrames_.stop();
        lastStep_ = -1;
    }
    showPlayPosition();
}

// Steps arriving as 0, 1, 2, 0 restart the sound at the last one, since 0 is less than the 2 in
// lastStep_; a rising step is only noted.
void TimelineAudio::stepPlayed(int step)
{
    // "Loop" went back to the start: the sound goes back with it.
    if (playback_.isPlaying() && step < lastStep_)
        startSound(step);
    lastStep_ = step;
}

void TimelineAudio::startSound(int step)
{
    // Noted even with no sound to start, so that stepPlayed compares with the step this play began
    // at.
    lastStep_ = step;
    const audio::AudioTrackState &state = audio_.track().state();
    if (!state.hasSound() || step < 0)
        return;
    playback_.setAudio(state.audio(), state.offsetMs);
    playback_.start(timeline_.model().stepStartMs(step));
}

// Runs from the timer and once at each start and stop; the call after a stop clears the position.
// A skipped frame leaves the line where it was until a later one.
void TimelineAudio::showPlayPosition()
{
    AudioTrackView &view = panel_->view();
    // No paint just before a step is due: the step's time comes first.
    if (player_.isPlaying() && player_.msToNextStep() < kQuietBeforeStepMs)
        return;
    if (player_.isPlaying())
        view.setPlayPosition(player_.cursorMs());
    else
        view.setPlayPosition(std::nullopt);
}

void TimelineAudio::scrubbed()
{
    const std::optional<double> at = timeline_.scrubTime();
    if (at == lastScrubMs_)
        return;
    // Kept before the tests below, so the end of a scrub (no time) is noted too and a new scrub at
    // the same place sounds again.
    lastScrubMs_ = at;
    const audio::AudioTrackState &state = audio_.track().state();
    if (!at || !state.hasSound() || player_.isPlaying())
        return;
    lastGrainMs_ = at;
    grains_.play(audio::grainAt(*state.audio(), state.offsetMs, *at), state.audio()->sampleRate);
}

// The window's side of it: the track goes under the plot, above the zoom bar.
void TimelineWindow::attachAudio(AudioTrackController &audio)
{
    // The first track attached stays; a later call does nothing.
    if (audio_)
        return;
    audio_ = new TimelineAudio(audio, controller_, player_, *plot_, settings_, *this);
    plotColumn_->insertWidget(1, audio_->track());
}

} // namespace seq
