// The audio track: decoding a 5-minute 44.1-kHz stereo WAV file (a click
// every half second) in the decoder's own thread, as Load Audio does, and
// building its peak envelope; then repaints of the track at several zooms,
// from the whole sound across the view to a few samples a pixel. Each run of
// the repaints times a batch and reports the time of one.
//
//   bench_audio [--runs N] [--batch N] [--minutes N] [--rate HZ] [--file SOUND] [--play SECONDS]
//   bench_audio --memory [--runs N] [--minutes N] [--rate HZ] [--file SOUND]
//
// --rate is the WAV file's sample rate (44100 unless given).
// --file decodes that sound instead of the WAV file (to compare formats).
// --memory measures what a sound costs instead: each run a process of its
// own decodes it as Load Audio does and builds its envelope, then reports
// its peak resident memory (VmHWM) with the sound and envelope still held.
// --play plays the sound for that long through the system's audio output,
// where there is one, and compares the playback clock with the monotonic
// clock every 50 ms: how far the two drift apart (their gap's change from
// the first half second on) and how unevenly the audio clock advances.

#include "BenchSupport.h"

#include "audio/AudioDecoding.h"
#include "audio/AudioPlayback.h"
#include "audio/AudioTrack.h"
#include "support/ClickTrack.h"
#include "ui/AudioTrackView.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

// Decodes `path` in the decoder's thread, as Load Audio does; nothing when
// it is refused.
std::shared_ptr<const audio::DecodedAudio> decoded(const QString &path)
{
    audio::AudioDecoding decoding;
    std::shared_ptr<const audio::DecodedAudio> result;
    QEventLoop loop;
    QObject::connect(&decoding, &audio::AudioDecoding::decoded, &loop,
                     [&](const QString &, std::shared_ptr<const audio::DecodedAudio> a) {
                         result = std::move(a);
                         loop.quit();
                     });
    QObject::connect(&decoding, &audio::AudioDecoding::refused, &loop,
                     [&](const QString &, const QString &reason) {
                         note(reason);
                         loop.quit();
                     });
    decoding.start(path);
    loop.exec();
    return result;
}

