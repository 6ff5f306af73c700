/*
 * Turns a change of the track into a command holding whole states, which the stack's own redo()
 * applies through AudioTrack::setState().
 */
#include "audio/AudioUndo.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

namespace seq::audio {

namespace {

class AudioStep : public QUndoCommand {
public:
    AudioStep(AudioTrack &track, AudioTrackState before, AudioTrackState after, const QString &what)
        : QUndoCommand(what)
        , track_(&track)
        , before_(std::move(before))
        , after_(std::move(after))
    {
    }
    void undo() override
    {
        if (track_)
            track_->setState(before_);
    }
    void redo() override
    {
        if (track_)
            track_->setState(after_);
    }

private:
    // Turns null if the track is destroyed first; steps left on the stack then do nothing.
    QPointer<AudioTrack> track_;
    AudioTrackState before_;
    AudioTrackState after_;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("AudioUndo", text);
}

} // namespace

void pushAudioStep(QUndoStack &stack, AudioTrack &track, AudioTrackState after, const QString &what)
{
    // An equal state would add a step that undoes nothing and discard the steps still to be
    // redone.
    if (after == track.state())
        return;
    // push() takes ownership and calls redo() at once, which is what puts `after` on the track.
    stack.push(new AudioStep(track, track.state(), std::move(after), what));
}

QString loadAudioStepText()
{
    return tr("Load Audio");
}

QString removeAudioStepText()
{
    return tr("Remove Audio");
}

QString moveAudioStepText()
{
    return tr("Move Audio");
}

QString markersStepText()
{
    return tr("Markers");
}

} // namespace seq::audio
