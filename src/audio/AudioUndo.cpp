/*
 * Turns each change of the audio track into a step on the undo stack that holds the whole state
 * before and after. QUndoStack::push() runs redo() at once, so pushing a step is what puts the new
 * state on the track; a caller must not set it first, or the comparison with the current state
 * finds nothing to record. Tap steps of one run then merge into the step on top, which renames
 * itself to match.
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

protected:
    void takeAfter(const AudioStep &later) { after_ = later.after_; }

private:
    // Becomes null when the track is destroyed, so steps still on the stack then do nothing.
    QPointer<AudioTrack> track_;
    AudioTrackState before_;
    AudioTrackState after_;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("AudioUndo", text);
}

// Ids of the steps that join the one before them.
constexpr int kMarkerTapsId = 0x4d4b;
constexpr int kTempoTapsId = 0x5454;

class TapStep : public AudioStep {
public:
    TapStep(AudioTrack &track, AudioTrackState before, AudioTrackState after, TapKind kind, int run,
            int taps)
        : AudioStep(track, std::move(before), std::move(after), QString())
        , kind_(kind)
        , run_(run)
        , taps_(taps)
    {
        name();
    }
    int id() const override { return kind_ == TapKind::Markers ? kMarkerTapsId : kTempoTapsId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *tap = dynamic_cast<const TapStep *>(other);
        // The run number keeps two runs of the same kind as two steps, even when nothing else was
        // pushed between them.
        if (!tap || tap->id() != id() || tap->run_ != run_)
            return false;
        // before_ stays that of the first tap, so one undo takes back the whole run; with taps_ at
        // 2 joined by 1, the name becomes "Add 3 Markers".
        takeAfter(*tap);
        taps_ += tap->taps_;
        name();
        return true;
    }

private:
    void name()
    {
        setText(kind_ == TapKind::Markers ? addMarkersStepText(taps_) : tapTempoStepText());
    }

    TapKind kind_;
    int run_;
    int taps_;
};

} // namespace

void pushAudioStep(QUndoStack &stack, AudioTrack &track, AudioTrackState after, const QString &what)
{
    if (after == track.state())
        return;
    stack.push(new AudioStep(track, track.state(), std::move(after), what));
}

void pushTapStep(QUndoStack &stack, AudioTrack &track, AudioTrackState after, TapKind kind, int run,
                 int taps)
{
    if (after == track.state())
        return;
    stack.push(new TapStep(track, track.state(), std::move(after), kind, run, taps));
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

QString addMarkersStepText(int count)
{
    return count == 1 ? tr("Add 1 Marker") : tr("Add %1 Markers").arg(count);
}

QString moveMarkerStepText()
{
    return tr("Move Marker");
}

QString deleteMarkerStepText()
{
    return tr("Delete Marker");
}

QString setTempoStepText()
{
    return tr("Set Tempo");
}

QString setFirstBeatStepText()
{
    return tr("Set First Beat");
}

QString tapTempoStepText()
{
    return tr("Tap Tempo");
}

} // namespace seq::audio
