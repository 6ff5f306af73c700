#pragma once

// Undo steps of the audio track, on the work's undo stack beside the edits
// of the steps: loading and removing the sound, moving it (its offset) and
// adding, removing or moving markers, and the beat grid. Each step keeps the track's state
// before and after (the decoded sound is shared, never copied), so an undo
// of "Remove Audio" brings the sound back without decoding it again.

#include "audio/AudioTrack.h"

#include <QString>

class QUndoStack;

namespace seq::audio {

// Puts `after` on the track as one undo step named `what` on `stack`;
// nothing when it equals the state the track has.
void pushAudioStep(QUndoStack &stack, AudioTrack &track, AudioTrackState after,
                   const QString &what);

// The taps of one run (the markers tapped in while the show plays once, the
// taps of one Tap Tempo) are one undo step: `after` joins the step on top of
// `stack` when that is a tap of the same `kind` and `run`, otherwise it is a
// new step. Its name: addMarkersStepText(taps) or tapTempoStepText().
enum class TapKind { Markers, Tempo };
void pushTapStep(QUndoStack &stack, AudioTrack &track, AudioTrackState after, TapKind kind, int run,
                 int taps = 1);

// The steps' names.
QString loadAudioStepText();
QString removeAudioStepText();
QString moveAudioStepText();
// "Add 1 Marker", "Add 12 Markers".
QString addMarkersStepText(int count);
QString moveMarkerStepText();
QString deleteMarkerStepText();
QString setTempoStepText();
QString setFirstBeatStepText();
QString tapTempoStepText();

} // namespace seq::audio
