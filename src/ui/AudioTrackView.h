#pragma once

// The audio track under the timeline: the sound's peak envelope on the
// timeline's time axis, following the time range the timeline shows (its
// zoom and scroll), with the markers and the play position.
//
// Dragging the track moves the sound along the timeline; Left and Right move
// it by 10 ms, with Shift by 100 ms. A click on a marker selects it, and a
// drag from a marker moves the marker instead of the sound; Ctrl+Left and
// Ctrl+Right select the marker before or after, Alt+Left and Alt+Right move
// the selected one (with Shift by 100 ms), Delete or the context menu's
// "Delete Marker" deletes it. The beat grid's beats are drawn across, the
// first beat of each bar stronger. The view only shows and asks: the offset
// or the marker's place chosen goes out once a drag ends (one undo step
// however far it went), and comes back through the track.
//
// AudioTrackPanel puts the view beside its box "Audio offset (ms)" and hands
// both to the audio commands.

#include "audio/AudioTrack.h"

#include <QWidget>

#include <optional>

class QAction;
class QMenu;
class QSpinBox;

namespace seq {

class AudioTrackController;

class AudioTrackView : public QWidget {
    Q_OBJECT
public:
    explicit AudioTrackView(audio::AudioTrack &track, QWidget *parent = nullptr);

    // The timeline's time (ms) at the left and the right end of the track
    // area, and the room (px) left of and right of that area, so the track
    // lines up with the plot above it.
    void setVisibleRange(double fromMs, double toMs);
    void setMargins(int left, int right);
    double fromMs() const { return fromMs_; }
    double toMs() const { return toMs_; }
    // The play position's line (none: not shown).
    void setPlayPosition(std::optional<double> ms);
    // Markers not yet made, shown apart from the track's own (the preview of
    // "Detect Beats"); empty: none.
    void setPreviewMarkers(const QList<qint64> &times);
    const QList<qint64> &previewMarkers() const { return previewMarkers_; }

    double xOfTime(double ms) const;
    double timeOfX(double x) const;
    // The offset shown: the track's, or the one a drag under way would set.
    qint64 shownOffset() const;
    // The selected marker (nothing: none); selectMarker() takes only one of
    // the track's.
    std::optional<qint64> selectedMarker() const { return selectedMarker_; }
    void selectMarker(std::optional<qint64> ms);
    // The marker within reach of the pointer at `x` (px), or nothing.
    std::optional<qint64> markerAt(double x) const;
    // "Delete Marker" (Delete): the selected marker goes.
    QAction *deleteMarkerAction() const { return deleteMarker_; }
    // The context menu last opened (null before the first).
    QMenu *contextMenu() const { return menu_; }
    // How near (px) the pointer must come to a marker to take it.
    static constexpr int kMarkerGrabPx = 5;

    // Paints the track at `size` (the widget, a picture, a benchmark).
    void render(QPainter &painter, QSize size) const;

    QSize sizeHint() const override { return {900, 80}; }
    QSize minimumSizeHint() const override { return {120, 40}; }

Q_SIGNALS:
    // The user moved the sound to start at `ms` on the timeline.
    void offsetChosen(qint64 ms);
    // The user moved the marker at `fromMs` to `toMs`, or deleted the one at `ms`.
    void markerMoveChosen(qint64 fromMs, qint64 toMs);
    void markerDeleteChosen(qint64 ms);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void describe();
    void trackChanged();
    void deleteSelectedMarker();
    bool markerKey(QKeyEvent *event);
    double msPerPixel() const;

    audio::AudioTrack &track_;
    double fromMs_ = 0;
    double toMs_ = 10000;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    std::optional<double> playMs_;
    QList<qint64> previewMarkers_;
    // A drag under way: where it started and the offset then.
    std::optional<double> dragStartX_;
    qint64 dragStartOffset_ = 0;
    std::optional<qint64> dragOffset_;
    // The selected marker, and where a drag of it has it now.
    std::optional<qint64> selectedMarker_;
    std::optional<qint64> draggedMarker_;
    QAction *deleteMarker_ = nullptr;
    QMenu *menu_ = nullptr;
};

class AudioTrackPanel : public QWidget {
    Q_OBJECT
public:
    explicit AudioTrackPanel(AudioTrackController &controller, QWidget *parent = nullptr);

    AudioTrackView &view() { return *view_; }
    QSpinBox &offsetBox() { return *offset_; }

private:
    void showOffset();

    AudioTrackController &controller_;
    AudioTrackView *view_;
    QSpinBox *offset_;
};

} // namespace seq
