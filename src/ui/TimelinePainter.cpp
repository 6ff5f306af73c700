#include "ui/TimelinePainter.h"

#include "ui/OpaqueFill.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cmath>

namespace seq {

namespace {

constexpr double kLeft = 48;
constexpr double kRight = 14;
constexpr double kNumbers = 16; // the step numbers under the scrub strip
constexpr double kBottom = 22;

// Twelve looks, one per channel: the colour and the horn's line style
// together. Okabe-Ito without its yellow (too faint on white) and black (the
// cursors'), then five of Tol's muted colours; colours that come close to one
// another are drawn in different line styles.
struct ChannelLook {
    QRgb colour;
    Qt::PenStyle style;
};
constexpr std::array<ChannelLook, kChannels> kLooks{{
    {0xE69F00, Qt::SolidLine},      // orange
    {0x56B4E9, Qt::SolidLine},      // sky blue
    {0x009E73, Qt::SolidLine},      // bluish green
    {0x0072B2, Qt::SolidLine},      // blue
    {0xD55E00, Qt::DashLine},       // vermillion
    {0xCC79A7, Qt::SolidLine},      // reddish purple
    {0x999933, Qt::SolidLine},      // olive
    {0x882255, Qt::DotLine},        // wine
    {0x332288, Qt::DashLine},       // indigo
    {0x44AA99, Qt::DashDotLine},    // teal
    {0xAA4499, Qt::DashDotLine},    // purple
    {0x661100, Qt::DashDotDotLine}, // brown
}};

// A spacing of the time axis's ticks that leaves at least `pixels` between them.
double tickSpacing(double msPerPixel, double pixels)
{
    for (double base = 10;; base *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (base * m / msPerPixel >= pixels)
                return base * m;
        }
    }
}

// A filled dot of `colour`, drawn once and then copied to every point.
QImage dotImage(const QColor &colour, qreal devicePixelRatio)
{
    constexpr double kDot = 6;
    QImage dot(QSize(int(kDot * devicePixelRatio), int(kDot * devicePixelRatio)),
               QImage::Format_ARGB32_Premultiplied);
    dot.setDevicePixelRatio(devicePixelRatio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, kDot - 1, kDot - 1));
    return dot;
}

// Rectangles on pixel bounds: the painter fills integer rectangles several
// times faster than fractional ones. `from`..`to` spans the pixels whose
// left edges lie in it (at least `least`), so that neighbours meet.
template <typename... Corners> QRect pixelRect(Corners... corners)
{
    return QRectF(corners...).toRect();
}

QRect pixelSpan(double from, double to, double top, int height, int least = 1)
{
    const int left = int(std::lround(from));
    const int width = std::max(least, int(std::lround(to)) - left);
    return QRect(left, int(std::lround(top)), width, height);
}

// Where things go in a picture of one size.
struct Scale {
    Scale(QSize size, const TimelineFrame &frame)
        : area(TimelinePainter::plotArea(size))
        , start(frame.startMs)
        , total(frame.totalMs)
    {
    }
    double x(double ms) const { return area.left() + (ms - start) / total * area.width(); }
    double y(double position) const { return area.bottom() - position / 255.0 * area.height(); }
    QRectF area;
    double start;
    double total;
};

// Content and texts of the plot stay between its left and right edges.
QRectF columnClip(QSize size, const QRectF &area)
{
    return QRectF(area.left(), 0, area.width() + 1, size.height());
}

// Steps about to be made: the horn of their channel, wide and dashed, in
// the channel's colour, over everything else.
void paintPreview(QPainter &p, const Scale &s, const TimelineFrame &frame)
{
    if (!frame.preview || frame.previewChannel < 0 || frame.previewChannel >= kChannels)
        return;
    const TimelineModel &m = *frame.preview;
    const int c = frame.previewChannel;
    QPolygonF curve;
    curve.reserve(3 * m.stepCount() + 1);
    for (int k = 0; k < m.stepCount(); ++k) {
        const HornStep horn = m.horn(k, c);
        if (k == 0)
            curve << QPointF(s.x(m.stepStartMs(k)), s.y(horn.startPosition));
        if (horn.arrives && horn.arrivalMs < m.stepEndMs(k))
            curve << QPointF(s.x(horn.arrivalMs), s.y(horn.commanded));
        curve << QPointF(s.x(m.stepEndMs(k)), s.y(horn.endPosition));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(channelColour(c), 2.5, Qt::DashLine));
    p.drawPolyline(curve);
}

} // namespace

