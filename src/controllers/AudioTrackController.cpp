/*
 * Keeps the audio track's state in step with user edits, background decodes and the show file that
 * goes with a buffer file. An edit copies the track's state, changes the copy and pushes it on the
 * undo stack, while loading a buffer file or a recovery copy sets the state directly and leaves no
 * undo step. Decoding ends in onDecoded or onRefused, and purpose_, set when the decode starts,
 * tells them which of the two paths they are on. Operations that replace or drop the whole sound
 * first cancel a running decode, so that a late result cannot land on the new state.
 */
#include "controllers/AudioTrackController.h"

#include "audio/AudioUndo.h"
#include "files/FileAccess.h"
#include "files/ShowFile.h"
#include "seams/Messenger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <new>

namespace seq {

// The track, the stack and the messenger are held by reference and not owned, so they must outlive
// the controller.
AudioTrackController::AudioTrackController(audio::AudioTrack &track, QUndoStack &stack,
                                           Messenger &messenger, QObject *parent)
    : QObject(parent)
    , track_(track)
    , stack_(stack)
    , messenger_(messenger)
{
    connect(&decoding_, &audio::AudioDecoding::progressed, this,
            &AudioTrackController::decodeProgressed);
    connect(&decoding_, &audio::AudioDecoding::decoded, this, &AudioTrackController::onDecoded);
    connect(&decoding_, &audio::AudioDecoding::refused, this, &AudioTrackController::onRefused);
}

AudioTrackController::~AudioTrackController() = default;

QString AudioTrackController::audioTitle()
{
    return tr("Audio");
}

QString AudioTrackController::missingAudioText(const QString &path)
{
    return tr("The sound %1 is missing: the sequences load without it.")
        .arg(QDir::toNativeSeparators(path));
}

QString AudioTrackController::notLoadedText(const QString &reason)
{
    return tr("%1 The sequences load without the sound.").arg(reason);
}

// The path is made absolute before decoding, so what the track remembers does not depend on the
// working directory of the moment.
void AudioTrackController::loadAudio(const QString &path)
{
    decode(QFileInfo(path).absoluteFilePath(), Purpose::Load);
}

void AudioTrackController::decode(const QString &path, Purpose purpose)
{
    // Set before the start, because the result arrives through signals that carry no purpose, and
    // the handlers read it from here.
    purpose_ = purpose;
    decoding_.start(path);
}

void AudioTrackController::onDecoded(const QString &path,
                                     std::shared_ptr<const audio::DecodedAudio> decoded)
{
    // The state is copied now, not when the decode began, so markers or an offset edited in the
    // meantime are kept. Only the path and the envelope are replaced.
    audio::AudioTrackState state = track_.state();
    state.path = path;
    // Called from the event loop: nothing thrown may leave.
    try {
        state.envelope = std::make_shared<const audio::PeakEnvelope>(std::move(decoded));
    } catch (const std::bad_alloc &) {
        // Only the local copy has been changed so far, so the track stays as it was. onRefused
        // emits decodeFinished(false) itself, and the return keeps a second decodeFinished from
        // following.
        onRefused(path, audio::notEnoughMemoryText(path));
        return;
    }
    // A sound the user loaded can be undone; one that belongs to a buffer file is part of that
    // load and gets no step of its own.
    if (purpose_ == Purpose::Load)
        audio::pushAudioStep(stack_, track_, std::move(state), audio::loadAudioStepText());
    else
        track_.setState(std::move(state)); // part of the buffer file's load
    Q_EMIT decodeFinished(true);
}

// Tells the user and reports the end of the decode without touching the track. After a pairing the
// path set earlier therefore remains, without an envelope, and pairing() still returns it, so a
// later save keeps the reference.
void AudioTrackController::onRefused(const QString &path, const QString &reason)
{
    Q_UNUSED(path);
    // A buffer file's sound that cannot be had: the sequences stay loaded.
    messenger_.inform(audioTitle(), purpose_ == Purpose::Pairing ? notLoadedText(reason) : reason);
    Q_EMIT decodeFinished(false);
}

void AudioTrackController::removeAudio()
{
    decoding_.cancel();
    audio::AudioTrackState state = track_.state();
    state.path.clear();
    state.envelope.reset();
    // The offset goes back to 0 without shifting the markers, unlike setOffset: they keep their
    // places on the timeline.
    state.offsetMs = 0;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::removeAudioStepText());
}

