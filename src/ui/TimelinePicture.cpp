/*
 * Lays out and paints a standalone picture of the timeline: the title on top, the plot below it
 * and the legend in rows underneath. The constructor takes the screen's cursors and selection out
 * of its own copy of the frame and fixes the legend's layout. size() and paint() only read that
 * layout, so they agree on the height. The copy still points to the frame's model and too-short
 * steps, which must outlive the picture.
 */
#include "ui/TimelinePicture.h"

#include <QFontMetricsF>
#include <QPainter>

namespace seq {

namespace {

constexpr double kTitleHeight = 26;
constexpr double kStroke = 22; // the legend's stroke of each channel
constexpr double kGap = 14;    // between the legend's entries
constexpr double kRowHeight = 18;

} // namespace

TimelinePicture::TimelinePicture(const TimelineFrame &frame, const QString &title, QSize plotSize,
                                 const QFont &font)
    : frame_(frame)
    , title_(title)
    , plotSize_(plotSize)
    , font_(TimelinePainter::textFont(font))
{
    frame_.scrubStrip = false;
    frame_.selected = -1;
    frame_.played = -1;
    frame_.scrubMs.reset();
    frame_.playMs.reset();

    // The legend flows in rows under the plot, as wide as the plot's area.
    const QRectF area = TimelinePainter::plotArea(plotSize_);
    const QFontMetricsF metrics(font_);
    const TimelineModel &m = *frame_.model;
    double x = area.left();
    double y = 0;
    for (int c = 0; c < m.channelCount(); ++c) {
        if (!frame_.shown[std::size_t(c)])
            continue;
        const double width = kStroke + 4 + metrics.horizontalAdvance(m.label(c));
        // With a plot 400 wide the row runs from 48 to 386. Entries 80 wide start at 48, 142 and
        // 236; a fourth at 330 would end at 410, so it goes to x 48, y 18. An entry wider than the
        // row stays at the row's start instead of leaving an empty row.
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            y += kRowHeight;
        }
        legend_.push_back({c, QRectF(x, y, width, kRowHeight)});
        x += width + kGap;
    }
    legendHeight_ = legend_.empty() ? 0 : y + kRowHeight + 6;
}

QSize TimelinePicture::size() const
{
    // The title takes the place of the strip along the top.
    return {plotSize_.width(), int(std::ceil(kTitleHeight - TimelinePainter::kScrubHeight +
                                             plotSize_.height() + legendHeight_))};
}

void TimelinePicture::paint(QPainter &p) const
{
    const QSize whole = size();
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(whole)), frame_.colours.background);
    // 26 - 18 = 8: the plot moves down by 8, so its unused strip ends exactly where the title's
    // height does.
    const double plotTop = kTitleHeight - TimelinePainter::kScrubHeight;
    p.save();
    p.translate(0, plotTop);
    // Set after the translation, so in the plot's own coordinates. It keeps the plot from painting
    // into the title's place.
    p.setClipRect(QRectF(0, TimelinePainter::kScrubHeight, plotSize_.width(),
                         plotSize_.height() - TimelinePainter::kScrubHeight));
    TimelinePainter::paint(p, plotSize_, frame_);
    p.restore();

    QFont titleFont = font_;
    titleFont.setPointSizeF(font_.pointSizeF() * 1.4);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(frame_.colours.titleText);
    const QRectF area = TimelinePainter::plotArea(plotSize_);
    p.drawText(QRectF(area.left(), 2, area.width(), kTitleHeight - 4),
               Qt::AlignLeft | Qt::AlignVCenter, title_);

    p.setFont(font_);
    const double legendTop = plotTop + plotSize_.height();
    for (const LegendEntry &entry : legend_) {
        const QRectF r = entry.rect.translated(0, legendTop);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(frame_.colours.channels[std::size_t(entry.channel)], 2,
                      channelLineStyle(entry.channel)));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.left() + kStroke, r.center().y()));
        p.setPen(frame_.colours.numberText);
        p.drawText(QRectF(r.left() + kStroke + 4, r.top(), r.width() - kStroke - 4, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, frame_.model->label(entry.channel));
    }
}

} // namespace seq