void TimelinePainter::paintContent(QPainter &p, QSize size, const TimelineFrame &frame)
{
    const TimelineModel &m = *frame.model;
    const Scale s(size, frame);
    const QRectF &area = s.area;
    const int steps = m.stepCount();
    const auto shown = [&](int c) { return c < m.channelCount() && frame.shown[c]; };
    // Tints are opaque: the painter fills and strokes opaque colours many
    // times faster than translucent ones.
    const TimelineColours &ink = frame.colours;

    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), ink.background);
    if (frame.scrubStrip)
        p.fillRect(QRectF(area.left(), 0, area.width(), TimelinePainter::kScrubHeight), ink.strip);
    const bool clippedBefore = p.hasClipping();
    p.save();
    p.setClipRect(columnClip(size, area));
    OpaqueFill fill(p, columnClip(size, area), clippedBefore);

    const auto stepBand = [&](int k) {
        return QRectF(
            QPointF(s.x(m.stepStartMs(k)), area.top()),
            QPointF(std::max(s.x(m.stepEndMs(k)), s.x(m.stepStartMs(k)) + 2), area.bottom()));
    };
    if (frame.selected >= 0 && frame.selected < steps)
        p.fillRect(stepBand(frame.selected), ink.selected);
    if (frame.played >= 0 && frame.played < steps)
        p.fillRect(stepBand(frame.played), ink.tint(ink.playing, 0.16));

    // Limits: outside them shaded in the channel's colour.
    for (int c = 0; c < kChannels; ++c) {
        if (!shown(c))
            continue;
        QColor band = ink.channels[std::size_t(c)];
        band.setAlpha(28);
        const double low = s.y(m.lowestPosition(c));
        const double high = s.y(m.highestPosition(c));
        if (low < area.bottom())
            p.fillRect(QRectF(QPointF(area.left(), low), QPointF(area.right(), area.bottom())),
                       band);
        if (high > area.top())
            p.fillRect(QRectF(QPointF(area.left(), area.top()), QPointF(area.right(), high)), band);
    }

    // Angle grid, every 16 degrees.
    p.setPen(ink.grid);
    for (int degrees = -64; degrees <= 64; degrees += 16) {
        const double position = std::min(255.0, 128.0 + degrees * 2.0);
        p.drawLine(QPointF(area.left(), s.y(position)), QPointF(area.right(), s.y(position)));
    }

    // The beat grid, a bar's first beat darker, where beats are at least a
    // few pixels apart; then the markers over it.
    const int mostBeats = int(area.width() / 4);
    QVarLengthArray<QRect, 256> beats;
    QVarLengthArray<QRect, 256> bars;
    for (const audio::BeatGrid::Beat &beat :
         frame.grid.beatsBetween(s.start, s.start + s.total, mostBeats)) {
        (beat.bar ? bars : beats)
            .append(pixelRect(s.x(double(beat.ms)), area.top(), 1, area.height()));
    }
    p.setPen(Qt::NoPen);
    fill.rects(beats.data(), int(beats.size()), ink.beat);
    fill.rects(bars.data(), int(bars.size()), ink.bar);
    QVarLengthArray<QRect, 64> markers;
    for (qint64 marker : frame.markers) {
        const double mx = s.x(double(marker));
        if (mx >= area.left() - 1 && mx <= area.right() + 1)
            markers.append(pixelRect(mx, area.top(), 1, area.height()));
    }
    fill.rects(markers.data(), int(markers.size()), ink.marker);

    // Step boundaries (their numbers are texts, painted on top).
    QVarLengthArray<QRect, 260> boundaries;
    for (int k = 0; k <= steps; ++k) {
        const double bx = s.x(k < steps ? m.stepStartMs(k) : m.totalMs());
        boundaries.append(pixelRect(bx, area.top(), 1, area.height()));
    }
    fill.rects(boundaries.data(), int(boundaries.size()), ink.boundary);

    // Break marks: a flag at the step's start.
    QVarLengthArray<QRect, 64> flags;
    for (int k = 0; k < steps; ++k) {
        if (!m.step(k).breakSet)
            continue;
        const double bx = s.x(m.stepStartMs(k));
        flags.append(pixelRect(bx - 1, area.top(), 2, area.height()));
        flags.append(pixelRect(bx, area.top(), 8, 6));
    }
    fill.rects(flags.data(), int(flags.size()), ink.breakMark);

    // Steps off the board's grid: a bar along the top of each.
    QVarLengthArray<QRect, 64> offGrid;
    for (const int k : frame.offGrid)
        if (k >= 0 && k < steps)
            offGrid.append(pixelSpan(s.x(m.stepStartMs(k)), s.x(m.stepEndMs(k)), area.top(), 4, 2));
    fill.rects(offGrid.data(), int(offGrid.size()), ink.offGrid);

    // Too-short parts: tinted between the horn and the commanded line, one
    // rectangle per pixel column (opaque rectangles are the painter's fastest
    // fill; a pattern brush is a hundred times slower), with the gap left at
    // the step's end drawn in full colour, and marked along the bottom.
    QVarLengthArray<QRect, 1024> tinted;
    QVarLengthArray<QRect, 64> gaps;
    QVarLengthArray<QRect, 64> marks;
    for (const TooShortStep &entry : *frame.tooShort) {
        if (!shown(entry.channel))
            continue;
        const HornStep horn = m.horn(entry.step, entry.channel);
        const double x0 = s.x(m.stepStartMs(entry.step));
        const double x1 = s.x(m.stepEndMs(entry.step));
        const double y0 = s.y(horn.startPosition);
        const double y1 = s.y(horn.endPosition);
        const double commanded = s.y(horn.commanded);
        for (double column = std::floor(x0); column < x1; ++column) {
            const double middle = std::clamp(column + 0.5, x0, x1);
            const double h = x1 > x0 ? y0 + (y1 - y0) * (middle - x0) / (x1 - x0) : y1;
            tinted.append(pixelRect(column, std::min(h, commanded), 1, std::abs(commanded - h)));
        }
        gaps.append(
            pixelRect(std::max(x0, x1 - 2), std::min(y1, commanded), 2, std::abs(commanded - y1)));
        marks.append(pixelSpan(x0, x1, area.bottom() - 4, 4, 2));
    }
    fill.rects(tinted.data(), int(tinted.size()), ink.tint(ink.tooShort, 0.25));
    fill.rects(gaps.data(), int(gaps.size()), ink.tooShort);
    fill.rects(marks.data(), int(marks.size()), ink.tooShort);
    p.setBrush(Qt::NoBrush);

    // Per channel: the commanded step line, the horn, the points to drag.
    // One-pixel lines in opaque colours keep to the painter's fast paths; a
    // wider, dashed or translucent line over a full sequence is several times
    // slower. The commanded line is always solid (and faint); the horn of a
    // channel that repeats a colour is dashed.
    QVarLengthArray<QRect, 2 * 256> held;
    QPolygonF curve;
    curve.reserve(3 * steps + 1);
    const bool dots = steps > 0 && area.width() / steps >= 10;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    for (int c = 0; c < kChannels; ++c) {
        if (!shown(c) || steps == 0)
            continue;
        const QColor colour = ink.channels[std::size_t(c)];
        held.clear();
        curve.clear();
        double previous = 0;
        for (int k = 0; k < steps; ++k) {
            const double command = s.y(m.commanded(k, c));
            const double x0 = s.x(m.stepStartMs(k));
            const double x1 = s.x(m.stepEndMs(k));
            if (k > 0 && command != previous)
                held.append(pixelRect(x0, std::min(previous, command), 1,
                                      std::abs(command - previous) + 1));
            held.append(pixelSpan(x0, x1, command, 1));
            previous = command;
            const HornStep horn = m.horn(k, c);
            if (k == 0)
                curve << QPointF(x0, s.y(horn.startPosition));
            if (horn.arrives && horn.arrivalMs < m.stepEndMs(k))
                curve << QPointF(s.x(horn.arrivalMs), s.y(horn.commanded));
            curve << QPointF(x1, s.y(horn.endPosition));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        fill.rects(held.data(), int(held.size()), ink.tint(colour, 0.6));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(colour, 1, channelLineStyle(c)));
        p.drawPolyline(curve);
        if (dots) {
            const auto point = [&](int k) {
                return QPointF(s.x((m.stepStartMs(k) + m.stepEndMs(k)) / 2.0),
                               s.y(m.commanded(k, c)));
            };
            if (raster) {
                const QImage dot = dotImage(colour, ratio);
                for (int k = 0; k < steps; ++k)
                    p.drawImage(point(k) - QPointF(3, 3), dot);
            } else { // a picture file gets circles, not a picture of each
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                for (int k = 0; k < steps; ++k)
                    p.drawEllipse(point(k), 2.5, 2.5);
                p.setBrush(Qt::NoBrush);
            }
        }
    }
    paintPreview(p, s, frame);
    p.restore();
}

