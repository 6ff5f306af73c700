#include "ui/TimelinePlot.h"

#include "controllers/TimelineController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace seq {

namespace {

constexpr double kLeft = 48;
constexpr double kRight = 14;
constexpr double kNumbers = 16; // the step numbers under the scrub strip
constexpr double kBottom = 22;
constexpr double kGrab = 4; // pixels a boundary or a point may be missed by

// Okabe-Ito, without its yellow (too faint on white) and black (the cursors').
constexpr std::array<QRgb, 7> kColours{0xE69F00, 0x56B4E9, 0x009E73, 0x0072B2,
                                       0xD55E00, 0xCC79A7, 0x999933};

const QColor kSelected(0xDD, 0xEB, 0xFA);
const QColor kTooShort(0xD5, 0x5E, 0x00);
const QColor kPlaying(0x00, 0x9E, 0x73);
const QColor kBreak(0xC0, 0x00, 0x00);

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

} // namespace

QColor channelColour(int channel)
{
    return QColor::fromRgb(kColours[std::size_t(channel) % kColours.size()]);
}

Qt::PenStyle channelLineStyle(int channel)
{
    return channel < int(kColours.size()) ? Qt::SolidLine : Qt::DashLine;
}

TimelinePlot::TimelinePlot(TimelineController &controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("TimelinePlot"));
    setAccessibleName(QStringLiteral("Sequence timeline"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    connect(&controller_, &TimelineController::timelineChanged, this, [this] {
        update();
        describe();
    });
    connect(&controller_, &TimelineController::stepPreviewed, this, [this] { update(); });
    connect(&controller_, &TimelineController::cursorsChanged, this, [this] {
        update();
        describe();
    });
}

void TimelinePlot::describe()
{
    setAccessibleDescription(controller_.selectionDescription());
}

QRectF TimelinePlot::areaFor(QSize size) const
{
    const double top = kScrubHeight + kNumbers;
    return QRectF(kLeft, top, std::max(1.0, size.width() - kLeft - kRight),
                  std::max(1.0, size.height() - top - kBottom));
}

QRectF TimelinePlot::plotArea() const
{
    return areaFor(size());
}

double TimelinePlot::shownTotal()
{
    if (heldTotal_)
        return *heldTotal_;
    return std::max(1, controller_.model().totalMs());
}

double TimelinePlot::xOfTime(double ms) const
{
    const QRectF area = plotArea();
    return area.left() + ms / total_ * area.width();
}

double TimelinePlot::timeOfX(double x) const
{
    const QRectF area = plotArea();
    return (x - area.left()) / area.width() * total_;
}

double TimelinePlot::yOfPosition(double position) const
{
    const QRectF area = plotArea();
    return area.bottom() - position / 255.0 * area.height();
}

double TimelinePlot::positionOfY(double y) const
{
    const QRectF area = plotArea();
    return (area.bottom() - y) / area.height() * 255.0;
}

void TimelinePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, size());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TimelinePlot::render(QPainter &p, QSize size)
{
    const TimelineModel &m = controller_.model();
    total_ = shownTotal();
    const QRectF area = areaFor(size);
    const double total = total_;
    const auto x = [&](double ms) { return area.left() + ms / total * area.width(); };
    const auto y = [&](double position) {
        return area.bottom() - position / 255.0 * area.height();
    };
    const int steps = m.stepCount();
    const int channels = m.channelCount();
    const auto shown = [&](int c) { return c < channels && controller_.channelShown(c); };

    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font = p.font();
    font.setPointSizeF(7.5);
    p.setFont(font);

    // Scrub strip.
    const QRectF strip(area.left(), 0, area.width(), kScrubHeight);
    p.fillRect(strip, QColor(0xEE, 0xEE, 0xEE));
    p.setPen(QColor(0x77, 0x77, 0x77));
    p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Drag here to play through the sequence"));

    // The selected step.
    const int selected = controller_.selectedStep();
    if (selected >= 0 && selected < steps)
        p.fillRect(
            QRectF(QPointF(x(m.stepStartMs(selected)), area.top()),
                   QPointF(std::max(x(m.stepEndMs(selected)), x(m.stepStartMs(selected)) + 2),
                           area.bottom())),
            kSelected);
    // The step being played.
    const int played = controller_.playingStep();
    if (played >= 0 && played < steps) {
        QColor fill = kPlaying;
        fill.setAlpha(40);
        p.fillRect(QRectF(QPointF(x(m.stepStartMs(played)), area.top()),
                          QPointF(x(m.stepEndMs(played)), area.bottom())),
                   fill);
    }

    // Limits: outside them shaded in the channel's colour.
    for (int c = 0; c < kChannels; ++c) {
        if (!shown(c))
            continue;
        QColor band = channelColour(c);
        band.setAlpha(28);
        const double low = y(m.lowestPosition(c));
        const double high = y(m.highestPosition(c));
        if (low < area.bottom())
            p.fillRect(QRectF(QPointF(area.left(), low), QPointF(area.right(), area.bottom())),
                       band);
        if (high > area.top())
            p.fillRect(QRectF(QPointF(area.left(), area.top()), QPointF(area.right(), high)), band);
    }

    // Angle grid, every 16 degrees.
    p.setPen(QColor(0xE2, 0xE2, 0xE2));
    for (int degrees = -64; degrees <= 64; degrees += 16) {
        const double position = std::min(255.0, 128.0 + degrees * 2.0);
        p.drawLine(QPointF(area.left(), y(position)), QPointF(area.right(), y(position)));
    }
    p.setPen(QColor(0x44, 0x44, 0x44));
    for (int degrees = -64; degrees <= 64; degrees += 16) {
        const double position = std::min(255.0, 128.0 + degrees * 2.0);
        const QString text =
            QStringLiteral("%1\u00B0").arg(position - 128.0 == 127.0 ? 63.5 : degrees);
        p.drawText(QRectF(0, y(position) - 7, kLeft - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    }

    // Time axis.
    const double spacing = tickSpacing(total / area.width(), 70);
    for (double t = 0; t <= total + 0.5; t += spacing) {
        p.drawText(QRectF(x(t) - 40, area.bottom() + 2, 80, kBottom - 4), Qt::AlignCenter,
                   t == 0 ? QStringLiteral("0 ms") : QString::number(t, 'f', 0));
    }

    // Step boundaries, numbered as the list numbers the steps.
    p.setPen(QColor(0xBB, 0xBB, 0xBB));
    QVarLengthArray<QLineF, 260> boundaries;
    for (int k = 0; k <= steps; ++k) {
        const double bx = x(k < steps ? m.stepStartMs(k) : m.totalMs());
        boundaries.append(QLineF(bx, area.top(), bx, area.bottom()));
    }
    p.drawLines(boundaries.data(), int(boundaries.size()));
    p.setPen(QColor(0x33, 0x33, 0x33));
    const double numberWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("000")) + 2;
    double nextFree = -1e9;
    for (int k = 0; k < steps; ++k) {
        const double left = x(m.stepStartMs(k));
        if (left < nextFree)
            continue;
        p.drawText(QRectF(left + 1, kScrubHeight, numberWidth, kNumbers), Qt::AlignVCenter,
                   QString::number(k));
        nextFree = left + numberWidth;
    }

    // Break marks: a flag at the step's start.
    p.setPen(QPen(kBreak, 2));
    for (int k = 0; k < steps; ++k) {
        if (!m.step(k).breakSet)
            continue;
        const double bx = x(m.stepStartMs(k));
        p.drawLine(QPointF(bx, area.top()), QPointF(bx, area.bottom()));
        p.fillRect(QRectF(bx, area.top(), 8, 6), kBreak);
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    // Too-short parts: hatched between the horn and the commanded line.
    const std::vector<TooShortStep> &tooShort = controller_.tooShortSteps();
    QColor hatch = kTooShort;
    hatch.setAlpha(150);
    p.setPen(Qt::NoPen);
    for (const TooShortStep &entry : tooShort) {
        if (!shown(entry.channel))
            continue;
        const HornStep horn = m.horn(entry.step, entry.channel);
        const double x0 = x(m.stepStartMs(entry.step));
        const double x1 = x(m.stepEndMs(entry.step));
        const QPolygonF part{QPointF(x0, y(horn.startPosition)), QPointF(x1, y(horn.endPosition)),
                             QPointF(x1, y(horn.commanded)), QPointF(x0, y(horn.commanded))};
        p.setBrush(QBrush(hatch, Qt::BDiagPattern));
        p.drawPolygon(part);
        p.fillRect(
            QRectF(QPointF(x0, area.bottom() - 4), QPointF(std::max(x1, x0 + 2), area.bottom())),
            kTooShort);
    }
    p.setBrush(Qt::NoBrush);

    // Per channel: the commanded step line, the horn, the points to drag.
    QPolygonF line;
    QPolygonF curve;
    line.reserve(2 * steps);
    curve.reserve(3 * steps + 1);
    const bool dots = steps > 0 && area.width() / steps >= 10;
    for (int c = 0; c < kChannels; ++c) {
        if (!shown(c) || steps == 0)
            continue;
        line.clear();
        curve.clear();
        for (int k = 0; k < steps; ++k) {
            const double command = y(m.commanded(k, c));
            line << QPointF(x(m.stepStartMs(k)), command) << QPointF(x(m.stepEndMs(k)), command);
            const HornStep horn = m.horn(k, c);
            if (k == 0)
                curve << QPointF(x(m.stepStartMs(k)), y(horn.startPosition));
            if (horn.arrives && horn.arrivalMs < m.stepEndMs(k))
                curve << QPointF(x(horn.arrivalMs), y(horn.commanded));
            curve << QPointF(x(m.stepEndMs(k)), y(horn.endPosition));
        }
        QColor colour = channelColour(c);
        QColor faint = colour;
        faint.setAlpha(150);
        p.setPen(QPen(faint, 1, channelLineStyle(c)));
        p.drawPolyline(line);
        p.setPen(QPen(colour, 2, channelLineStyle(c), Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(curve);
        if (dots) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (int k = 0; k < steps; ++k)
                p.drawEllipse(
                    QPointF(x((m.stepStartMs(k) + m.stepEndMs(k)) / 2.0), y(m.commanded(k, c))),
                    2.5, 2.5);
            p.setBrush(Qt::NoBrush);
        }
    }

    // Cursors: the step played, and the scrub time.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (played >= 0 && played < steps) {
        p.setPen(QPen(kPlaying, 3));
        const double px = x(m.stepStartMs(played));
        p.drawLine(QPointF(px, 0), QPointF(px, area.bottom()));
    }
    if (const std::optional<double> scrub = controller_.scrubTime()) {
        const double sx = x(*scrub);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(sx, 0), QPointF(sx, area.bottom()));
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{QPointF(sx - 5, 0), QPointF(sx + 5, 0), QPointF(sx, 8)});
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.drawRect(area);
}

// ---- Mouse and keys ------------------------------------------------------------

void TimelinePlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const TimelineModel &m = controller_.model();
    total_ = shownTotal();
    const QPointF at = event->position();
    const QRectF area = plotArea();
    if (at.y() < kScrubHeight) {
        gesture_ = Gesture::Scrub;
        controller_.scrubTo(timeOfX(at.x()));
        return;
    }
    if (at.x() < area.left() - kGrab || at.x() > area.right() + kGrab)
        return;
    const double t = timeOfX(at.x());
    const int under = t >= 0 && t < m.totalMs() ? m.stepAt(t) : -1;
    // A commanded point of a shown channel under the pointer.
    if (under >= 0) {
        int nearest = -1;
        double best = kGrab + 1;
        for (int c = 0; c < m.channelCount(); ++c) {
            if (!controller_.channelShown(c))
                continue;
            const double distance = std::abs(yOfPosition(m.commanded(under, c)) - at.y());
            if (distance < best) {
                best = distance;
                nearest = c;
            }
        }
        if (nearest >= 0 && controller_.beginPointDrag(under, nearest)) {
            controller_.selectStep(under);
            heldTotal_ = total_;
            gesture_ = Gesture::Drag;
            return;
        }
    }
    // A step's right boundary (the later of steps ending there).
    int boundary = -1;
    double best = kGrab + 1;
    for (int k = 0; k < m.stepCount(); ++k) {
        const double distance = std::abs(xOfTime(m.stepEndMs(k)) - at.x());
        if (distance <= best) {
            best = distance;
            boundary = k;
        }
    }
    if (boundary >= 0 && controller_.beginDurationDrag(boundary)) {
        controller_.selectStep(boundary);
        heldTotal_ = total_;
        gesture_ = Gesture::Drag;
        return;
    }
    if (under >= 0)
        controller_.selectStep(under);
}

void TimelinePlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (gesture_ == Gesture::Scrub) {
        controller_.scrubTo(timeOfX(at.x()));
    } else if (gesture_ == Gesture::Drag && controller_.drag()) {
        const TimelineController::Drag &drag = *controller_.drag();
        if (drag.kind == TimelineController::DragKind::Duration)
            controller_.dragDurationTo(timeOfX(at.x()) -
                                       controller_.model().stepStartMs(drag.step));
        else
            controller_.dragPointTo(positionOfY(at.y()));
    }
}

void TimelinePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Gesture ended = gesture_;
    gesture_ = Gesture::None;
    if (ended == Gesture::Scrub)
        controller_.endScrub();
    else if (ended == Gesture::Drag)
        controller_.endDrag();
    heldTotal_.reset();
    update();
}

void TimelinePlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->position().y() < kScrubHeight)
        return;
    const TimelineModel &m = controller_.model();
    total_ = shownTotal();
    const double t = timeOfX(event->position().x());
    if (t >= 0 && t < m.totalMs())
        controller_.activateStep(m.stepAt(t));
}

void TimelinePlot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        controller_.selectPrevious();
        break;
    case Qt::Key_Right:
        controller_.selectNext();
        break;
    case Qt::Key_Home:
        controller_.selectFirst();
        break;
    case Qt::Key_End:
        controller_.selectLast();
        break;
    case Qt::Key_Escape:
        if (gesture_ == Gesture::Drag) {
            controller_.cancelDrag();
            gesture_ = Gesture::None;
            heldTotal_.reset();
            break;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace seq
