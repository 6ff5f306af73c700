// The audio track: decoding a 5-minute 44.1-kHz stereo WAV file (a click
// every half second) in the decoder's own thread, as Load Audio does, and
// building its peak envelope; then repaints of the track at several zooms,
// from the whole sound across the view to a few samples a pixel. Each run of
// the repaints times a batch and reports the time of one.
//
//   bench_audio [--runs N] [--batch N] [--minutes N] [--file SOUND] [--play SECONDS]
//
// --file decodes that sound instead of the WAV file (to compare formats).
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
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QTimer>

#include <cmath>

using namespace seq;
using namespace seq::bench;

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 5);
    const int batch = countOption(arguments, QStringLiteral("--batch"), 50);
    const int minutes = countOption(arguments, QStringLiteral("--minutes"), 5);

    QTemporaryDir dir;
    test::ClickTrack click;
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

    heading(fileOption >= 0 ? QStringLiteral("Audio track: %1, %2 runs").arg(path).arg(runs)
                            : QStringLiteral("Audio track: %1-minute 44.1-kHz stereo WAV, %2 runs")
                                  .arg(minutes)
                                  .arg(runs));
    audio::AudioTrack track;
    QList<double> decodeRuns;
    QList<double> envelopeRuns;
    for (int r = 0; r < runs; ++r) {
        audio::AudioDecoding decoding;
        std::shared_ptr<const audio::DecodedAudio> decoded;
        QEventLoop loop;
        QObject::connect(&decoding, &audio::AudioDecoding::decoded, &loop,
                         [&](const QString &, std::shared_ptr<const audio::DecodedAudio> a) {
                             decoded = std::move(a);
                             loop.quit();
                         });
        QObject::connect(&decoding, &audio::AudioDecoding::refused, &loop, &QEventLoop::quit);
        const qint64 t0 = nowNs();
        decoding.start(path);
        loop.exec();
        const qint64 t1 = nowNs();
        if (!decoded) {
            note(QStringLiteral("the file was refused"));
            return 1;
        }
        auto envelope = std::make_shared<const audio::PeakEnvelope>(decoded);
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
