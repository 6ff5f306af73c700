// The timeline window's picture files ("Export Picture...") and its place on
// the screen.

#include "ui/TimelineWindow.h"

#include "data/SequenceData.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "ui/TimelinePicture.h"
#include "ui/TimelinePlot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>

#include <algorithm>

namespace seq {

// Places the window on the screen and turns the plot into picture files. The placing reckons in
// whole frames, title bar included, and takes the frame's margins off again just before it
// resizes. For a picture, exportPicture asks for a name, savePicture picks the format from that
// name, and pictureBytes draws everything in memory before the target file is opened. A failure
// comes back as an empty array or as false with a reason, and exportPicture shows it to the user.
QRect besideEditor(const QRect &editor, QSize size, const QRect &screen)
{
    constexpr int kGap = 8;
    const QSize fitted = size.boundedTo(screen.size());
    // QRect::right() is the last pixel inside, hence the + 1: an editor at x 100 and 800 wide ends
    // at 899, so the window starts at 908 and 8 pixels stay free.
    int x = editor.right() + 1 + kGap;
    // A 600 wide window starting at 908 ends at 1507, which fits a screen 1920 wide. On one 1440
    // wide it does not, and the left place is tried: 100 - 8 - 600 = -508.
    if (x + fitted.width() - 1 > screen.right())
        x = editor.left() - kGap - fitted.width();
    // With -508 left of a screen that starts at 0, x becomes 1440 - 600 = 840: the window then
    // covers part of the editor but stays on the screen.
    if (x < screen.left())
        x = screen.right() + 1 - fitted.width();
    // std::clamp needs its lower bound not above the upper one; bounding `fitted` to the screen
    // first sees to that. A window as high as the screen lands at its top.
    const int y = std::clamp(editor.top(), screen.top(), screen.bottom() + 1 - fitted.height());
    return QRect(QPoint(x, y), fitted);
}

void TimelineWindow::placeBeside(const QWidget &editor)
{
    const QScreen *screen = editor.screen();
    if (!screen)
        return;
    // The frame's margins as the editor's are; the window has none yet.
    const QRect editorFrame = editor.frameGeometry();
    // With a 30 pixel title bar, the editor's content starts 30 below its frame, which gives a top
    // margin of 30. QMargins takes left, top, right, bottom.
    const QMargins margins(editor.geometry().left() - editorFrame.left(),
                           editor.geometry().top() - editorFrame.top(),
                           editorFrame.right() - editor.geometry().right(),
                           editorFrame.bottom() - editor.geometry().bottom());
    const QSize frameSize = size().grownBy(margins);
    if (geometryRestored_) {
        // A place kept from before, as long as a screen shows it.
        const QScreen *kept = QGuiApplication::screenAt(geometry().center());
        // The window's centre decides: if it lies on no screen, say because a monitor is gone, the
        // kept place is dropped and the window goes beside the editor.
        if (kept) {
            const QRect area = kept->availableGeometry();
            // The size is frameSize, not that of frameGeometry(), which lacks the margins before
            // the window is shown. Bounding it to the area also keeps the clamps below in order.
            const QRect frame(frameGeometry().topLeft(), frameSize.boundedTo(area.size()));
            const QPoint inside(
                std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()),
                std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
            // resize() takes the size without the frame while move() takes the frame's corner, so
            // the margins come off the size only.
            resize(frame.size().shrunkBy(margins));
            move(inside);
            return;
        }
    }
    const QRect place = besideEditor(editorFrame, frameSize, screen->availableGeometry());
    resize(place.size().shrunkBy(margins));
    move(place.topLeft());
}

// A window destroyed while still shown saves its place here, so the settings must outlive it.
TimelineWindow::~TimelineWindow()
{
    if (isVisible())
        saveGeometryNow();
}

bool TimelineWindow::savePicture(const QString &path, QString *why)
{
    const QByteArray picture = pictureBytes(
        path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg
                                                                   : PictureFormat::Png);
    // Through a temporary file that replaces the old one only when the whole
    // picture is written: a full disk leaves the old picture as it was. The
    // bytes are made first and written in one piece, so that a short write
    // (the system may take part of it) is seen as the failure it is.
    QSaveFile file(path);
    // The order matters: each step runs only if the one before succeeded. flush() pushes out what
    // is still buffered, so that a write error shows up here.
    const bool written = file.open(QIODevice::WriteOnly) && !picture.isEmpty() &&
                         file.write(picture) == picture.size() && file.flush();
    if (!written) {
        if (why)
            *why = picture.isEmpty() ? tr("The picture could not be made.") : file.errorString();
        file.cancelWriting();
        return false;
    }
    // The old file is replaced only now, and this too can fail after every byte was written. `why`
    // is set on failure alone.
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

QByteArray TimelineWindow::pictureBytes(PictureFormat format)
{
    // A plot without width or height is drawn at its size hint, as a picture of empty size could
    // not be made.
    const QSize plotSize = plot_->size().isEmpty() ? plot_->sizeHint() : plot_->size();
    const TimelinePicture picture(plot_->frame(), pictureTitle_ ? pictureTitle_() : windowTitle(),
                                  plotSize, plot_->font());
    const QSize size = picture.size();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(pictureTitle_ ? pictureTitle_() : windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return {};
        picture.paint(painter);
        // The SVG generator finishes its document when the painter ends, so the buffer must not be
        // read before this.
        if (!painter.end())
            return {};
    } else {
        // Twice the pixels at a device pixel ratio of 2: an 800 x 400 picture becomes 1600 x 800
        // pixels, while paint() uses the same coordinates as for SVG.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        picture.paint(painter);
        painter.end();
        if (!image.save(&buffer, "PNG"))
            return {};
    }
    return buffer.data();
}

void TimelineWindow::exportPicture()
{
    FileDialogSettings &settings = dialog_->settings();
    settings.cancelError = false;
    settings.filter = tr("PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg");
    settings.filterIndex = 1;
    settings.defaultExt = QStringLiteral("png");
    settings.fileName = QStringLiteral("timeline.png");
    settings.flags = 0;
    if (!dialog_->showSave())
        return;
    QString path = settings.fileName;
    // "plot" becomes "plot.png". A name with another suffix, such as "plot.v2", is kept as typed
    // and savePicture writes PNG into it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QString why;
    if (!savePicture(path, &why)) {
        QString text = tr("Picture Not Saved!\n%1").arg(QFileInfo(path).filePath());
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        messenger_->inform(programTitle(), text);
    }
}

} // namespace seq