void AudioTrackController::emptyAlong(const QString &what, const std::function<void()> &change)
{
    decoding_.cancel();
    // With nothing on the track there is nothing to empty, so change runs alone and its own undo
    // step is enough.
    if (track_.state() == audio::AudioTrackState()) {
        change();
        return;
    }
    // The macro is never empty: the track's step is in it.
    stack_.beginMacro(what);
    // Runs between beginMacro and endMacro, so the steps it pushes on this stack join the track's
    // step and one Undo takes back both.
    change();
    audio::pushAudioStep(stack_, track_, audio::AudioTrackState(), what);
    stack_.endMacro();
}

void AudioTrackController::setOffset(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    // Markers and the first beat are timeline times, so they move by the difference, not to the
    // new offset. Going from 500 to 1200 gives by = 700, and a first beat at 600 lands on 1300,
    // keeping its place in the sound.
    const qint64 by = ms - state.offsetMs;
    state.offsetMs = ms;
    state.markers = state.markers.shifted(by);
    state.grid.firstBeatMs += by;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::moveAudioStepText());
}

void AudioTrackController::addMarker(qint64 ms, int run)
{
    audio::AudioTrackState state = track_.state();
    // A marker that changes nothing leaves no undo step behind.
    if (!state.markers.add(ms))
        return;
    // A run other than 0 marks taps that belong together and is passed along so that they can
    // share one undo step; 0 gives the marker a step of its own.
    if (run != 0)
        audio::pushTapStep(stack_, track_, std::move(state), audio::TapKind::Markers, run);
    else
        audio::pushAudioStep(stack_, track_, std::move(state), audio::addMarkersStepText(1));
}

void AudioTrackController::removeMarker(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    if (state.markers.remove(ms))
        audio::pushAudioStep(stack_, track_, std::move(state), audio::deleteMarkerStepText());
}

void AudioTrackController::moveMarker(qint64 fromMs, qint64 toMs)
{
    audio::AudioTrackState state = track_.state();
    if (state.markers.move(fromMs, toMs))
        audio::pushAudioStep(stack_, track_, std::move(state), audio::moveMarkerStepText());
}

void AudioTrackController::setTempo(double bpm)
{
    audio::AudioTrackState state = track_.state();
    // The finite check comes first because std::clamp would pass NaN through. NaN and infinity
    // become 0, meaning no tempo; -5 is clamped to 0 as well, and too large a value to kMostBpm.
    state.grid.tempoBpm = std::isfinite(bpm) ? std::clamp(bpm, 0.0, audio::BeatGrid::kMostBpm) : 0;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::setTempoStepText());
}

void AudioTrackController::setFirstBeat(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    state.grid.firstBeatMs = ms;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::setFirstBeatStepText());
}

void AudioTrackController::tapTempo(double bpm, std::optional<qint64> firstBeatMs, int run)
{
    audio::AudioTrackState state = track_.state();
    state.grid.tempoBpm = std::clamp(bpm, 0.0, audio::BeatGrid::kMostBpm);
    // Taps without a known position leave the grid's first beat where it was.
    if (firstBeatMs)
        state.grid.firstBeatMs = *firstBeatMs;
    audio::pushTapStep(stack_, track_, std::move(state), audio::TapKind::Tempo, run);
}

// Works on one copy of the state, so markers and grid change together in a single undo step. The
// return value counts markers only and can be 0 although the grid changed.
int AudioTrackController::addMarkersApart(const QList<qint64> &times, qint64 apartMs,
                                          const QString &what, std::optional<double> tempoBpm)
{
    audio::AudioTrackState state = track_.state();
    const int added = state.markers.addApart(times, apartMs);
    if (tempoBpm && *tempoBpm > 0 && !times.isEmpty()) {
        // Rounds to a tenth, then limits: 120.04 becomes 1200.4, 1200 and finally 120.0. The first
        // beat goes on the first time in the list even when no marker was added there.
        state.grid.tempoBpm = std::min(std::round(*tempoBpm * 10) / 10, audio::BeatGrid::kMostBpm);
        state.grid.firstBeatMs = times.first();
    }
    // The grid is compared as well, so a new tempo is kept even if no marker could be added; when
    // neither changed, no step is pushed.
    if (added > 0 || state.grid != track_.state().grid)
        audio::pushAudioStep(stack_, track_, std::move(state), what);
    return added;
}

