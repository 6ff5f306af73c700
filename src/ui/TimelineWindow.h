#pragma once

// The "Sequence Timeline" window: the plot, the legend that shows and hides
// each channel, the servo speed, the list of steps too short and "Export
// Picture...". It shows what the TimelineController holds; the main window
// owns it as a child window, so it is disabled whenever the main window is.
// Its place and size, the servo speed, "Loop" and the zoom are kept in
// QSettings. "Play" plays the sequence through a TimelinePlayer; Space plays
// and stops wherever the window has the focus, but in a text field. "Record"
// (R) tells when a performed move begins and ends (recordingStarted,
// recordingStopped); the play stops for it and waits until it has ended, as
// the play's steps would drive the very channels being recorded; with a
// sound loaded the sound and the cursor run meanwhile, sending nothing. The
// "Recording tolerance (\u00B0)" is kept in the settings too. A line says
// which steps the board would play other than shown (the plot marks them)
// and how far it would drift; "Fit to the Board's 20-ms Grid" (Ctrl+Shift+G) puts
// them right as one undo step.

#include "timeline/TimelineSpeedSettings.h"

#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSettings;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace seq {

class AudioTrackController;
class FileDialog;
class Messenger;
class TimelineAudio;
class TimelineController;
class TimelinePlayer;
class TimelinePlot;
class TimelineSpeedTable;

class TimelineWindow : public QWidget {
    Q_OBJECT
public:
    // Its place, zoom, speeds and tolerance are kept in `settings`.
    TimelineWindow(TimelineController &controller, TimelinePlayer &player, FileDialog *&dialog,
                   Messenger *&messenger, QSettings &settings, QWidget *parent);
    ~TimelineWindow() override;

    TimelinePlot *plot() const { return plot_; }
    QListWidget *tooShortList() const { return tooShort_; }
    QDoubleSpinBox *speedBox() const { return speed_; }
    QCheckBox *legendBox(int channel) const { return legend_[std::size_t(channel)]; }
    QPushButton *exportButton() const { return export_; }
    QPushButton *playButton() const { return play_; }
    QPushButton *loopButton() const { return loop_; }
    // The play cursor to the timeline's start and end (Home, End).
    QToolButton *homeButton() const { return home_; }
    QToolButton *endButton() const { return end_; }
    // "cursor / total" in mm:ss.mmm; kept up to date while the play runs.
    QLabel *timeReadout() const { return time_; }
    // "No port open: ..." while the play has no board to go to.
    QLabel *playNote() const { return playNote_; }
    QPushButton *recordButton() const { return record_; }
    QDoubleSpinBox *toleranceBox() const { return tolerance_; }
    // "No port open: ..." while a recording has no board to send to, or why
    // Record was refused.
    QLabel *recordNote() const { return recordNote_; }
    // The steps off the board's 20-ms grid and the drift, and the fit.
    QLabel *gridNote() const { return gridNote_; }
    QPushButton *fitGridButton() const { return fitGrid_; }
    void showRecordNote(bool shown);
    // Asked as Record goes on: a text refuses the recording (Record stays
    // off and the note says why); an empty one lets it begin.
    void setRecordRefusal(std::function<QString()> refusal) { recordRefusal_ = std::move(refusal); }
    // How far, in degrees, the steps made from a recording may stray from it.
    double recordingTolerance() const;
    QToolButton *zoomInButton() const { return zoomIn_; }
    QToolButton *zoomOutButton() const { return zoomOut_; }
    QToolButton *fitButton() const { return fit_; }
    QScrollBar *scrollBar() const { return scroll_; }
    TimelineSpeedTable *speedTable() const { return speeds_; }
    QPushButton *speedsButton() const { return speedsShown_; }
    // The audio track under the plot (TimelineAudio.cpp); null until attached.
    void attachAudio(AudioTrackController &audio);
    TimelineAudio *audio() const { return audio_; }
    // The legend's "Speed of <label>...": the table, at the channel's row.
    void editChannelSpeed(int channel);