void TimelinePainter::paintOverlay(QPainter &p, QSize size, const TimelineFrame &frame)
{
    const TimelineModel &m = *frame.model;
    const Scale s(size, frame);
    const QRectF &area = s.area;
    const int steps = m.stepCount();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(TimelinePainter::textFont(p.font()));
    const TimelineColours &ink = frame.colours;

    p.setPen(ink.hintText);
    if (frame.scrubStrip)
        p.drawText(QRectF(area.left() + 4, 0, area.width() - 8, TimelinePainter::kScrubHeight),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   QCoreApplication::translate("seq::TimelinePainter",
                                               "Drag here to play through the sequence"));
    if (steps == 0)
        p.drawText(area, Qt::AlignCenter, TimelineModel::noStepsText());

    p.setPen(ink.axisText);
    for (int degrees = -64; degrees <= 64; degrees += 16) {
        const double position = std::min(255.0, 128.0 + degrees * 2.0);
        const QString text =
            QStringLiteral("%1\u00B0").arg(position - 128.0 == 127.0 ? 63.5 : degrees);
        p.drawText(QRectF(0, s.y(position) - 7, kLeft - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    }
    const double spacing = tickSpacing(s.total / area.width(), 70);
    for (double t = std::ceil(s.start / spacing) * spacing; t <= s.start + s.total + 0.5;
         t += spacing) {
        p.drawText(QRectF(s.x(t) - 40, area.bottom() + 2, 80, kBottom - 4), Qt::AlignCenter,
                   t == 0 ? QCoreApplication::translate("seq::TimelinePainter", "0 ms")
                          : QString::number(t, 'f', 0));
    }

    // Step numbers, as the list numbers the steps, where there is room.
    p.setPen(ink.numberText);
    for (const StepNumber &number : TimelinePainter::stepNumbers(size, frame, p.font()))
        p.drawText(number.rect, Qt::AlignLeft | Qt::AlignVCenter, QString::number(number.step));

    p.save();
    p.setClipRect(columnClip(size, area));
    // Cursors: the step played, and the scrub time.
    if (frame.played >= 0 && frame.played < steps) {
        p.setPen(QPen(ink.playing, 3));
        const double px = s.x(m.stepStartMs(frame.played));
        p.drawLine(QPointF(px, 0), QPointF(px, area.bottom()));
    }
    if (frame.scrubMs) {
        const double sx = s.x(*frame.scrubMs);
        p.setPen(QPen(ink.cursor, 1));
        p.drawLine(QPointF(sx, 0), QPointF(sx, area.bottom()));
        p.setBrush(ink.cursor);
        p.drawPolygon(QPolygonF{QPointF(sx - 5, 0), QPointF(sx + 5, 0), QPointF(sx, 8)});
        p.setBrush(Qt::NoBrush);
    }
    if (frame.playMs) {
        const double px = s.x(*frame.playMs);
        p.setPen(QPen(ink.playing, 2));
        p.drawLine(QPointF(px, 0), QPointF(px, area.bottom()));
    }
    p.restore();
    p.setPen(ink.frame);
    p.drawRect(area);
}

QColor channelColour(int channel)
{
    return QColor::fromRgb(kLooks[std::size_t(channel) % kLooks.size()].colour);
}

Qt::PenStyle channelLineStyle(int channel)
{
    return kLooks[std::size_t(channel) % kLooks.size()].style;
}

QRectF TimelinePainter::plotArea(QSize size)
{
    const double top = kScrubHeight + kNumbers;
    return QRectF(kLeft, top, std::max(1.0, size.width() - kLeft - kRight),
                  std::max(1.0, size.height() - top - kBottom));
}

QFont TimelinePainter::textFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(7.5);
    return font;
}

std::vector<StepNumber> TimelinePainter::stepNumbers(QSize size, const TimelineFrame &frame,
                                                     const QFont &font)
{
    const TimelineModel &m = *frame.model;
    const Scale s(size, frame);
    const QFontMetricsF metrics(font);
    std::vector<StepNumber> numbers;
    double nextFree = s.area.left();
    for (int k = 0; k < m.stepCount(); ++k) {
        const double left = s.x(m.stepStartMs(k)) + 1;
        if (left < nextFree)
            continue;
        const double width = metrics.horizontalAdvance(QString::number(k)) + 1;
        if (left + width > s.area.right())
            break;
        numbers.push_back({k, QRectF(left, kScrubHeight, width, kNumbers)});
        nextFree = left + width + metrics.horizontalAdvance(QLatin1Char(' '));
    }
    return numbers;
}

void TimelinePainter::paint(QPainter &painter, QSize size, const TimelineFrame &frame)
{
    paintContent(painter, size, frame);
    paintOverlay(painter, size, frame);
}

} // namespace seq
