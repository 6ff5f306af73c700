/*
 * The constructor checks once whether the painter's target can be written directly; each early
 * return leaves bits_ null, and rects() then passes its rectangles to the painter. The shift, clip
 * and image memory are taken only there, so the transform, the clip and the image must stay as
 * they were while the object is in use.
 */
#include "ui/OpaqueFill.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace seq {

OpaqueFill::OpaqueFill(QPainter &p, const QRectF &clip, bool clippedBefore)
    : p_(p)
{
    if (clippedBefore || !p.device() || p.device()->devType() != QInternal::Image)
        return;
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return;
    const auto *image = static_cast<const QImage *>(p.device());
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QTransform &t = p.worldTransform();
    if (image->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate ||
        t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return;
    if (clip.left() != std::floor(clip.left()) || clip.top() != std::floor(clip.top()) ||
        clip.width() != std::floor(clip.width()) || clip.height() != std::floor(clip.height()))
        return;
    shift_ = QPoint(int(t.dx()), int(t.dy()));
    // Cut to the image as well, so that no fill can run past its memory.
    clip_ = clip.toRect().translated(shift_) & image->rect();
    // The painter writes into the same memory (constBits does not detach).
    bits_ = const_cast<uchar *>(image->constBits());
    stride_ = image->bytesPerLine();
}

void OpaqueFill::rects(const QRect *rects, int count, const QColor &colour)
{
    if (count == 0)
        return;
    // The painter's state can change between calls, so it is tested at each one.
    if (!bits_ || colour.alpha() != 255 || p_.testRenderHint(QPainter::Antialiasing) ||
        p_.opacity() != 1 || p_.compositionMode() != QPainter::CompositionMode_SourceOver) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        p_.drawRects(rects, count);
        return;
    }
    // The top byte is forced to 255, so the same value is opaque in all three accepted formats.
    const quint32 pixel = 0xff000000u | (colour.rgb() & 0x00ffffffu);
    for (int i = 0; i < count; ++i) {
        // QRect's right() is left + width - 1: left 10, width 3, shifted by 2, gives columns 12 to
        // 14, hence the + 1 in the fill.
        const QRect r = rects[i].normalized().translated(shift_) & clip_;
        if (r.isEmpty())
            continue;
        uchar *row = bits_ + r.top() * stride_;
        for (int y = r.top(); y <= r.bottom(); ++y, row += stride_) {
            auto *line = reinterpret_cast<quint32 *>(row);
            std::fill(line + r.left(), line + r.right() + 1, pixel);
        }
    }
}

} // namespace seq
