#pragma once

// Decoding a sound file (WAV, FLAC, Ogg, MP3: what the system's GStreamer
// decodes) with QAudioDecoder, to DecodedAudio.
//
// decodeAudioFile() does it in the calling thread, running a local event
// loop until the decoder is done. AudioDecoding does it in a thread of its
// own and reports progress and the outcome in the thread that started it, so
// the window never waits on a decoder.

#include "audio/DecodedAudio.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace seq::audio {

// The sounds a show takes: a sample rate from a telephone's to a studio
// recorder's highest, and an hour at most (an hour decoded takes 318 MB).
inline constexpr qint64 kLowestSampleRate = 8000;
inline constexpr qint64 kHighestSampleRate = 384000;
inline constexpr qint64 kLongestSoundMs = 60 * 60 * 1000;

// Decodes the file at `path`. `progress` (when given) hears the share done,
// 0..100, as it grows; `cancelled` (when given) is polled, and a decode it
// stops returns nothing with an empty reason. A file that cannot be read or
// decoded returns nothing and says why in `reason`, a sentence for the user
// that names the file; so do a sound outside the bounds above (its header's
// rate is checked before decoding, its length as it decodes) and a decode
// that runs out of memory. Nothing is thrown.
std::optional<DecodedAudio> decodeAudioFile(const QString &path, QString &reason,
                                            const std::function<void(int)> &progress = {},
                                            const std::atomic<bool> *cancelled = nullptr);

// "NAME cannot be decoded: there is not enough memory for it."
QString notEnoughMemoryText(const QString &path);

class AudioDecoding : public QObject {
    Q_OBJECT
public:
    explicit AudioDecoding(QObject *parent = nullptr);
    // Stops a decode under way and waits for its thread.
    ~AudioDecoding() override;

    // Starts decoding `path`, replacing (and dropping) a decode under way.
    void start(const QString &path);
    void cancel();
    bool isRunning() const;

Q_SIGNALS:
    void progressed(int percent);
    // The file at `path` decoded whole.
    void decoded(const QString &path, std::shared_ptr<const seq::audio::DecodedAudio> audio);
    // The file at `path` could not be decoded, for `reason` (names the file).
    void refused(const QString &path, const QString &reason);

private:
    struct Job;
    std::shared_ptr<Job> job_;
    QThread *thread_ = nullptr;
};

} // namespace seq::audio
