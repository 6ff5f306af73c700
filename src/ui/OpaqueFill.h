#pragma once

#include <QPoint>
#include <QRect>

class QColor;
class QPainter;
class QRectF;

namespace seq {

// Opaque rectangles on pixel bounds, filled as the painter fills them (a
// rectangle covers the pixels from its left and top up to, not including,
// its right and bottom). Into a picture in memory painted one to one (no
// scale, at most a shift by whole pixels) and clipped by no more than the
// plot's columns, the pixels are set here directly: the painter spends a
// call on every pixel row of a rectangle, which for the thousands of
// rectangles one pixel wide in a full plot is most of its time. Anything
// else goes to the painter.
class OpaqueFill {
public:
    // `clip`: the clip the content set, on a painter that had none before.
    OpaqueFill(QPainter &p, const QRectF &clip, bool clippedBefore);

    void rects(const QRect *rects, int count, const QColor &colour);

private:
    QPainter &p_;
    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect clip_;
    QPoint shift_;
};

} // namespace seq
