// The timeline's plot of a full sequence (256 steps, 12 channels): a full
// repaint of the plot into an image, offscreen, and one mouse move of a drag
// (the model's one-step change, then the repaint); and the full repaint again
// with the audio track's beat grid (120 BPM) and a marker on every other
// beat drawn across; and the shown plot's own repaint, as the window paints
// it. Two sequences: smooth moves
// as an interpolation makes them, with a fast move every 16 steps that the
// servos cannot follow, and a stress case where every step of every channel
// jumps across the range (most of them too short), the most ink a plot of
// that size can hold. Each run times a batch and reports the time of one; the
// figures are the median and spread over the runs.
//
//   bench_timelineplot [--runs N] [--batch N]

#include "BenchSupport.h"

#include "audio/AudioTrack.h"

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "controllers/TimelineController.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "ui/TimelinePlot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace seq;
using namespace seq::bench;

namespace {

// The window and the board, doing nothing.
class NoPanel : public ChannelPanelView {
public:
    void setSliderValue(int, int) override {}
    QString boxText(int) const override { return {}; }
    void setBoxText(int, const QString &) override {}
    int stepDuration() const override { return 0; }
    void setStepDuration(int) override {}
    void setStepLabel(const QString &) override {}
    void setSequenceLabel(const QString &) override {}
    void setSequenceNameLabel(const QString &) override {}
    void setOffsetCaption(const QString &) override {}
    void setOffsetLabel(const QString &) override {}
    void setCopyTargetText(const QString &) override {}
    bool shiftEnabled() const override { return false; }
    void inform(const QString &, const QString &) override {}
    void showOffsetReport(const OffsetReport &) override {}
};

class NoOutput : public ChannelOutput {
public:
    void sendPosition(int, std::uint8_t) override {}
    void sendAllPositions(const std::array<std::uint8_t, kChannels> &, int) override {}
};

// Positions of step k of channel c in each of the two sequences.
int smoothPosition(int k, int c)
{
    if (k % 16 == 15)
        return c % 2 == 0 ? 30 : 226; // a fast move the servos cannot follow
    return 128 + int(std::lround(90 * std::sin(2 * std::numbers::pi * k / 48 + c)));
}

int jumpingPosition(int k, int c)
{
    return 1 + (k * 97 + c * 31) % 255;
}

void measure(const QString &name, int (*position)(int, int), int runs, int batch)
{
    Declaration d;
    DefaultConfig(d.config);
    StepListModel list(d.store, d.edit);
    Steps steps;
    for (int k = 0; k < kSteps; ++k) {
        Step step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = std::uint8_t(position(k, c));
        step.durationMs = 20 * (1 + (k * 7) % 15);
        steps << step;
    }
    list.setSteps(steps); // the edit buffer follows
    list.setSelectedIndex(100);
    NoPanel panel;
    NoOutput output;
    ChannelControls channels(list, d.config, panel, output);
    TimelineController timeline(d.config, list, panel, channels);
    TimelinePlot plot(timeline);
    const QSize size(1200, 500);
    plot.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);

    heading(QStringLiteral("Timeline plot of %1, 256 steps x 12 channels, %2x%3 px (%4 runs of %5)")
                .arg(name)
                .arg(size.width())
                .arg(size.height())
                .arg(runs)
                .arg(batch));
    note(QStringLiteral("%1 entries too short").arg(timeline.tooShortSteps().size()));

    const auto timeRuns = [&](const std::function<void(int)> &operation) {
        QList<double> perRun;
        for (int r = 0; r < runs; ++r) {
            const qint64 t0 = nowNs();
            for (int i = 0; i < batch; ++i)
                operation(r * batch + i);
            perRun << double(nowNs() - t0) / 1e6 / batch;
        }
        return perRun;
    };
    const auto paint = [&] {
        QPainter painter(&image);
        plot.render(painter, size);
    };
    paint(); // fonts and caches
    report(QStringLiteral("full repaint"), timeRuns([&](int) { paint(); }), QStringLiteral("ms"),
           QStringLiteral("< 4 ms"));
    // The same through the widget's own paint: the plot shown on its own
    // (as the timeline window shows it), repainted at once.
    plot.show();
    if (!QTest::qWaitForWindowExposed(&plot))
        note(QStringLiteral("the plot's window was not shown"));
    plot.repaint();
    report(QStringLiteral("window repaint (the plot shown, repaint())"),
           timeRuns([&](int) { plot.repaint(); }), QStringLiteral("ms"), QStringLiteral("< 4 ms"));
    plot.hide();

    audio::AudioTrack track;
    audio::AudioTrackState gridded;
    gridded.grid = {120, 0};
    QList<qint64> markers;
    for (qint64 ms = 250; ms < timeline.model().totalMs(); ms += 1000)
        markers << ms;
    gridded.markers = audio::AudioMarkers(markers);
    track.setState(gridded);
    timeline.setMarkerSnap(&track, 10);
    note(QStringLiteral("%1 beats and %2 markers across")
             .arg(timeline.model().totalMs() / 500)
             .arg(markers.size()));
    report(QStringLiteral("full repaint, with a beat grid and markers"),
           timeRuns([&](int) { paint(); }), QStringLiteral("ms"), QStringLiteral("< 4 ms"));
    timeline.setMarkerSnap(nullptr, 0);

    timeline.beginDurationDrag(128);
    report(QStringLiteral("drag move of step 128's duration, with the repaint"),
           timeRuns([&](int i) {
               timeline.dragDurationTo(20.0 + 20 * (i % 10));
               paint();
           }),
           QStringLiteral("ms"), QStringLiteral("< 4 ms"));
    timeline.cancelDrag();
    timeline.beginPointDrag(128, 3);
    report(QStringLiteral("drag move of a point of step 128, with the repaint"),
           timeRuns([&](int i) {
               timeline.dragPointTo(1 + (i * 37) % 255);
               paint();
           }),
           QStringLiteral("ms"), QStringLiteral("< 4 ms"));
    timeline.cancelDrag();
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = runsOption(arguments, 30);
    const int batch = countOption(arguments, QStringLiteral("--batch"), 20);
    measure(QStringLiteral("smooth moves"), smoothPosition, runs, batch);
    measure(QStringLiteral("jumps across the range"), jumpingPosition, runs, batch);
    return 0;
}
