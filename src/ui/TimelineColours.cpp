#include "ui/TimelineColours.h"

#include "data/ReadableColour.h"
#include "ui/TimelinePainter.h"

#include <QPalette>

namespace seq {

namespace {

// The shades of grey the plot was drawn in on white, as shares of the way
// from the background to the text.
constexpr double shareOf(int greyOnWhite)
{
    return (255 - greyOnWhite) / 255.0;
}

} // namespace

TimelineColours TimelineColours::on(const QColor &base, const QColor &text)
{
    TimelineColours c;
    c.background = base.toRgb();
    const auto shade = [&](int greyOnWhite) {
        return mixedColour(c.background, text, shareOf(greyOnWhite));
    };
    c.strip = shade(0xEE);
    c.grid = shade(0xE2);
    c.beat = shade(0xEC);
    c.bar = shade(0xC8);
    c.boundary = shade(0xBB);
    c.frame = shade(0x88);
    c.hintText = readableOn(shade(0x77), c.strip, kTextContrast);
    c.axisText = readableOn(shade(0x44), c.background, kTextContrast);
    c.numberText = readableOn(shade(0x33), c.background, kTextContrast);
    c.titleText = readableOn(shade(0x22), c.background, kTextContrast);
    c.cursor = readableOn(text, c.background, kLineContrast);
    // A light blue on white: the tint of a mid blue.
    c.selected = c.tint(QColor(85, 155, 230), 0.2);
    c.tooShort = lineColourOn(QColor(0xD5, 0x5E, 0x00), c.background);
    c.playing = lineColourOn(QColor(0x00, 0x9E, 0x73), c.background);
    c.breakMark = lineColourOn(QColor(0xC0, 0x00, 0x00), c.background);
    c.offGrid = lineColourOn(QColor(0x7B, 0x3F, 0xA0), c.background);
    c.marker = lineColourOn(QColor(0x3D, 0x7E, 0xC9), c.background);
    for (int k = 0; k < kChannels; ++k)
        c.channels[std::size_t(k)] = lineColourOn(channelColour(k), c.background);
    return c;
}

TimelineColours TimelineColours::fromPalette(const QPalette &palette)
{
    return on(palette.color(QPalette::Base), palette.color(QPalette::Text));
}

QColor TimelineColours::tint(const QColor &colour, double share) const
{
    return mixedColour(background, colour, share);
}

} // namespace seq
