#pragma once

// The "Detect Beats" dialog: the sensitivity (a slider, 0 to 100) and what
// it finds. It only shows and asks: each move of the slider goes out as
// sensitivityChosen(), and the window's detection answers through
// showFound(). "Add Markers" accepts, "Cancel" and Escape reject.

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace seq {

class DetectBeatsDialog : public QDialog {
    Q_OBJECT
public:
    DetectBeatsDialog(int sensitivity, QWidget *parent = nullptr);

    QSlider *slider() const { return slider_; }
    QLabel *summary() const { return summary_; }
    QPushButton *addButton() const { return add_; }
    int sensitivity() const;

    QLabel *tempo() const { return tempo_; }
    // "Use as the tempo of the beat grid", shown with the tempo.
    QCheckBox *useTempo() const { return useTempo_; }
    bool tempoUsed() const;
    // `adding` markers to add, `marked` onsets found where markers are.
    void showFound(int adding, int marked);
    // "Tempo: about 120 BPM", or nothing shown without one.
    void showTempo(std::optional<double> bpm);

Q_SIGNALS:
    void sensitivityChosen(int sensitivity);

private:
    QSlider *slider_;
    QLabel *value_;
    QLabel *summary_;
    QLabel *tempo_;
    QCheckBox *useTempo_;
    QPushButton *add_;
};

} // namespace seq
