#pragma once

// The sequence timeline window's logic, without widgets: the TimelineModel of
// the sequence the main window shows, the servo speed, the too-short list, the
// selection, the drags that shape the sequence, scrubbing and the emulator's
// cursor.
//
// How it follows the work: every change of the shown sequence reaches it as
// workChanged() (the window calls it from the step list's model signals, the
// edit history's stack index, workRestored and ConfigRefresh). That only marks
// the model stale; the model is rebuilt from the edit buffer and the list's row
// count when it is next looked at, and at the latest on the next pass of the
// event loop, which then announces timelineChanged(). A command that changes
// many rows (a load appends 256) therefore costs one rebuild.
//
// Drags: a press begins one (beginDurationDrag, beginPointDrag), each mouse
// move changes only the model's one step (a preview; the list's steps stay as
// they were), and the release commits it as one change of the
// work ("Change Duration", "Move Point"): the list's step, which the model
// marks as a change of the sequences, inside one ChangeScope, so that undo takes the work back
// to what it was before the press. A dragged point moves the channel's slider
// at once, so the board receives the position as a slider move sends it.

#include "data/Declaration.h"
#include "data/WorkChanges.h"
#include "link/BoardGrid.h"
#include "timeline/EdgeSnap.h"
#include "timeline/TimelineModel.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

namespace seq {

namespace audio {
class AudioTrack;
}
class ChannelControls;
class ChannelPanelView;
class StepListModel;

class TimelineController : public QObject {
    Q_OBJECT
public:
    enum class DragKind { Duration, Point };
    struct Drag {
        DragKind kind = DragKind::Duration;
        int step = 0;
        int channel = 0;  // a point drag's channel
        int original = 0; // duration (ms) or position before the press
        int value = 0;    // as dragged now
    };

    TimelineController(const Configuration &config, StepListModel &list, ChannelPanelView &view,
                       ChannelControls &channels, WorkChanges &changes = noWorkChanges(),
                       QObject *parent = nullptr);

    // ---- Following the work -------------------------------------------------
    // The shown sequence, the configuration or the list may have changed.
    void workChanged();
    // The model of the shown sequence as it is now.
    const TimelineModel &model();
    // The shown sequence's steps and the changes of the work, for the
    // commands of the timeline that make many steps at once.
    StepListModel &steps() { return list_; }
    WorkChanges &changes() { return changes_; }

    // ---- Servo speed (seconds per 60 degrees, 0.05 .. 1.00) ------------------
    // The speed of all channels sets every channel's; each channel may then
    // have its own. servoSpeed() is channel 0's.
    double servoSpeed() const { return speeds_[0].secondsPer60Degrees(); }
    void setServoSpeed(double secondsPer60Degrees);
    double channelSpeed(int channel) const;
    void setChannelSpeed(int channel, double secondsPer60Degrees);

    // ---- Channels shown by the legend ----------------------------------------
    bool channelShown(int channel) const;
    void setChannelShown(int channel, bool shown);

    // ---- Steps too short -----------------------------------------------------
    const std::vector<TooShortStep> &tooShortSteps();
    // "Step <k>, <label>: needs <n> ms, lasts <d> ms" per entry, or the one
    // line "All steps are long enough" ("No steps" for an empty sequence).
    const QStringList &tooShortListing();
    // A click on entry `index` of the list: selects its step.
    void activateTooShortEntry(int index);

    // ---- The board's 20-ms grid (link/BoardGrid.h) ----------------------------
    // The steps the board plays other than shown, and the drift that makes.
    BoardDrift boardDrift();
    // "Every step is on the board's 20-ms grid", or the steps off it and the drift.
    QString boardDriftText();
    // "Fit to the Board's 20-ms Grid": every edge onto its nearest grid point,
    // as one change of the work; false (nothing changed) when all are on it.
    bool fitToBoardGrid();
    static QString fitCaption();

    // ---- Selection (the main window's list) -----------------------------------
    int selectedStep() const;
    // As a click on the row in the list: selects it.
    void selectStep(int step);
    // As a double-click on the row: selects it, shows it and sends it.
    void activateStep(int step);
    void selectPrevious();
    void selectNext();
    void selectFirst();
    void selectLast();
    // The list's selection changed (from anywhere).
    void selectionChanged();
    // "Step 3 selected: 1000 ms, from 2000 ms to 3000 ms", or "No step selected".
    QString selectionDescription();

