#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace seq {

namespace {

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The start of a span of `length` moved just far enough to lie in
// [low, low + room).
int fitted(int start, int length, int low, int room)
{
    return std::clamp(start, low, low + room - length);
}

} // namespace

QRect fittedToScreens(const QRect &frame, const QList<QRect> &available)
{
    if (available.isEmpty())
        return frame;
    const QRect screen =
        *std::max_element(available.begin(), available.end(), [&](const QRect &a, const QRect &b) {
            return overlap(frame, a) < overlap(frame, b);
        });
    const QSize size = frame.size().boundedTo(screen.size());
    return QRect(QPoint(fitted(frame.x(), size.width(), screen.x(), screen.width()),
                        fitted(frame.y(), size.height(), screen.y(), screen.height())),
                 size);
}

void fitToScreens(QWidget &window)
{
    QList<QRect> available;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        available << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            available << screen->availableGeometry();
    QRect frame = window.frameGeometry();
    QRect fitted = fittedToScreens(frame, available);
    if (fitted.size() != frame.size()) {
        // No smaller than the window's minimum: a window wider than the
        // screen goes to its left edge.
        window.resize(window.size() - (frame.size() - fitted.size()));
        frame = window.frameGeometry();
        fitted = fittedToScreens(frame, available);
    }
    if (fitted.topLeft() != frame.topLeft())
        window.move(fitted.topLeft());
}

} // namespace seq
