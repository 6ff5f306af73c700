#pragma once

// "Play" of the sequence timeline: plays the shown sequence from the selected
// step in real time. The first step goes to the board at once, then each step
// at its time, on a timer of the emulator's kind (HiTimer: a monotonic
// schedule, so the steps keep their time over a long run) and through the
// same one-write SendStep the PC emulator's steps go by. The timer ticks a
// little ahead and the step leaves from the port's output thread at its
// moment. With "Loop" the
// play starts again at step 0 after the last step; without, it stops there.
//
// With no port open the play goes on all the same, for the picture alone:
// nothing is written, and toBoard() says so. Playing changes nothing of the
// work (no undo step, no selection moved); a step that disappears under the
// play (the sequence was shortened) ends it.
//
// follow() runs the same play without sending anything: the cursor moves over
// the steps in real time while something else drives the channels (a move
// being recorded against the soundtrack). It holds at the end of the last
// step, "Loop" or not, until stop().
//
// While a sound plays with the sequence, setClock() hands the player the
// sound's position: each step is then timed to begin when the sound reaches
// it (its duration plus how far the sound is behind or ahead of the step's
// start), so the steps follow the audio output rather than a second clock,
// and the play cursor is drawn at the sound's position. An output takes from
// a few ms to over a second to begin playing: while setSoundPending() says
// the sound is on its way, the first step waits for it, so that the show and
// its sound begin together.

#include "timing/MonotonicTimer.h"

#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace seq {

class BoardCommands;
class HiTimer;
class StepPlayer;
class StepTimer;
class TimelineController;

class TimelinePlayer : public QObject {
    Q_OBJECT
public:
    // With no `timer` the player keeps a HiTimer of its own; a test hands in
    // its own timer and calls tick() for it.
    TimelinePlayer(TimelineController &timeline, StepPlayer &steps, BoardCommands &board,
                   StepTimer *timer = nullptr, QObject *parent = nullptr);
    ~TimelinePlayer() override;

    // From TimelineController::playStartStep(): that step at once. Does
    // nothing on an empty sequence or while playing.
    void play();
    // As play(), with nothing sent to the board.
    void follow();
    void stop();
    // Play, or Stop while playing (the button and Space).
    void toggle();
    bool isPlaying() const { return step_ >= 0; }
    // Whether this play sends its steps (false while it follows).
    bool sends() const { return sends_; }

    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }

    // The step being played, or -1.
    int step() const { return step_; }
    // Whether the steps go to the board (a port was open for the last one).
    bool toBoard() const { return toBoard_; }
    // Where the play is now, in ms from the start of the sequence.
    double cursorMs() const;
    // Time left until the next step is due, in ms (0 when not playing).
    double msToNextStep() const;

    // Where the sound is, in ms of the sequence, or nothing while none plays
    // (the steps keep the timer's own time then). An empty function: none.
    using Clock = std::function<std::optional<double>()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // The most a step's time is stretched or shortened to meet the sound.
    static constexpr double kMaxCorrectionMs = 500.0;
    // How long until a sound started with the play is heard, in ms: nothing
    // when none is on its way (no sound, or it is heard already), infinity
    // while that is not known yet. Asked once the play has begun
    // (playingChanged), and then every kPendingPollMs until it is heard.
    using SoundPending = std::function<std::optional<double>()>;
    void setSoundPending(SoundPending pending) { soundPending_ = std::move(pending); }
    static constexpr int kPendingPollMs = 1;
    // The player's own timer ticks this much before a step is due (at most
    // half the step) and hands the step to the port's output thread, which
    // sends it at its moment: a busy machine wakes the window's thread late
    // by several ms, the step goes on time, and the window's thread never
    // waits for it.
    static constexpr double kWakeEarlyMs = 20.0; // HiTimer::kStepLeadNs
    // Whether the first step waits for the sound.
    bool waitsForSound() const { return waiting_; }

    // The timer's tick: the next step (or step 0 with Loop), or the end.
    void tick();

    // The player's own timer (null when one was handed in).
    const HiTimer *ownTimer() const { return ownTimer_.get(); }

Q_SIGNALS:
    void playingChanged(bool playing);
    // `step` has just been played (sent, when toBoard()): at its moment, also
    // when it was handed to the output thread ahead of it.
    void stepPlayed(int step);

private:
    void start(bool sends);
    // Plays `step`, sending it at `dueNs` (0: at once).
    void playStep(int step, qint64 dueNs = 0);
    int stepInterval(int step) const;
    // With the player's own timer: when the sound reaches the start of
    // `step`, in ns of the monotonic clock; 0 when no sound plays or it is
    // further off the schedule than a step is corrected.
    qint64 soundDueNs(int step) const;

    TimelineController &timeline_;
    StepPlayer &steps_;
    BoardCommands &board_;
    std::unique_ptr<HiTimer> ownTimer_;
    StepTimer &timer_;
    int step_ = -1;
    bool loop_ = false;
    bool toBoard_ = false;
    bool sends_ = true;
    qint64 stepBeganNs_ = 0;
    Clock clock_;
    SoundPending soundPending_;
    bool waiting_ = false;       // the first step, step_, waits for the sound
    MonotonicTimer playedTimer_; // stepPlayed at the moment the step leaves
    int playedStep_ = -1;
};

} // namespace seq
