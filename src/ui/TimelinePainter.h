#pragma once

// Painting of the sequence timeline: time across, angle up; per shown channel
// the commanded step line and the predicted horn, the channels' limits as
// shaded bands, numbered step boundaries, the selected step, break marks, the
// parts of steps that are too short, the steps off the board's 20-ms grid
// (marked along the plot's top), the scrub strip along the top and the
// emulator's cursor. It paints a TimelineFrame, a snapshot of what the plot
// shows in the colours of its palette, and reads nothing else.
//
// A full sequence is some twelve thousand lines and fills. What keeps that to
// milliseconds: opaque colours, one-pixel lines, rectangles where the lines
// are straight, no pattern brushes; a translucent, wide or dashed line over a
// full sequence costs several times as much, a pattern fill a hundred times.

#include "audio/BeatGrid.h"
#include "timeline/TimelineModel.h"
#include "ui/TimelineColours.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace seq {

// Colour and line style of each channel: twelve colours, and where two of
// them come close, different line styles for their horns (the legend, the
// plot and the pictures draw them alike).
QColor channelColour(int channel);
Qt::PenStyle channelLineStyle(int channel);

struct TimelineFrame {
    const TimelineModel *model = nullptr;
    const std::vector<TooShortStep> *tooShort = nullptr;
    std::vector<int> offGrid; // steps the board plays other than shown (BoardDrift)
    std::array<bool, kChannels> shown{};
    int selected = -1;
    int played = -1;
    std::optional<double> scrubMs;
    std::optional<double> playMs; // where "Play" is
    bool scrubStrip = true;       // the strip to drag along the top, and its hint
    double startMs = 0;           // the time at the plot's left edge
    double totalMs = 1;           // the time across the plot
    QList<qint64> markers;        // the audio track's, in timeline ms
    audio::BeatGrid grid;         // the audio track's beats (none: off)
    // Steps about to be made: their horn of one channel drawn over the plot.
    const TimelineModel *preview = nullptr;
    int previewChannel = -1;
    // What it is painted in: the plot's palette (by default white paper).
    TimelineColours colours = TimelineColours::on(Qt::white, Qt::black);
};

// A step's number and where it is written.
struct StepNumber {
    int step = 0;
    QRectF rect;
};

class TimelinePainter {
public:
    static constexpr int kScrubHeight = 18; // the strip along the top

    // The plot's area inside a picture of `size`.
    static QRectF plotArea(QSize size);

    // The whole picture of `size`: the content, then the texts and the
    // cursors over it.
    static void paint(QPainter &painter, QSize size, const TimelineFrame &frame);
    // The two layers of it: the content (everything but the texts and the
    // cursors), and the texts, the cursors and the frame over it. The content
    // paints fastest into a QImage painted one to one.
    static void paintContent(QPainter &painter, QSize size, const TimelineFrame &frame);
    static void paintOverlay(QPainter &painter, QSize size, const TimelineFrame &frame);

    // The font of the plot's texts, from the painter's `base` font.
    static QFont textFont(const QFont &base);
    // The step numbers written in a picture of `size`, left to right: those
    // of the steps whose start is in view, leaving out any that would run
    // into the one before.
    static std::vector<StepNumber> stepNumbers(QSize size, const TimelineFrame &frame,
                                               const QFont &font);
};

} // namespace seq
