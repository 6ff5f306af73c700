#include "ui/ReadablePalette.h"

#include "data/ReadableColour.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace seq {

namespace {

constexpr double kFrameShade = 0.05;

// Sets the widget's own colours from the palette around it, and again when
// that palette changes (a new theme, or the palette of a window above).
class PaletteRule : public QObject {
public:
    using Rule = std::function<void(const QPalette &around, QPalette &own)>;

    PaletteRule(QWidget *widget, Rule rule)
        : QObject(widget)
        , widget_(widget)
        , rule_(std::move(rule))
    {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget_ && (event->type() == QEvent::PaletteChange ||
                                   event->type() == QEvent::ApplicationPaletteChange ||
                                   event->type() == QEvent::ParentChange))
            apply();
        return false;
    }

private:
    void apply()
    {
        if (applying_)
            return;
        applying_ = true;
        const QWidget *parent = widget_->parentWidget();
        const QPalette around = parent ? parent->palette() : QApplication::palette(widget_);
        QPalette own = widget_->palette();
        rule_(around, own);
        if (own != widget_->palette() || own.resolveMask() != widget_->palette().resolveMask())
            widget_->setPalette(own);
        applying_ = false;
    }

    QWidget *widget_;
    Rule rule_;
    bool applying_ = false;
};

} // namespace

void keepReadableText(QWidget *widget, const QColor &wanted)
{
    new PaletteRule(widget, [wanted](const QPalette &around, QPalette &own) {
        // Frames shade the Window a little towards the text (a group box's
        // inside): readable on that shade, it reads on the Window too.
        const QColor behind = mixedColour(around.color(QPalette::Window),
                                          around.color(QPalette::WindowText), kFrameShade);
        own.setColor(QPalette::WindowText, readableOn(wanted, behind, kTextContrast));
    });
}

void keepLockedBase(QWidget *box)
{
    new PaletteRule(box, [](const QPalette &around, QPalette &own) {
        own.setColor(QPalette::Base,
                     lockedBase(around.color(QPalette::Base), around.color(QPalette::Text)));
    });
}

} // namespace seq
