#pragma once

// The commands of the audio track, without widgets: Load Audio and Remove
// Audio, moving the sound (its offset) and the markers, each one undo step on
// the work's undo stack; and the show file that goes with the buffer file
// (files/ShowFile.h), written when the buffer file is saved and read when it
// is loaded (a BufferCompanion of the file commands). A show file too large
// to be opened again is not written (the save fails), and a show file there
// that cannot be read is replaced only when the user agrees. A recovery copy
// keeps what the show file would (pairing) and puts it back (usePairing);
// "New" empties the track in the undo step that empties the steps (emptyAlong).
//
// A sound is decoded in a thread of its own; the track changes only once it
// decoded whole. A file that cannot be decoded (or not be used, or not be
// held in memory) is refused with a message that names it and says why, and
// the track stays as it was; a buffer file whose sound is refused still
// loads, and the message says so.

#include "audio/AudioDecoding.h"
#include "audio/AudioTrack.h"
#include "files/FileCommands.h"
#include "files/ShowFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSaveFile;
class QUndoStack;

namespace seq {

class Messenger;

class AudioTrackController : public QObject, public BufferCompanion {
    Q_OBJECT
public:
    AudioTrackController(audio::AudioTrack &track, QUndoStack &stack, Messenger &messenger,
                         QObject *parent = nullptr);
    ~AudioTrackController() override;

    audio::AudioTrack &track() { return track_; }

    // Starts decoding the sound file at `path`; once decoded it replaces the
    // sound (offset and markers stay) as the undo step "Load Audio".
    void loadAudio(const QString &path);
    // Removes the sound and its offset (the markers stay) as "Remove Audio".
    void removeAudio();
    // Starts the sound at `ms` on the timeline, as "Move Audio"; the markers
    // and the first beat move along with it.
    void setOffset(qint64 ms);
    // Marker edits, each one undo step ("Add 1 Marker", "Delete Marker",
    // "Move Marker"; nothing when nothing changes). The markers added with
    // the same `run` (not 0) one after the other are one undo step
    // ("Add 12 Markers"): the taps of one play.
    void addMarker(qint64 ms, int run = 0);
    void removeMarker(qint64 ms);
    void moveMarker(qint64 fromMs, qint64 toMs);
    // The beat grid: the tempo (BPM; 0 for none) as "Set Tempo", the first
    // beat as "Set First Beat"; a tempo tapped in (with, when tapped while
    // the sound played, where its first beat falls) as "Tap Tempo", all the
    // taps of one `run` one undo step.
    void setTempo(double bpm);
    void setFirstBeat(qint64 ms);
    void tapTempo(double bpm, std::optional<qint64> firstBeatMs, int run);
    // Adds a marker at each of `times` more than `apartMs` from every other
    // (AudioMarkers::addApart), all as the one undo step `what`; returns how
    // many were added. With `tempoBpm` the same step sets the beat grid's
    // tempo (to a tenth) and puts its first beat on the first of `times`.
    int addMarkersApart(const QList<qint64> &times, qint64 apartMs, const QString &what,
                        std::optional<double> tempoBpm = std::nullopt);

    // Runs `change` (a change of the steps, announced to the history) and
    // empties the track along with it: no sound, no offset, no markers, all
    // in one undo step named `what`, whose Undo brings both back. New work
    // starts so.
    void emptyAlong(const QString &what, const std::function<void()> &change);

    bool isDecoding() const { return decoding_.isRunning(); }

    // What the track holds, as a show file keeps it.
    files::ShowPairing pairing() const;
    // Puts `pairing` on the track as part of the load of the work it goes
    // with (a recovery copy's): the sound is decoded again from its path, a
    // missing one is said.
    void usePairing(const files::ShowPairing &pairing);

    CompanionSave toSaveWith(const QString &path) override;
    void bufferLoaded(const QString &path) override;

    // Makes the file the show file is written through (tests put in one
    // whose writes fail).
    using SaveFileMaker = files::SaveFileMaker;
    void setSaveFileMaker(SaveFileMaker maker) { saveFileMaker_ = std::move(maker); }

    static QString audioTitle();
    static QString missingAudioText(const QString &path);
    // A buffer file's sound refused for `reason`.
    static QString notLoadedText(const QString &reason);

Q_SIGNALS:
    void decodeProgressed(int percent);
    // A decode ended: the sound is on the track, or it was refused.
    void decodeFinished(bool decoded);

private:
    enum class Purpose { Load, Pairing };
    void decode(const QString &path, Purpose purpose);
    void onDecoded(const QString &path, std::shared_ptr<const audio::DecodedAudio> audio);
    void onRefused(const QString &path, const QString &reason);

    audio::AudioTrack &track_;
    QUndoStack &stack_;
    Messenger &messenger_;
    audio::AudioDecoding decoding_;
    Purpose purpose_ = Purpose::Load;
    SaveFileMaker saveFileMaker_;
};

} // namespace seq
