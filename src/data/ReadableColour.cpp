/*
 * Measures colours in linear light and shifts them until they stand out enough from a background.
 * Contrast rests on relative luminance, and readableOn searches HSL lightness for the shade that
 * meets a wanted contrast. The line and locked-box colours are built on that search, each with its
 * own target. Colour difference takes a separate path through Lab, so hue counts there as well as
 * brightness. No state is kept between calls.
 */
#include "data/ReadableColour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace seq {

namespace {

// An sRGB channel (0..1) in linear light.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

std::array<double, 3> linearRgb(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return {linear(rgb.redF()), linear(rgb.greenF()), linear(rgb.blueF())};
}

std::array<double, 3> lab(const QColor &colour)
{
    const auto [r, g, b] = linearRgb(colour);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        // The straight piece replaces the cube root near black, where that grows too steep; both
        // give 6/29 at the threshold.
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const auto [r, g, b] = linearRgb(colour);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background, double least)
{
    const QColor opaque = wanted.toRgb();
    if (contrastRatio(opaque, background) >= least)
        return opaque;
    const bool lighter =
        contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background);
    const float hue = std::max(0.0f, opaque.hslHueF()); // -1 for a grey
    const float saturation = opaque.hslSaturationF();
    const auto shade = [&](double lightness) {
        return QColor::fromHslF(hue, saturation, float(lightness)).toRgb();
    };
    // The lightness that just reaches `least`, between the colour's own and
    // the end it moves towards; contrast grows steadily along the way.
    double near = opaque.lightnessF();
    double far = lighter ? 1.0 : 0.0;
    // When even pure white or black falls short, that end is the best there is.
    if (contrastRatio(shade(far), background) < least)
        return shade(far);
    for (int i = 0; i < 24; ++i) {
        // `far` always holds a lightness that reaches `least`, which is why it is returned and not
        // `near`.
        const double middle = (near + far) / 2;
        (contrastRatio(shade(middle), background) >= least ? far : near) = middle;
    }
    return shade(far);
}

QColor mixedColour(const QColor &from, const QColor &to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // Mixes the encoded sRGB channels, not linear light.
    const auto mix = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor lineColourOn(const QColor &onWhite, const QColor &background)
{
    // A colour with only 2:1 on white is asked for 2:1 here, not 3:1, so on white it comes back
    // unchanged.
    return readableOn(onWhite, background,
                      std::min(kLineContrast, contrastRatio(onWhite, Qt::white)));
}

QColor lockedBase(const QColor &base, const QColor &text)
{
    // Black text on white gives 255 - 31 = 224 in each channel.
    const QColor shade = mixedColour(base, text, 31.0 / 255);
    // The text stands in as the background, so the base gives way and the text keeps its colour.
    return readableOn(shade, text, kTextContrast);
}

double colourDifference(const QColor &a, const QColor &b)
{
    const auto la = lab(a);
    const auto lb = lab(b);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

} // namespace seq