// Prepares the show file's save without writing anything: where it goes, its bytes, and the
// messages for a failure, a refusal or an unreadable file already there.
CompanionSave AudioTrackController::toSaveWith(const QString &path)
{
    const files::ShowPairing pairing = this->pairing();
    const QString showPath = files::showFilePath(path);
    CompanionSave save;
    save.part.path = showPath;
    save.part.maker = saveFileMaker_;
    save.failure =
        tr("The audio track was not saved to %1").arg(QDir::toNativeSeparators(showPath));
    // None is written for an empty pairing: one left from before goes.
    if (!pairing.isEmpty()) {
        // The bytes are set only for a pairing that holds something. Exactly kMaxFileBytes is
        // still accepted; one byte more sets the refusal.
        save.part.bytes = files::showFileBytes(pairing, path);
        // What the program writes, it can open again.
        if (save.part.bytes->size() > files::kMaxFileBytes)
            save.refusal = tr("%1: its %2 markers make a show file of more than %3 bytes, more "
                              "than can be opened again. Remove markers and save again.")
                               .arg(save.failure)
                               .arg(pairing.markers.size())
                               .arg(files::kMaxFileBytes);
    }
    QString unread;
    // Loaded only for its reason: the pairing it returns is dropped, and the text says why an
    // existing show file could not be read.
    files::loadShowFile(path, unread);
    save.unread = unread;
    return save;
}

// Replaces the whole track with what the show file beside the buffer file holds. If that file
// cannot be read, the user is told and the track is still emptied, so the previous work's sound
// does not stay behind.
void AudioTrackController::bufferLoaded(const QString &path)
{
    decoding_.cancel();
    QString reason;
    const std::optional<files::ShowPairing> pairing = files::loadShowFile(path, reason);
    if (!reason.isEmpty())
        messenger_.inform(audioTitle(), reason);
    // The loaded work comes without the old work's sound.
    audio::AudioTrackState state;
    if (pairing) {
        state.offsetMs = pairing->offsetMs;
        state.markers = audio::AudioMarkers(pairing->markers);
        state.grid = {pairing->tempoBpm, pairing->firstBeatMs};
        state.path = pairing->audioPath;
    }
    // Set before the decode starts, because onDecoded builds on the track's current state: offset,
    // markers and grid must already be there when the sound arrives.
    track_.setState(state);
    if (state.path.isEmpty())
        return;
    // A missing sound leaves its path on the track, so the pairing still names it at the next
    // save. isFile() is also false for a directory.
    if (!QFileInfo(state.path).isFile()) {
        messenger_.inform(audioTitle(), missingAudioText(state.path));
        return;
    }
    decode(state.path, Purpose::Pairing);
}

// A snapshot of what can be stored. The envelope is left out, which is why a restored pairing has
// to decode the sound again from its path.
files::ShowPairing AudioTrackController::pairing() const
{
    const audio::AudioTrackState &state = track_.state();
    return {state.path, state.offsetMs, state.markers.times(), state.grid.tempoBpm,
            state.grid.firstBeatMs};
}

// Follows the same order as bufferLoaded, cancel, set the state, then decode, but takes the
// pairing from the caller instead of a show file. No undo step is made.
void AudioTrackController::usePairing(const files::ShowPairing &pairing)
{
    decoding_.cancel();
    // Whatever the track held goes: the work is another's now.
    audio::AudioTrackState state;
    state.offsetMs = pairing.offsetMs;
    state.markers = audio::AudioMarkers(pairing.markers);
    state.grid = {pairing.tempoBpm, pairing.firstBeatMs};
    state.path = pairing.audioPath;
    track_.setState(state);
    if (state.path.isEmpty())
        return;
    if (!QFileInfo(state.path).isFile()) {
        messenger_.inform(audioTitle(), missingAudioText(state.path));
        return;
    }
    decode(state.path, Purpose::Pairing);
}

} // namespace seq
