/*
 * Shrinks and moves top-level windows so that their frames lie within a screen's available area.
 * fittedInto does the arithmetic for two routes: fitIntoScreen picks the screen by the centre of
 * the frame, fitToScreens by the largest overlap. keepWindowsOnScreen puts a filter on the
 * application that takes the first route when a window is shown. Qt resizes a window by its inner
 * size but moves it by its frame, so both routes keep the two apart.
 */
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace seq {

namespace {

// The screen whose available area holds the centre of `frame`, or else the
// one nearest to it.
const QScreen *screenFor(const QRect &frame, const QWidget &window)
{
    const QPoint centre = frame.center();
    if (const QScreen *screen = QGuiApplication::screenAt(centre))
        return screen;
    // Stays the result only if the loop finds no screen. It may be null, which fitIntoScreen
    // checks.
    const QScreen *nearest = window.screen();
    qint64 best = -1;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // The point of the area closest to the centre. For an area of 1920 by 1080 at 0,0 and a
        // centre at 2000,500 it is 1919,500, a distance of 81. On a tie the earlier screen stays.
        const QPoint inside(std::clamp(centre.x(), area.left(), area.right()),
                            std::clamp(centre.y(), area.top(), area.bottom()));
        const qint64 distance = (inside - centre).manhattanLength();
        if (best < 0 || distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

class WindowFitter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees the events of all its objects, child widgets included,
        // so the type is tested first and isWindow() then leaves out the children.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const bool popup = widget->windowType() == Qt::Popup ||
                               widget->windowType() == Qt::ToolTip ||
                               widget->windowType() == Qt::SplashScreen;
            if (widget->isWindow() && !popup)
                fitIntoScreen(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    // Widened before the multiplication so that the area is not computed in int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect fittedInto(const QRect &frame, const QRect &available)
{
    // The size is bounded first, which keeps the upper limit of each clamp from falling below the
    // lower one. In an area of 1920 by 1080 at 0,0, a frame of 400 by 300 at 1800,-20 goes to
    // 1520,0.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(),
                               available.left() + available.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(),
                              available.top() + available.height() - fitted.height()));
    return fitted;
}

void fitIntoScreen(QWidget &window, const QMargins &frameAllowance)
{
    // The frame is known once the window was shown; until then it is allowed for.
    const QRect inner = window.geometry();
    QRect frame = window.frameGeometry();
    const QMargins margins =
        frame == inner ? frameAllowance
                       : QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
    frame = inner.marginsAdded(margins);
    const QScreen *screen = screenFor(frame, window);
    if (!screen)
        return;
    const QRect fitted = fittedInto(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    const QRect placed = fitted.marginsRemoved(margins);
    // A minimum size larger than the room wins, and the window then runs over at the right or
    // bottom. The move takes the corner of the frame, not that of placed, because QWidget::move
    // counts the frame.
    window.resize(placed.size().expandedTo(window.minimumSize()));
    window.move(fitted.topLeft());
}

QRect fittedToScreens(const QRect &frame, const QList<QRect> &available)
{
    if (available.isEmpty())
        return frame;
    const QRect screen =
        *std::max_element(available.begin(), available.end(), [&](const QRect &a, const QRect &b) {
            return overlap(frame, a) < overlap(frame, b);
        });
    return fittedInto(frame, screen);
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

QObject *keepWindowsOnScreen()
{
    auto *fitter = new WindowFitter(qApp);
    qApp->installEventFilter(fitter);
    return fitter;
}

} // namespace seq
