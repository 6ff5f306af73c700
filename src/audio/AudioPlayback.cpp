#include "audio/AudioPlayback.h"

#include "timing/MonotonicTimer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>

namespace seq::audio {

// The samples from a frame on (negative: silence first), then silence for
// as long as the output reads.
class AudioFeed : public QIODevice {
public:
    AudioFeed(std::shared_ptr<const DecodedAudio> audio, qint64 firstFrame)
        : audio_(std::move(audio))
        , frame_(firstFrame)
    {
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return qint64(sizeof(float)) * 4096 + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / qint64(sizeof(float));
        float *out = reinterpret_cast<float *>(data);
        const qint64 have = audio_ ? audio_->frames() : 0;
        for (qint64 i = 0; i < frames; ++i, ++frame_)
            out[i] = (frame_ >= 0 && frame_ < have) ? audio_->sampleAt(frame_) : 0.0f;
        return frames * qint64(sizeof(float));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const DecodedAudio> audio_;
    qint64 frame_;
};

namespace {

// How often the output's position is read while it plays.
constexpr int kReadingMs = 5;

} // namespace

AudioPlayback::AudioPlayback(QObject *parent)
    : QObject(parent)
{
    readings_.setTimerType(Qt::PreciseTimer);
    readings_.setInterval(kReadingMs);
    connect(&readings_, &QTimer::timeout, this, [this] { positionMs(); });
}

AudioPlayback::~AudioPlayback()
{
    stop();
}

QString AudioPlayback::noOutputText()
{
    return QCoreApplication::translate("AudioPlayback", "No audio output: playing without sound");
}

void AudioPlayback::setAudio(std::shared_ptr<const DecodedAudio> audio, qint64 offsetMs)
{
    audio_ = std::move(audio);
    offsetMs_ = offsetMs;
}

void AudioPlayback::useDevice(const QAudioDevice &device)
{
    device_ = device;
}

void AudioPlayback::start(qint64 timelineMs)
{
    stop();
    playing_ = true;
    startMs_ = timelineMs;
    startNs_ = MonotonicTimer::nowNs();

    const QAudioDevice device = device_ ? *device_ : QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    format.setSampleRate(audio_ ? audio_->sampleRate : kDecodeRate);
    if (device.isNull() || !device.isFormatSupported(format)) {
        fallBack();
        return;
    }
    const double firstFrame =
        double(timelineMs - offsetMs_ - kLeadInMs) * format.sampleRate() / 1000.0;
    feed_ = std::make_unique<AudioFeed>(audio_, qint64(firstFrame));
    feed_->open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    sink_->start(feed_.get());
    clock_.start(double(timelineMs), MonotonicTimer::nowNs());
    readings_.start();
    // An underrun is the output waiting for data, which comes: only an output
    // that cannot play at all gives way to the monotonic clock.
    const auto failed = [this] {
        return sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError;
    };
    if (failed()) {
        fallBack();
        return;
    }
    connect(sink_, &QAudioSink::stateChanged, this, [this, failed] {
        if (sink_ && failed() && playing_) {
            // The output went away: go on from where it was, on the monotonic clock.
            const double at = positionMs();
            fallBack();
            startMs_ = qint64(at);
        }
    });
}

void AudioPlayback::fallBack()
{
    readings_.stop();
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
    feed_.reset();
    startNs_ = MonotonicTimer::nowNs();
    if (!noticed_) {
        noticed_ = true;
        Q_EMIT notice(noOutputText());
    }
}

void AudioPlayback::stop()
{
    if (!playing_)
        return;
    stoppedAtMs_ = positionMs();
    playing_ = false;
    readings_.stop();
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
    feed_.reset();
}

std::optional<double> AudioPlayback::msToStart() const
{
    if (!playing_ || !sink_)
        return std::nullopt;
    positionMs(); // a fresh reading
    if (clock_.outputStarted())
        return std::nullopt;
    // Within the last part of the lead-in the output plays what is heard:
    // its buffer is shorter than what comes before.
    const double leftMs = kLeadInMs - double(sink_->processedUSecs()) / 1000.0;
    if (leftMs < kLeadInMs - kLeadInBufferMs)
        return std::max(0.0, leftMs);
    return std::numeric_limits<double>::infinity();
}

double AudioPlayback::positionMs() const
{
    if (!playing_)
        return stoppedAtMs_;
    if (sink_) {
        const qint64 now = MonotonicTimer::nowNs();
        clock_.feed(now, double(sink_->processedUSecs()) / 1000.0 - kLeadInMs);
        return clock_.positionMs(now);
    }
    return double(startMs_) + double(MonotonicTimer::nowNs() - startNs_) / 1e6;
}

} // namespace seq::audio
