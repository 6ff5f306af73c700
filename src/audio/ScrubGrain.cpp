/*
 * Cuts a short faded piece out of decoded audio and plays such pieces one at a time. GrainPlayer
 * keeps its own copy of the samples in buffer_, from which the sink reads while it plays, so the
 * sink has to go before the buffer is closed or refilled.
 */
#include "audio/ScrubGrain.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace seq::audio {

std::vector<float> grainAt(const DecodedAudio &audio, qint64 offsetMs, double timelineMs)
{
    const qint64 first = audio.frameAt(timelineMs - double(offsetMs));
    if (first < 0 || first >= audio.frames())
        return {};
    const qint64 count =
        std::min<qint64>(qint64(kGrainMs) * audio.sampleRate / 1000, audio.frames() - first);
    std::vector<float> grain = audio.samples(first, count);
    // Both ends faded; a grain shorter than two fades fades over half of it.
    const qint64 fade = std::min<qint64>(qint64(kFadeMs) * audio.sampleRate / 1000, count / 2);
    for (qint64 i = 0; i < fade; ++i) {
        const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(fade));
        grain[size_t(i)] *= float(gain);
        grain[size_t(count - 1 - i)] *= float(gain);
    }
    return grain;
}

GrainPlayer::GrainPlayer(QObject *parent)
    : QObject(parent)
{
}

GrainPlayer::~GrainPlayer()
{
    // The sink is a child object that would otherwise outlive the member buffer_ it reads from.
    stop();
}

bool GrainPlayer::play(const std::vector<float> &samples, int sampleRate)
{
    if (samples.empty())
        return false;
    // A refused call leaves the playing grain alone and does not restart the timer.
    if (sinceLast_.isValid() && sinceLast_.elapsed() < kShortestGapMs)
        return false;
    const QAudioDevice device = device_ ? *device_ : QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    format.setSampleRate(sampleRate);
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    stop();
    buffer_.setData(reinterpret_cast<const char *>(samples.data()),
                    qsizetype(samples.size() * sizeof(float)));
    buffer_.open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    sink_->start(&buffer_);
    sinceLast_.start();
    return true;
}

void GrainPlayer::stop()
{
    if (sink_) {
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
    buffer_.close();
}

} // namespace seq::audio
