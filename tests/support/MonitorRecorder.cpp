/*
 * Runs parec in a thread of its own and turns its raw float samples into onset times. The
 * recording thread hands each chunk to take(), which numbers the samples, notes the frame of each
 * onset and logs when the block arrived. onsetsNs() later converts those frames to clock times
 * from the blocks around them. mutex_ guards what both threads share, while the atomics started_
 * and stopping_ carry the start and stop signals.
 */
#include "support/MonitorRecorder.h"

#include "timing/MonotonicTimer.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace seq::test {

// The quiet time becomes a number of frames: the default 100 ms gives 100 * 48000 / 1000 = 4800.
MonitorRecorder::MonitorRecorder(double threshold, int quietMs)
    : threshold_(threshold)
    , quietFrames_(qint64(quietMs) * kRate / 1000)
    , quiet_(quietFrames_) // the start counts as quiet
{
}

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

QString MonitorRecorder::unavailableReason()
{
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
        return QStringLiteral("parec (pulseaudio-utils) is not installed");
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0)
        return QStringLiteral("no sound server answers");
    if (QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("the sound server offers no audio output");
    return {};
}

bool MonitorRecorder::start(int timeoutMs)
{
    // With a thread already there, a second call launches nothing and only tells whether parec
    // came up.
    if (thread_)
        return started_ > 0;
    thread_.reset(QThread::create([this] { record(); }));
    thread_->start();
    const QDeadlineTimer deadline(timeoutMs);
    // A failed launch sets started_ to -1, which ends this wait early too.
    while (started_ == 0 && !deadline.hasExpired())
        QThread::msleep(1);
    return started_ > 0;
}

void MonitorRecorder::stop()
{
    if (!thread_)
        return;
    // record() sees the flag within about 50 ms, its longest wait for data, so wait() needs no
    // event loop.
    stopping_ = true;
    thread_->wait();
    thread_.reset();
}

QString MonitorRecorder::errorString() const
{
    const QMutexLocker lock(&mutex_);
    return error_;
}

QList<qint64> MonitorRecorder::onsetsNs() const
{
    const QMutexLocker lock(&mutex_);
    // Each block arrives no sooner than its last sample was played, and
    // later by however long the machine kept parec and this thread from
    // running. The samples come at the sink's steady rate, so each block
    // bounds every sample's time from above; the least of those bounds over
    // the blocks around an onset is its time, whichever of them arrived late.
    constexpr qint64 kAround = 2 * kRate; // blocks within 2 s of the onset
    QList<qint64> onsets;
    onsets.reserve(onsetFrames_.size());
    qsizetype first = 0;
    for (const qint64 frame : onsetFrames_) {
        // Onset frames ascend, so blocks passed over for one onset are too old for the later ones
        // as well.
        while (first < blocks_.size() && blocks_[first].endFrame < frame - kAround)
            ++first;
        qint64 least = std::numeric_limits<qint64>::max();
        for (qsizetype b = first; b < blocks_.size() && blocks_[b].endFrame <= frame + kAround;
             ++b) {
            const Block &block = blocks_[b];
            // For an onset at frame 48000, a block ending at frame 52800 bounds it at its arrival
            // less 100 ms. A block ending before the onset gives a negative difference, which adds
            // time instead.
            least =
                std::min(least, block.arrivedNs - (block.endFrame - frame) * 1'000'000'000 / kRate);
        }
        onsets << least;
    }
    return onsets;
}

qint64 MonitorRecorder::recordedFrames() const
{
    const QMutexLocker lock(&mutex_);
    return recorded_;
}

// The recording thread: parec's output as it comes, until stop().
void MonitorRecorder::record()
{
    QProcess parec;
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--format=float32le"),
                 QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"),
                 QStringLiteral("--raw"), QStringLiteral("--latency-msec=5")});
    if (!parec.waitForStarted(5000)) {
        const QMutexLocker lock(&mutex_);
        error_ = parec.errorString();
        started_ = -1;
        return;
    }
    started_ = 1;
    while (!stopping_ && parec.state() == QProcess::Running) {
        // The arrival is stamped before take() locks the mutex, so waiting for a reader does not
        // delay it.
        if (parec.waitForReadyRead(50))
            take(parec.readAllStandardOutput(), MonotonicTimer::nowNs());
    }
    // Still running here means stop() was called; otherwise parec ended by itself and its error
    // output is kept as the reason.
    if (parec.state() != QProcess::NotRunning) {
        parec.kill();
        parec.waitForFinished();
    } else {
        const QMutexLocker lock(&mutex_);
        error_ = QString::fromLocal8Bit(parec.readAllStandardError()).trimmed();
    }
}

void MonitorRecorder::take(const QByteArray &bytes, qint64 arrivedNs)
{
    const QMutexLocker lock(&mutex_);
    partial_ += bytes;
    // Only whole samples count: 10 bytes give 2 samples and leave 2 bytes for the next chunk.
    const qsizetype count = partial_.size() / qsizetype(sizeof(float));
    for (qsizetype i = 0; i < count; ++i) {
        float sample = 0;
        std::memcpy(&sample, partial_.constData() + i * qsizetype(sizeof(float)), sizeof sample);
        if (std::abs(sample) > threshold_) {
            // Any loud sample resets the quiet run, so a lasting sound yields one onset.
            if (quiet_ >= quietFrames_)
                onsetFrames_ << recorded_ + i;
            quiet_ = 0;
        } else {
            ++quiet_;
        }
    }
    partial_.remove(0, count * qsizetype(sizeof(float)));
    // Added after the loop, because recorded_ + i there needs the count before this chunk.
    recorded_ += count;
    if (count > 0)
        blocks_ << Block{recorded_, arrivedNs};
}

} // namespace seq::test