// A figure of the process's memory (/proc/self/status: "VmHWM", the peak
// resident so far, or "VmRSS"), in MiB; -1 unread.
double statusMiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// --peak-of SOUND: the child of --memory. Prints "peak MiB" and what the
// sound and its envelope hold.
int peakOf(const QString &path)
{
    const std::shared_ptr<const audio::DecodedAudio> sound = decoded(path);
    if (!sound)
        return 1;
    const auto envelope = std::make_shared<const audio::PeakEnvelope>(sound);
    std::printf("%.1f %.1f %.1f\n", statusMiB("VmHWM"), double(sound->bytes()) / (1 << 20),
                statusMiB("VmRSS"));
    return envelope->isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--peak-of"));
        at >= 0 && at + 1 < arguments.size())
        return peakOf(arguments[at + 1]);
    const bool memory = hasOption(arguments, QStringLiteral("--memory"));
    const int runs = runsOption(arguments, 5);
    const int batch = countOption(arguments, QStringLiteral("--batch"), 50);
    const int minutes = countOption(arguments, QStringLiteral("--minutes"), memory ? 60 : 5);

    QTemporaryDir dir;
    test::ClickTrack click;
    click.sampleRate = countOption(arguments, QStringLiteral("--rate"), 44100);
    click.channels = 2;
    click.lengthMs = qint64(minutes) * 60 * 1000;
    click.onsetsMs.clear();
    for (qint64 ms = 0; ms < click.lengthMs; ms += 500)
        click.onsetsMs.append(ms);
    const qsizetype fileOption = arguments.indexOf(QStringLiteral("--file"));
    const QString path = fileOption >= 0 && fileOption + 1 < arguments.size()
                             ? arguments[fileOption + 1]
                             : dir.filePath(QStringLiteral("show.wav"));
    if (fileOption < 0 && !click.write(path)) {
        note(QStringLiteral("the WAV file could not be written"));
        return 1;
    }

    const QString sound =
        fileOption >= 0
            ? path
            : QStringLiteral("%1-minute %2-Hz stereo WAV").arg(minutes).arg(click.sampleRate);
    if (memory) {
        heading(QStringLiteral("Memory of a decoded sound: %1, %2 runs (a process each)")
                    .arg(sound)
                    .arg(runs));
        QList<double> peaks;
        QList<double> after;
        double held = 0;
        for (int r = 0; r < runs; ++r) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--peak-of"), path});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                note(QStringLiteral("the sound was refused or its decode failed"));
                return 1;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            peaks << figures.value(0).toDouble();
            held = figures.value(1).toDouble();
            after << figures.value(2).toDouble();
        }
        report(QStringLiteral("peak resident, the sound and its envelope held"), peaks,
               QStringLiteral("MiB"), QStringLiteral("< 400 MB (381 MiB) for an hour"));
        report(QStringLiteral("resident once decoded, the sound and its envelope held"), after,
               QStringLiteral("MiB"), QString());
        report(QStringLiteral("the decoded samples"), {held}, QStringLiteral("MiB"), QString());
        return 0;
    }
    heading(QStringLiteral("Audio track: %1, %2 runs").arg(sound).arg(runs));
    audio::AudioTrack track;
    QList<double> decodeRuns;
    QList<double> envelopeRuns;
    for (int r = 0; r < runs; ++r) {
        const qint64 t0 = nowNs();
        const std::shared_ptr<const audio::DecodedAudio> sound = decoded(path);
        const qint64 t1 = nowNs();
        if (!sound) {
            note(QStringLiteral("the file was refused"));
            return 1;
        }
        auto envelope = std::make_shared<const audio::PeakEnvelope>(sound);
        const qint64 t2 = nowNs();
        decodeRuns << double(t1 - t0) / 1e6;
        envelopeRuns << double(t2 - t1) / 1e6;
        audio::AudioTrackState state;
        state.path = path;
        state.envelope = std::move(envelope);
        track.setState(std::move(state));
    }
    QList<double> together;
    for (int r = 0; r < runs; ++r)
        together << decodeRuns[r] + envelopeRuns[r];
    report(QStringLiteral("decode in its thread"), decodeRuns, QStringLiteral("ms"), QString());
    report(QStringLiteral("peak envelope"), envelopeRuns, QStringLiteral("ms"), QString());
    report(QStringLiteral("decode and envelope"), together, QStringLiteral("ms"),
           QStringLiteral("< 2000 ms"));

    AudioTrackView view(track);
    const QSize size(1200, 100);
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int repaintRuns = runsOption(arguments, 30);
    heading(QStringLiteral("Repaint of the track, %1x%2 px (%3 runs of %4)")
                .arg(size.width())
                .arg(size.height())
                .arg(repaintRuns)
                .arg(batch));
    struct Zoom {
        const char *name;
        double spanMs;
    };
    for (const Zoom &zoom : {Zoom{"the whole sound", double(click.lengthMs)}, Zoom{"10 s", 10000.0},
                             Zoom{"1 s", 1000.0}, Zoom{"50 ms (2 samples a pixel)", 50.0}}) {
        QList<double> perRun;
        for (int r = 0; r < repaintRuns; ++r) {
            const qint64 t0 = nowNs();
            for (int i = 0; i < batch; ++i) {
                // Scrolled a little each time, as playing does.
                const double from = (r * batch + i) * 7.0;
                view.setVisibleRange(from, from + zoom.spanMs);
                QPainter painter(&image);
                view.render(painter, size);
            }
            perRun << double(nowNs() - t0) / 1e6 / batch;
        }
        report(QStringLiteral("repaint, %1 across").arg(QLatin1String(zoom.name)), perRun,
               QStringLiteral("ms"), QStringLiteral("< 2 ms"));
    }
    const int playSeconds = countOption(arguments, QStringLiteral("--play"), 0);
    if (playSeconds > 0) {
        heading(
            QStringLiteral("Playback clock against the monotonic clock, %1 s").arg(playSeconds));
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            note(QStringLiteral("no audio output on this machine: left out"));
            return 0;
        }
        audio::AudioPlayback player;
        player.setAudio(track.state().audio(), 0);
        player.start(0);
        const qint64 t0 = nowNs();
        QList<double> gaps;
        QList<double> steps;
        double last = player.positionMs();
        while (nowNs() - t0 < qint64(playSeconds) * 1000000000) {
            QEventLoop wait;
            QTimer::singleShot(50, &wait, &QEventLoop::quit);
            wait.exec();
            const double position = player.positionMs();
            gaps << position - double(nowNs() - t0) / 1e6;
            steps << position - last;
            last = position;
        }
        const bool throughSink = player.hasOutput();
        player.stop();
        // The output takes a while to start; the clock stands still until then.
        qsizetype moved = 0;
        while (moved < steps.size() && steps[moved] <= 0)
            ++moved;
        // From a second after it moved on.
        const qsizetype settled = std::min<qsizetype>(moved + 20, gaps.size() - 1);
        QList<double> drift;
        for (qsizetype i = settled; i < gaps.size(); ++i)
            drift << gaps[i] - gaps[settled];
        note(QStringLiteral("output: %1")
                 .arg(throughSink ? QStringLiteral("the audio sink") : QStringLiteral("none")));
        report(QStringLiteral("time until the audio clock first moves"), {moved * 50.0},
               QStringLiteral("ms"), QString());
        report(QStringLiteral("drift of the audio clock from then on, |change of the gap|, most"),
               {std::max(std::abs(percentile(drift, 0)), std::abs(percentile(drift, 100)))},
               QStringLiteral("ms"), QStringLiteral("<= 5 ms"));
        report(QStringLiteral("audio clock's advance per 50-ms tick once moving, p1 .. p99"),
               {percentile(steps.mid(moved + 1), 1), percentile(steps.mid(moved + 1), 99)},
               QStringLiteral("ms"), QString());
    }
    return 0;
}
