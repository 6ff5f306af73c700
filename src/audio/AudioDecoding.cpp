#include "audio/AudioDecoding.h"

#include "audio/SoundHeader.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <new>

namespace seq::audio {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AudioDecoding", text);
}

// What a codec may add at a sound's end (an MP3's last frame is whole), so
// that a sound of the longest length is taken in any format.
constexpr qint64 kEndPaddingMs = 1000;

QString cannotDecode(const QString &path, const QString &why)
{
    return tr("%1 cannot be decoded: %2").arg(QFileInfo(path).fileName(), why);
}

// Why the file cannot be read at all, or an empty string.
QString unreadable(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Existence comes first: a missing path also fails isFile() and would get the wrong message.
    if (!info.exists())
        return tr("%1 cannot be read: there is no such file.").arg(name);
    if (info.isDir())
        return tr("%1 is a folder, not a file.").arg(name);
    if (!info.isFile())
        return tr("%1 is not a regular file.").arg(name);
    if (!info.isReadable())
        return tr("%1 cannot be read: permission denied.").arg(name);
    return QString();
}

// Why a sound whose header declares `rate` cannot be used, or an empty string.
QString unusableRate(const QString &path, qint64 rate)
{
    if (rate >= kLowestSampleRate && rate <= kHighestSampleRate)
        return QString();
    return tr("%1 cannot be used: its sample rate is %2 Hz, and a show takes sounds of %3 to "
              "%4 Hz.")
        .arg(QFileInfo(path).fileName())
        .arg(rate)
        .arg(kLowestSampleRate)
        .arg(kHighestSampleRate);
}

QString tooLong(const QString &path)
{
    return tr("%1 cannot be used: it lasts more than %2 minutes, the longest sound a show takes.")
        .arg(QFileInfo(path).fileName())
        .arg(kLongestSoundMs / 60000);
}

// Mixes the channels of `buffer` down into `out`.
void appendMono(const QAudioBuffer &buffer, DecodedAudio &out)
{
    const QAudioFormat format = buffer.format();
    const int channels = format.channelCount();
    if (format.sampleFormat() != QAudioFormat::Float || channels < 1)
        return;
    out.appendMixed(buffer.constData<float>(), buffer.frameCount(), channels);
}

// decodeAudioFile(), which may run out of memory.
std::optional<DecodedAudio> decodeWhole(const QString &path, QString &reason,
                                        const std::function<void(int)> &progress,
                                        const std::atomic<bool> *cancelled)
{
    reason = unreadable(path);
    if (!reason.isEmpty())
        return std::nullopt;
    // A rate the decoder would stretch (or squeeze) past any use.
    if (const std::optional<qint64> rate = declaredSampleRate(path)) {
        reason = unusableRate(path, *rate);
        if (!reason.isEmpty())
            return std::nullopt;
    }

    QAudioDecoder decoder;
    // A fixed output format: left to itself, the decoder of Qt 6.4 gives no
    // samples at all for some plain WAV files.
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    format.setSampleRate(kDecodeRate);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));

    DecodedAudio audio;
    QString error;
    bool stopped = false;
    bool longerThanAShow = false;
    bool memoryRanOut = false;
    int shownPercent = -1;
    QEventLoop loop;
    const auto isCancelled = [&] { return cancelled && cancelled->load(); };
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        // The sound grows by what really arrives (a header's length may be
        // anything), up to the longest a show takes. Nothing thrown here
        // may reach the event loop.
        try {
            while (decoder.bufferAvailable() && !longerThanAShow) {
                appendMono(decoder.read(), audio);
                longerThanAShow = audio.durationMs() > kLongestSoundMs + kEndPaddingMs;
            }
            const qint64 duration = decoder.duration();
            if (progress && duration > 0 && !longerThanAShow) {
                const int percent =
                    int(std::clamp<qint64>(decoder.position() * 100 / duration, 0, 99));
                if (percent != shownPercent)
                    progress(shownPercent = percent);
            }
        } catch (const std::bad_alloc &) {
            memoryRanOut = true;
        }
        if (longerThanAShow || memoryRanOut)
            loop.quit();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop,
                     [&](QAudioDecoder::Error) {
                         error = decoder.errorString();
                         loop.quit();
                     });
    QTimer cancelWatch;
    QObject::connect(&cancelWatch, &QTimer::timeout, &loop, [&] {
        if (isCancelled()) {
            stopped = true;
            loop.quit();
        }
    });
    cancelWatch.start(20);
    decoder.start();
    loop.exec();
    decoder.stop();

    if (stopped || isCancelled()) {
        reason.clear();
        return std::nullopt;
    }
    if (memoryRanOut) {
        reason = notEnoughMemoryText(path);
        return std::nullopt;
    }
    if (longerThanAShow) {
        reason = tooLong(path);
        return std::nullopt;
    }
    if (!error.isEmpty()) {
        reason = cannotDecode(path, error.endsWith(QLatin1Char('.')) ? error : error + u'.');
        return std::nullopt;
    }
    if (audio.isEmpty()) {
        reason = cannotDecode(path, tr("it holds no sound."));
        return std::nullopt;
    }
    if (progress)
        progress(100);
    return audio;
}

} // namespace

