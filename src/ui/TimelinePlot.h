#pragma once

// The plot of the sequence timeline as a widget: it paints what the
// TimelineController holds (through TimelinePainter) and hands the mouse and
// the keys to it; it decides nothing itself.

#include "ui/TimelinePainter.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

class QPainter;

namespace seq {

class TimelineController;
class TimelinePlayer;

class TimelinePlot : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePlot(TimelineController &controller, QWidget *parent = nullptr);

    // "Play": its cursor is shown and kept in view while it plays.
    void setPlayer(const TimelinePlayer *player);
    // Steps about to be made, whose horn of `channel` is drawn over the plot
    // (null: none); they outlive the preview or it is taken away first.
    void setPreview(const TimelineModel *steps, int channel);
    const TimelineModel *preview() const { return preview_; }

    // ---- Zoom ----------------------------------------------------------------
    // 1 shows the whole sequence; 2 half of it, and so on (up to kMostZoom, and
    // never less than kLeastShownMs across). The part shown starts at
    // startMs(); the zoom stays as the sequence changes.
    static constexpr double kMostZoom = 256;
    static constexpr double kLeastShownMs = 100;
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fit();
    double startMs() const { return startMs_; }
    void setStartMs(double ms);
    // The time across the plot, and the whole sequence's.
    double shownMs();
    double sequenceMs();

    // Paints the whole plot at `size` (the widget, a benchmark).
    void render(QPainter &painter, QSize size);
    // What the plot shows now.
    TimelineFrame frame();

    // Where things are, in the widget's coordinates at its size now.
    QRectF plotArea() const;
    double xOfTime(double ms) const;
    double timeOfX(double x) const;
    double yOfPosition(double position) const;
    double positionOfY(double y) const;
    static constexpr int kScrubHeight = TimelinePainter::kScrubHeight;

    QSize sizeHint() const override { return {900, 420}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

Q_SIGNALS:
    // The zoom or the part shown changed.
    void viewChanged();
    // Space: "Play", or "Stop" while playing.
    void playKeyPressed();

private:
    enum class Gesture { None, Scrub, Drag };
    double shownTotal();
    void describe();
    // Zooms to `zoom` keeping the time at `x` where it is.
    void zoomAround(double zoom, double x);
    void followPlay();

    TimelineController &controller_;
    Gesture gesture_ = Gesture::None;
    // The time scale is held while a drag widens or narrows the sequence, so
    // the step under the pointer stays under it.
    std::optional<double> heldTotal_;
    double total_ = 1; // the time across the plot at the last paint
    double zoom_ = 1;
    double startMs_ = 0;
    const TimelinePlayer *player_ = nullptr;
    const TimelineModel *preview_ = nullptr;
    int previewChannel_ = -1;
    QTimer *playFrames_ = nullptr;
    double lastPaintMs_ = 0;  // how long the last paint took
    TimelineColours colours_; // from the palette, kept as it changes
    QImage content_;          // what paintEvent paints the content into
};

} // namespace seq
