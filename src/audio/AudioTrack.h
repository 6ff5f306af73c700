#pragma once

// The audio track of the work: which sound file goes with the sequences,
// where it starts on the timeline (its offset, ms), the markers and the beat
// grid. The markers and the first beat are timeline times that belong to the
// sound: they move along with its offset.
//
// AudioTrackState is a value (the decoded sound is shared, never copied), so
// the history keeps whole states for undo; AudioTrack holds the current one
// and says when it changes.

#include "audio/AudioMarkers.h"
#include "audio/BeatGrid.h"
#include "audio/DecodedAudio.h"
#include "audio/PeakEnvelope.h"

#include <QObject>
#include <QString>

#include <memory>

namespace seq::audio {

struct AudioTrackState {
    QString path; // absolute; empty: no sound
    // The sound decoded (nothing while the file is missing or not decoded).
    std::shared_ptr<const PeakEnvelope> envelope;
    qint64 offsetMs = 0;
    AudioMarkers markers;
    BeatGrid grid;

    bool hasSound() const { return envelope && !envelope->isEmpty(); }
    std::shared_ptr<const DecodedAudio> audio() const
    {
        return envelope ? envelope->audio() : nullptr;
    }
    // What the user made of the track; the same envelope counts as the same.
    friend bool operator==(const AudioTrackState &, const AudioTrackState &) = default;
};

class AudioTrack : public QObject {
    Q_OBJECT
public:
    explicit AudioTrack(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    const AudioTrackState &state() const { return state_; }
    // Replaces the state; says so when it differs.
    void setState(AudioTrackState state);

    // The file name and length as assistive technology reads them:
    // "song.wav, 3.0 s" (empty without sound).
    QString description() const;

Q_SIGNALS:
    void changed();

private:
    AudioTrackState state_;
};

} // namespace seq::audio