    // ---- Drags ---------------------------------------------------------------
    bool beginDurationDrag(int step);
    // Step's duration dragged to `ms`: its edge, at the step's start plus
    // `ms`, onto the nearest target within the snap's reach (a marker of the
    // audio track, or of any other source added), then onto the nearest
    // point of the board's 20-ms grid (EdgeSnap.h), within 0..32767. The
    // duration taken.
    int dragDurationTo(double ms);
    // The markers dragged edges snap to (none: the 20-ms grid alone), and
    // how near (ms) an edge must come to a target, of any source, to snap to it.
    void setMarkerSnap(const audio::AudioTrack *track, double withinMs);
    double markerSnapMs() const { return markerSnapMs_; }
    const audio::AudioTrack *markerTrack() const { return markers_.track; }
    // More targets for dragged edges (beats, say), after the markers; the
    // source outlives the controller or is removed first.
    void addEdgeTargets(const EdgeTargets *source);
    void removeEdgeTargets(const EdgeTargets *source);
    bool beginPointDrag(int step, int channel);
    // The point dragged to `position` (units, 128 the centre): snapped to one
    // unit within the channel's limits, and sent as the slider sends it.
    int dragPointTo(double position);
    // Commits the drag as one change of the work (nothing when it ends where
    // it began).
    void endDrag();
    // Takes the preview back; the work was never changed.
    void cancelDrag();
    const std::optional<Drag> &drag() const { return drag_; }

    // ---- Scrubbing -----------------------------------------------------------
    // The time cursor dragged to `ms`: the step under it goes onto the sliders
    // and to the board (as a double-click in the list does) when it differs
    // from the last one scrubbed.
    void scrubTo(double ms);
    void endScrub();
    std::optional<double> scrubTime() const { return scrubMs_; }

    // ---- The PC emulator's cursor --------------------------------------------
    // Whether "PC Emu" runs; while it does, the selected row is the step played.
    void setPlaying(bool playing);
    bool playing() const { return playing_; }
    // The step being played, or -1.
    int playingStep() const;

    // ---- Where "Play" starts --------------------------------------------------
    // The sound under the steps (null: none); it outlives the controller or
    // is taken away first. The timeline is as long as the longer of the two.
    void setSound(const audio::AudioTrack *track);
    // The timeline's length: the sequence's, or the sound's end when later.
    double lengthMs();
    // The play cursor: set by a click on the time axis, by Home (the start)
    // and End (the timeline's end); selecting a step takes it away.
    std::optional<double> playCursor() const { return playCursorMs_; }
    void setPlayCursor(double ms);
    void clearPlayCursor();
    // The step "Play" starts at: the one under the play cursor; else the
    // selected step, unless none is or it is the step just added (step 0
    // then); -1 for an empty sequence. A cursor past the last step: step 0.
    int playStartStep();
    // Where the cursor stands before the play: the play cursor, or the start
    // of the step the play would start at.
    double playStartMs();
    // "mm:ss.mmm" of `ms` (minutes beyond 59 go on counting).
    static QString clockText(double ms);

    static QString dragCaption(DragKind kind);

Q_SIGNALS:
    // The model, the speed or the channels shown changed: repaint and refresh
    // the too-short list.
    void timelineChanged();
    // A drag changed the preview of `step`.
    void stepPreviewed(int step);
    // The selection, the scrub cursor or the emulator's cursor moved.
    void cursorsChanged();

private:
    void sync();
    void refreshTooShort();
    void applyDrag();

    const Configuration &config_;
    StepListModel &list_;
    ChannelPanelView &view_;
    ChannelControls &channels_;
    WorkChanges &changes_;

    TimelineModel model_;
    std::array<ServoSpeed, kChannels> speeds_; // each channel's
    bool stale_ = true;
    QTimer refreshTimer_;
    std::array<bool, kChannels> shown_{};
    std::vector<TooShortStep> tooShort_;
    QStringList tooShortTexts_;
    bool tooShortStale_ = true;
    std::optional<Drag> drag_;
    std::optional<double> scrubMs_;
    int scrubbedStep_ = -1;
    bool playing_ = false;
    const audio::AudioTrack *sound_ = nullptr;
    QMetaObject::Connection soundChanged_;
    std::optional<double> playCursorMs_;
    int cursorSelection_ = -1;   // the selected step when the cursor was set
    int addedStep_ = -1;         // the step last inserted, until another is selected
    bool addedSelected_ = false; // and it was selected as it was made
    class MarkerTargets : public EdgeTargets {
    public:
        std::optional<qint64> nearestTarget(qint64 ms, qint64 withinMs) const override;
        const audio::AudioTrack *track = nullptr;
    };
    MarkerTargets markers_;
    std::vector<const EdgeTargets *> edgeTargets_{&markers_};
    double markerSnapMs_ = 0;
};

} // namespace seq
