/*
 * Replaces the track's state as a whole and words its sound as text.
 */
#include "audio/AudioTrack.h"

#include <QFileInfo>

namespace seq::audio {

void AudioTrack::setState(AudioTrackState state)
{
    // A listener that sets the same state again from changed() ends here instead of looping.
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT changed();
}

QString AudioTrack::description() const
{
    if (!state_.hasSound())
        return QString();
    const double seconds = double(state_.audio()->frames()) / state_.audio()->sampleRate;
    return tr("%1, %2 s").arg(QFileInfo(state_.path).fileName(), QString::number(seconds, 'f', 1));
}

} // namespace seq::audio
