// The playback clock against what the audio output really plays: a click
// track (a click every second) plays through the system's output while the
// output's monitor is recorded (tests/support/MonitorRecorder: `parec` on
// @DEFAULT_MONITOR@, a few ms of latency, in a thread of its own); each click
// heard is stamped on the monotonic clock when its block of samples arrives. The player's clock is
// read every ms; for each click the bench finds the moment the clock passed
// the click's place and compares it with the moment the click was heard.
//
//   bench_audiosync [--seconds N]
//
// A click is paired with the second the clock passed nearest to it; an error
// of half a second or more would not pair and is left out (the count shows it).
//
// Needs a sound server (scripts/pulse-null-sink starts a private one with a
// null sink). Reports the error per click (clock minus heard: positive, the
// clock is late), and the drift: how much that error changes from the first
// ten clicks to the last ten.

#include "BenchSupport.h"

#include "audio/AudioPlayback.h"
#include "audio/DecodedAudio.h"
#include "support/MonitorRecorder.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <cmath>

using namespace seq;
using namespace seq::bench;

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int seconds = countOption(arguments, QStringLiteral("--seconds"), 60);
    heading(QStringLiteral("Playback clock against the output's monitor, %1 s").arg(seconds));
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        note(QStringLiteral("no audio output on this machine: left out"));
        return 0;
    }
    if (const QString why = test::MonitorRecorder::unavailableReason(); !why.isEmpty()) {
        note(why + QStringLiteral(": left out"));
        return 0;
    }

    const int rate = audio::kDecodeRate;
    std::vector<float> samples(size_t(qint64(seconds + 2) * rate), 0.0f);
    // A click at each whole second but the first (the clock passes 0 at once).
    for (qint64 s = 1; s < seconds + 2; ++s)
        for (int i = 0; i < rate / 100; ++i)
            samples[size_t(s * rate + i)] = (i / 24) % 2 ? 0.8f : -0.8f;
    auto sound = std::make_shared<audio::DecodedAudio>(audio::DecodedAudio::fromSamples(samples));

    // Heard clicks, on the monotonic clock (a click every second: half a
    // second of quiet before each).
    test::MonitorRecorder recorder(0.3, 500);
    if (!recorder.start()) {
        note(QStringLiteral("parec did not start: left out"));
        return 0;
    }
    // Let the recorder settle before the first click.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    audio::AudioPlayback player;
    player.setAudio(sound, 0);
    const double startedMs = double(nowNs()) / 1e6;
    player.start(0);
    // When the clock passed each second.
    QList<double> passedMs;
    QTimer reader;
    reader.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const double position = player.positionMs();
        while (position >= 1000.0 * double(passedMs.size()))
            passedMs << double(nowNs()) / 1e6;
        if (position > 1000.0 * seconds + 500)
            app.quit();
    });
    reader.start(1);
    app.exec();
    const bool throughSink = player.hasOutput();
    player.stop();
    recorder.stop();
    QList<double> heardMs;
    for (const qint64 onsetNs : recorder.onsetsNs())
        heardMs << double(onsetNs) / 1e6;

    note(QStringLiteral("output: %1")
             .arg(throughSink ? QStringLiteral("the audio sink") : QStringLiteral("none")));
    if (heardMs.isEmpty() || !throughSink) {
        note(QStringLiteral("no click heard on the monitor"));
        return 0;
    }
    report(QStringLiteral("from start() to the first click heard"), {heardMs[0] - startedMs},
           QStringLiteral("ms"), QString());
    // Each click heard against the moment the clock passed the nearest second
    // (a click the recorder missed at its start does not shift the rest).
    QList<double> errors;
    for (const double heard : std::as_const(heardMs)) {
        double nearest = 1e9;
        for (qsizetype k = 1; k < passedMs.size(); ++k)
            if (std::abs(passedMs[k] - heard) < std::abs(nearest))
                nearest = passedMs[k] - heard;
        if (std::abs(nearest) < 500)
            errors << nearest;
    }
    const qsizetype n = errors.size();
    report(QStringLiteral("clock minus heard, per click (%1 clicks)").arg(n), errors,
           QStringLiteral("ms"), QStringLiteral("|error| <= 10 ms"));
    if (n >= 20) {
        const double drift = median(errors.mid(n - 10)) - median(errors.mid(0, 10));
        report(QStringLiteral("drift: last ten clicks' median error minus the first ten's"),
               {drift}, QStringLiteral("ms"), QStringLiteral("<= 5 ms"));
    }
    return 0;
}
