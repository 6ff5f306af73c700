#pragma once

// The "Sequence Timeline" window: the plot, the legend that shows and hides
// each channel, the servo speed, the list of steps too short and "Export
// Picture...". It shows what the TimelineController holds; the main window
// owns it as a child window, so it is disabled whenever the main window is.
// Its place and size and the servo speed are kept in QSettings.

#include <QWidget>

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

namespace seq {

class FileDialog;
class Messenger;
class TimelineController;
class TimelinePlot;

class TimelineWindow : public QWidget {
    Q_OBJECT
public:
    TimelineWindow(TimelineController &controller, FileDialog *&dialog, Messenger *&messenger,
                   QWidget *parent);
    ~TimelineWindow() override;

    TimelinePlot *plot() const { return plot_; }
    QListWidget *tooShortList() const { return tooShort_; }
    QDoubleSpinBox *speedBox() const { return speed_; }
    QCheckBox *legendBox(int channel) const { return legend_[std::size_t(channel)]; }
    QPushButton *exportButton() const { return export_; }

    // "Export Picture...": asks for a file through the file dialog and saves
    // the plot as SVG when the name ends in .svg, as PNG otherwise.
    void exportPicture();
    bool savePicture(const QString &path);

    // Shows the channels' labels and which of them the configuration shows.
    void refreshLegend();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshTooShort();
    void saveGeometryNow();

    TimelineController &controller_;
    FileDialog *&dialog_;
    Messenger *&messenger_;
    TimelinePlot *plot_ = nullptr;
    QListWidget *tooShort_ = nullptr;
    QDoubleSpinBox *speed_ = nullptr;
    QPushButton *export_ = nullptr;
    std::array<QCheckBox *, 12> legend_{};
    QStringList shownTexts_;
};

// The QSettings keys.
QString timelineGeometryKey();
QString timelineSpeedKey();

} // namespace seq
