/*
 * Draws one servo as a dial from two values, the horn's angle and the commanded position.
 * setState() stores them and schedules a repaint, and paintEvent() derives everything else from
 * them and the widget's size. Most parts are drawn as if pointing straight up, on a painter moved
 * to the dial's centre and rotated by the dial angle. Arcs use Qt's own angle convention instead
 * and go through qtAngle16() where they follow the servo's travel.
 */
#include "board-sim/window/ServoDial.h"

#include "timeline/ServoMotion.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace seq::sim {

namespace {

// Both limits have to agree with angleOfPosition() at 0 and 255, or the marker would stop short of
// the painted band or leave it.
constexpr double kLowestAngle = -64.0; // position 0
constexpr double kHighestAngle = 63.5; // position 255
constexpr int kCaptionHeight = 16;
constexpr int kReadoutHeight = 18;

// QPainter counts angles anticlockwise from three o'clock, in 1/16 degree; the
// dial counts them clockwise from twelve o'clock.
int qtAngle16(double dialAngle)
{
    // Straight up, 0, becomes 1440, and 63.5 becomes 26.5 * 16 = 424.
    return int((90.0 - dialAngle) * 16.0);
}

} // namespace

ServoDial::ServoDial(int channel, QWidget *parent)
    : QWidget(parent)
    , m_channel(channel)
{
    setObjectName(QStringLiteral("ServoDial_%1").arg(channel));
    setAccessibleName(tr("Servo %1").arg(channel));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setState(0, kCentre);
}

void ServoDial::setState(double angle, int commanded)
{
    // The tooltip test lets the constructor's call through even when its values equal the field
    // defaults; without it the first tooltip could stay unset.
    if (angle == m_angle && commanded == m_commanded && !toolTip().isEmpty())
        return;
    m_angle = angle;
    m_commanded = commanded;
    setToolTip(tr("Channel %1: commanded to %2").arg(m_channel).arg(readout(commanded)));
    update();
}

QString ServoDial::readout(int position)
{
    // QString::number() drops trailing zeros: 100 reads as -14 and 101 as -13.5 degrees.
    return QStringLiteral("%1 \u00B7 %2\u00B0")
        .arg(position)
        .arg(QString::number(angleOfPosition(position)));
}

QSize ServoDial::sizeHint() const
{
    return {100, 100 + kCaptionHeight + kReadoutHeight};
}

void ServoDial::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QColor ink = palette().color(QPalette::WindowText);

    // Channel number above the dial.
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(area.left() + 4, area.top(), area.width() - 8, kCaptionHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ch%1").arg(m_channel));

    const double side = std::min(area.width(), area.height() - kCaptionHeight - kReadoutHeight);
    // At the hinted 100 by 134 the side is 100 and r is 46. The 4 pixel margin leaves room for the
    // marker, whose outer corners lie beyond the rim.
    const double r = side / 2.0 - 4.0;
    const QPointF c(area.center().x(), area.top() + kCaptionHeight + side / 2.0);

    // Face.
    QRadialGradient face(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    face.setColorAt(0, QColor(0xfb, 0xfc, 0xfd));
    face.setColorAt(1, QColor(0xd5, 0xdc, 0xe4));
    p.setPen(QPen(QColor(0x7d, 0x8a, 0x97), 1.5));
    p.setBrush(face);
    p.drawEllipse(c, r, r);

    // Travel of the servo, with a tick every 15 degrees.
    const QRectF band(c.x() - r * 0.86, c.y() - r * 0.86, r * 1.72, r * 1.72);
    p.setPen(QPen(QColor(0x9c, 0xc3, 0xe6), r * 0.1, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // A positive span runs anticlockwise, so the arc starts at the right-hand limit, 424, and
    // sweeps 127.5 * 16 = 2040 to the left-hand one.
    p.drawArc(band, qtAngle16(kHighestAngle), int((kHighestAngle - kLowestAngle) * 16.0));
    p.save();
    p.translate(c);
    for (int a = -60; a <= 60; a += 15) {
        // Each tick rotates from the upright state; without the inner save and restore the angles
        // would add up.
        p.save();
        p.rotate(a);
        p.setPen(QPen(QColor(0x4a, 0x5a, 0x6a), a == 0 ? 2.0 : 1.0));
        p.drawLine(QPointF(0, -r * 0.97), QPointF(0, a == 0 ? -r * 0.74 : -r * 0.8));
        p.restore();
    }
    p.restore();

    // The commanded position: a marker on the rim and a faint line to it.
    const QColor commandColour(0xe0, 0x6c, 0x00);
    p.save();
    p.translate(c);
    p.rotate(angleOfPosition(m_commanded));
    p.setPen(QPen(commandColour, 1.2, Qt::DashLine));
    p.drawLine(QPointF(0, -r * 0.25), QPointF(0, -r * 0.9));
    p.setPen(Qt::NoPen);
    p.setBrush(commandColour);
    // The triangle points inwards, with its tip at 0.84 r and its base just outside the rim.
    const QPointF marker[] = {{0, -r * 0.84}, {-r * 0.11, -r * 1.04}, {r * 0.11, -r * 1.04}};
    p.drawPolygon(marker, 3);
    p.restore();

    // The horn: a tapered arm around the output shaft, with holes.
    p.save();
    p.translate(c);
    p.rotate(m_angle);
    QPainterPath horn;
    const double hub = r * 0.2;
    const double tip = r * 0.08;
    const double length = r * 0.78;
    // The outline runs clockwise: up the left edge, over the rounded tip, down the right edge and
    // round the bottom of the hub. The negative sweeps give the arcs that direction.
    horn.moveTo(-hub, 0);
    horn.lineTo(-tip, -length);
    horn.arcTo(QRectF(-tip, -length - tip, 2 * tip, 2 * tip), 180, -180);
    horn.lineTo(hub, 0);
    horn.arcTo(QRectF(-hub, -hub, 2 * hub, 2 * hub), 0, -180);
    horn.closeSubpath();
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.2));
    p.setBrush(QColor(0xfa, 0xf6, 0xee));
    p.drawPath(horn);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.setPen(Qt::NoPen);
    for (double d : {0.4, 0.55, 0.7})
        p.drawEllipse(QPointF(0, -r * d), r * 0.03, r * 0.03);
    p.setBrush(QColor(0x3a, 0x3f, 0x44));
    p.drawEllipse(QPointF(0, 0), hub * 0.6, hub * 0.6);
    p.setBrush(QColor(0xb0, 0xb5, 0xba));
    p.drawEllipse(QPointF(0, 0), hub * 0.22, hub * 0.22);
    p.restore();

    // The commanded position and its angle under the dial.
    font.setBold(false);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(area.left(), area.bottom() - kReadoutHeight, area.width(), kReadoutHeight),
               Qt::AlignCenter, readout(m_commanded));
}

} // namespace seq::sim
