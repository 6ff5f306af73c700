/*
 * Runs parec in a worker thread and turns its raw sample stream into onset times. start() waits
 * until the thread reports through started_ whether parec runs; record() then hands each block
 * with its arrival time to take(), which finds the onsets. The mutex guards results and error
 * text, so they can be read while recording goes on; the two atomics carry start and stop between
 * the threads.
 */
#include "support/MonitorRecorder.h"

#include "timing/MonotonicTimer.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstring>

namespace seq::test {

MonitorRecorder::MonitorRecorder(double threshold, int quietMs)
    : threshold_(threshold)
    , quietFrames_(qint64(quietMs) * kRate / 1000)
    , quiet_(quietFrames_) // the start counts as quiet
{
}

MonitorRecorder::~MonitorRecorder()
{
    // The thread uses this object, so it must have ended before the members go.
    stop();
}

QString MonitorRecorder::unavailableReason()
{
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
        return QStringLiteral("parec (pulseaudio-utils) is not installed");
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // A pactl that cannot be started also ends up here, since the wait then fails.
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0)
        return QStringLiteral("no sound server answers");
    if (QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("the sound server offers no audio output");
    return {};
}

bool MonitorRecorder::start(int timeoutMs)
{
    // A repeated call starts no second thread and just tells how the first one fared.
    if (thread_)
        return started_ > 0;
    thread_.reset(QThread::create([this] { record(); }));
    thread_->start();
    const QDeadlineTimer deadline(timeoutMs);
    // Ends on success, on failure (-1) or at the deadline. After a timeout the thread still exists
    // until stop().
    while (started_ == 0 && !deadline.hasExpired())
        QThread::msleep(1);
    return started_ > 0;
}

void MonitorRecorder::stop()
{
    if (!thread_)
        return;
    // Must precede the wait, which would otherwise last as long as parec runs.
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
    return onsetsNs_;
}

qint64 MonitorRecorder::recordedFrames() const
{
    const QMutexLocker lock(&mutex_);
    return recorded_;
}

// The recording thread: parec's output as it comes, until stop().
void MonitorRecorder::record()
{
    // Created here because a QProcess has to be used in the thread it lives in.
    QProcess parec;
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--format=float32le"),
                 QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"),
                 QStringLiteral("--raw"), QStringLiteral("--latency-msec=5")});
    if (!parec.waitForStarted(5000)) {
        const QMutexLocker lock(&mutex_);
        // Stored before started_ changes, so that the text is ready when start() returns false.
        error_ = parec.errorString();
        started_ = -1;
        return;
    }
    started_ = 1;
    while (!stopping_ && parec.state() == QProcess::Running) {
        // The 50 ms limit lets the loop notice stopping_ even when no sound data comes.
        if (parec.waitForReadyRead(50))
            take(parec.readAllStandardOutput(), MonotonicTimer::nowNs());
    }
    if (parec.state() != QProcess::NotRunning) {
        parec.kill();
        parec.waitForFinished();
    } else {
        // parec ended by itself, so its error output is kept as the reason.
        const QMutexLocker lock(&mutex_);
        error_ = QString::fromLocal8Bit(parec.readAllStandardError()).trimmed();
    }
}

void MonitorRecorder::take(const QByteArray &bytes, qint64 arrivedNs)
{
    const QMutexLocker lock(&mutex_);
    partial_ += bytes;
    // Whole samples only: 10 bytes give two samples, and the other 2 bytes wait for the next
    // block.
    const qsizetype count = partial_.size() / qsizetype(sizeof(float));
    for (qsizetype i = 0; i < count; ++i) {
        float sample = 0;
        std::memcpy(&sample, partial_.constData() + i * qsizetype(sizeof(float)), sizeof sample);
        if (std::abs(sample) > threshold_) {
            // In a block of 480 samples, the first is dated 480 / 48000 s = 10 ms before arrival.
            // Each loud sample resets the quiet count, so one continuous sound gives one onset.
            if (quiet_ >= quietFrames_)
                onsetsNs_ << arrivedNs - qint64(count - i) * 1'000'000'000 / kRate;
            quiet_ = 0;
        } else {
            ++quiet_;
        }
    }
    partial_.remove(0, count * qsizetype(sizeof(float)));
    recorded_ += count;
}

} // namespace seq::test
