#pragma once

// The colours of the timeline's plot, from the palette it is painted with:
// the background is the palette's Base, the strip, the grids, the step
// boundaries and the frame are shades of Base towards Text, the texts are
// readable on what they are written on (at least 4.5:1), and the channels'
// lines and the marks keep on any background at least the contrast they
// have on white (up to 3:1). On a white Base with black Text these are the
// plot's light colours as they always were.

#include "timeline/TimelineModel.h"

#include <QColor>

#include <array>

class QPalette;

namespace seq {

struct TimelineColours {
    // The plot's colours on `base` under `text`.
    static TimelineColours on(const QColor &base, const QColor &text);
    static TimelineColours fromPalette(const QPalette &palette);

    // `colour` `share` of the way from the background: the opaque tints the
    // painter fills fastest.
    QColor tint(const QColor &colour, double share) const;

    QColor background;
    QColor strip;    // the scrub strip along the top
    QColor grid;     // the angle grid
    QColor beat;     // the audio track's beats
    QColor bar;      // a bar's first beat
    QColor boundary; // between steps
    QColor frame;    // around the plot
    QColor hintText; // on the strip and on an empty plot
    QColor axisText;
    QColor numberText; // the step numbers, the legend
    QColor titleText;  // a picture's title
    QColor cursor;     // the scrub cursor
    QColor selected;   // the selected step's band
    QColor tooShort;
    QColor playing;
    QColor breakMark;
    QColor offGrid;
    QColor marker;
    std::array<QColor, kChannels> channels;
};

} // namespace seq
