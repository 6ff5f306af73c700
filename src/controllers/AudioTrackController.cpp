#include "controllers/AudioTrackController.h"

#include "audio/AudioUndo.h"
#include "files/ShowFile.h"
#include "seams/Messenger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUndoStack>

#include <new>

namespace seq {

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

void AudioTrackController::loadAudio(const QString &path)
{
    decode(QFileInfo(path).absoluteFilePath(), Purpose::Load);
}

void AudioTrackController::decode(const QString &path, Purpose purpose)
{
    purpose_ = purpose;
    decoding_.start(path);
}

void AudioTrackController::onDecoded(const QString &path,
                                     std::shared_ptr<const audio::DecodedAudio> decoded)
{
    audio::AudioTrackState state = track_.state();
    state.path = path;
    // Called from the event loop: nothing thrown may leave.
    try {
        state.envelope = std::make_shared<const audio::PeakEnvelope>(std::move(decoded));
    } catch (const std::bad_alloc &) {
        onRefused(path, audio::notEnoughMemoryText(path));
        return;
    }
    if (purpose_ == Purpose::Load)
        audio::pushAudioStep(stack_, track_, std::move(state), audio::loadAudioStepText());
    else
        track_.setState(std::move(state)); // part of the buffer file's load
    Q_EMIT decodeFinished(true);
}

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
    state.offsetMs = 0;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::removeAudioStepText());
}

void AudioTrackController::setOffset(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    state.offsetMs = ms;
    audio::pushAudioStep(stack_, track_, std::move(state), audio::moveAudioStepText());
}

void AudioTrackController::addMarker(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    if (state.markers.add(ms))
        audio::pushAudioStep(stack_, track_, std::move(state), audio::markersStepText());
}

void AudioTrackController::removeMarker(qint64 ms)
{
    audio::AudioTrackState state = track_.state();
    if (state.markers.remove(ms))
        audio::pushAudioStep(stack_, track_, std::move(state), audio::markersStepText());
}

void AudioTrackController::moveMarker(qint64 fromMs, qint64 toMs)
{
    audio::AudioTrackState state = track_.state();
    if (state.markers.move(fromMs, toMs))
        audio::pushAudioStep(stack_, track_, std::move(state), audio::markersStepText());
}

QString AudioTrackController::bufferSaved(const QString &path)
{
    const audio::AudioTrackState &state = track_.state();
    files::ShowPairing pairing{state.path, state.offsetMs, state.markers.times()};
    const QString showPath = files::showFilePath(path);
    std::unique_ptr<QSaveFile> file =
        saveFileMaker_ ? saveFileMaker_(showPath) : std::make_unique<QSaveFile>(showPath);
    const QString reason = files::saveShowFile(*file, pairing, path);
    if (reason.isEmpty())
        return QString();
    return tr("The audio track was not saved to %1: %2")
        .arg(QDir::toNativeSeparators(showPath), reason);
}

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
        state.path = pairing->audioPath;
    }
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
