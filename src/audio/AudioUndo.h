#pragma once

// Undo steps of the audio track, on the work's undo stack beside the edits
// of the steps: loading and removing the sound, moving it (its offset) and
// adding, removing or moving markers. Each step keeps the track's state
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

// The steps' names.
QString loadAudioStepText();
QString removeAudioStepText();
QString moveAudioStepText();
QString markersStepText();

} // namespace seq::audio
