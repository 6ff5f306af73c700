#pragma once

// The timeline as a picture for a file ("Export Picture..."): a title, the
// plot without the parts that only serve the screen (the strip to drag and its
// hint, the selection, the cursors), the time axis, and the legend of the
// channels shown. Painted through QPainter, so that an SVG keeps its texts as
// text.

#include "ui/TimelinePainter.h"

#include <QString>

namespace seq {

class TimelinePicture {
public:
    // `frame` as the screen shows it; the screen-only parts are left out here.
    TimelinePicture(const TimelineFrame &frame, const QString &title, QSize plotSize,
                    const QFont &font);

    QSize size() const;
    void paint(QPainter &painter) const;

private:
    struct LegendEntry {
        int channel;
        QRectF rect; // the stroke and the label
    };
    std::vector<LegendEntry> legend_;
    TimelineFrame frame_;
    QString title_;
    QSize plotSize_;
    QFont font_;
    double legendHeight_ = 0;
};

} // namespace seq