    // "Export Picture...": asks for a file through the file dialog and saves
    // the plot as SVG when the name ends in .svg, as PNG otherwise; a picture
    // that cannot be written whole is reported and leaves the old file as it was.
    void exportPicture();
    // False with the reason in `why` when the picture could not be written.
    bool savePicture(const QString &path, QString *why = nullptr);
    enum class PictureFormat { Png, Svg };
    // The picture's file content (empty when it could not be made).
    QByteArray pictureBytes(PictureFormat format);
    // The picture's title: the work's file, the sequence's number and label.
    void setPictureTitle(std::function<QString()> title) { pictureTitle_ = std::move(title); }

    // Before it is first shown: beside `editor` inside the editor's screen,
    // or, with a place kept from before, there as far as it is on a screen.
    void placeBeside(const QWidget &editor);

    // Shows the channels' labels and which of them the configuration shows.
    void refreshLegend();

Q_SIGNALS:
    // "Record" went on: the move begins.
    void recordingStarted();
    // "Record" went off (or the window was closed while it was on).
    void recordingStopped();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshTooShort();
    void saveGeometryNow();
    // A window-wide key that clicks `button`, as an action of the window so
    // that the key lists and the clash checks see it; returns the tooltip
    // `tip` with the key in brackets.
    QString addButtonKey(QAbstractButton *button, const QString &name, const QKeySequence &key,
                         const QString &tip);
    QLayout *buildPlayBar(); // TimelineWindowTransport.cpp
    void refreshTime();
    QLayout *buildZoomBar();
    QLayout *buildRecordBar(); // TimelineWindowRecord.cpp
    QLayout *buildGridBar();   // TimelineWindowGrid.cpp
    void refreshGrid();
    void recordToggled(bool on);
    void refreshPlay();
    void refreshScrollBar();

    TimelineController &controller_;
    TimelinePlayer &player_;
    FileDialog *&dialog_;
    Messenger *&messenger_;
    QSettings &settings_;
    TimelinePlot *plot_ = nullptr;
    QVBoxLayout *plotColumn_ = nullptr;
    TimelineAudio *audio_ = nullptr;
    QListWidget *tooShort_ = nullptr;
    QDoubleSpinBox *speed_ = nullptr;
    QPushButton *export_ = nullptr;
    QPushButton *play_ = nullptr;
    QPushButton *loop_ = nullptr;
    QLabel *playNote_ = nullptr;
    QToolButton *home_ = nullptr;
    QToolButton *end_ = nullptr;
    QLabel *time_ = nullptr;
    QTimer *timeFrames_ = nullptr;
    QPushButton *record_ = nullptr;
    QDoubleSpinBox *tolerance_ = nullptr;
    QLabel *recordNote_ = nullptr;
    QLabel *gridNote_ = nullptr;
    QPushButton *fitGrid_ = nullptr;
    QToolButton *zoomIn_ = nullptr;
    QToolButton *zoomOut_ = nullptr;
    QToolButton *fit_ = nullptr;
    QScrollBar *scroll_ = nullptr;
    TimelineSpeedTable *speeds_ = nullptr;
    QPushButton *speedsShown_ = nullptr;
    std::array<QCheckBox *, 12> legend_{};
    QStringList shownTexts_;
    bool geometryRestored_ = false;
    std::function<QString()> pictureTitle_;
    std::function<QString()> recordRefusal_;
};

// Where a window of `size` (its frame) goes beside an editor whose frame is
// `editor` on a screen of `screen` (its available area): right of it, else
// left of it, else at the screen's right edge; level with it; never beyond
// the screen (a window larger than the screen shrinks to it).
QRect besideEditor(const QRect &editor, QSize size, const QRect &screen);

// The QSettings keys (the speeds' are in timeline/TimelineSpeedSettings.h).
QString timelineGeometryKey();
QString timelineLoopKey();
QString timelineZoomKey();
QString timelineRecordingToleranceKey();

} // namespace seq