QString notEnoughMemoryText(const QString &path)
{
    return cannotDecode(path, tr("there is not enough memory for it."));
}

std::optional<DecodedAudio> decodeAudioFile(const QString &path, QString &reason,
                                            const std::function<void(int)> &progress,
                                            const std::atomic<bool> *cancelled)
{
    try {
        return decodeWhole(path, reason, progress, cancelled);
    } catch (const std::bad_alloc &) {
        reason = notEnoughMemoryText(path);
    } catch (const std::exception &e) {
        reason = cannotDecode(path, QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

// Held by both the object and the worker's lambdas, so the flag outlives whichever lets go first.
struct AudioDecoding::Job {
    QString path;
    std::atomic<bool> cancelled{false};
};

AudioDecoding::AudioDecoding(QObject *parent)
    : QObject(parent)
{
}

AudioDecoding::~AudioDecoding()
{
    cancel();
}

// Blocks until the worker has returned. The flag is set before the wait, which would otherwise
// last until the whole file is decoded. Dropping the job afterwards makes results that are already
// queued fail the test in start().
void AudioDecoding::cancel()
{
    if (job_)
        job_->cancelled = true;
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    job_.reset();
}

bool AudioDecoding::isRunning() const
{
    // thread_ stays set after the worker ends, until the next cancel(), so the thread itself is
    // asked.
    return thread_ && thread_->isRunning();
}

void AudioDecoding::start(const QString &path)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->path = path;
    job_ = job;
    // The outcome is handed over in this object's thread, and only while the
    // job is still the one under way.
    const auto deliver = [this, job](auto emitIt) {
        QMetaObject::invokeMethod(
            this,
            [this, job, emitIt] {
                if (job_ == job && !job->cancelled)
                    emitIt(this);
            },
            Qt::QueuedConnection);
    };
    thread_ = QThread::create([job, deliver] {
        QString reason;
        // Nothing thrown leaves the thread: it would end the program.
        try {
            std::optional<DecodedAudio> audio = decodeAudioFile(
                job->path, reason,
                [deliver](int percent) {
                    deliver([percent](AudioDecoding *self) { Q_EMIT self->progressed(percent); });
                },
                &job->cancelled);
            if (audio) {
                auto shared = std::make_shared<const DecodedAudio>(std::move(*audio));
                deliver([job, shared](AudioDecoding *self) {
                    Q_EMIT self->decoded(job->path, shared);
                });
                return;
            }
        } catch (const std::bad_alloc &) {
            reason = notEnoughMemoryText(job->path);
        }
        if (!reason.isEmpty())
            deliver(
                [job, reason](AudioDecoding *self) { Q_EMIT self->refused(job->path, reason); });
    });
    thread_->start();
}

} // namespace seq::audio
