#pragma once

// The beats of the audio track's grid as places a dragged step edge snaps
// to: a source of their own beside the markers (TimelineController::
// addEdgeTargets), so a marker wins where both are as near.

#include "audio/AudioTrack.h"
#include "timeline/EdgeSnap.h"

namespace seq {

class BeatTargets : public EdgeTargets {
public:
    explicit BeatTargets(const audio::AudioTrack &track)
        : track_(track)
    {
    }
    std::optional<qint64> nearestTarget(qint64 ms, qint64 withinMs) const override
    {
        return track_.state().grid.nearest(ms, withinMs);
    }

private:
    const audio::AudioTrack &track_;
};

} // namespace seq
