#pragma once

// The "Motion from Sound" dialog: the channel, its closed and open angles,
// the part of the sound, the band, the smoothing and the tolerance, and what
// they make. It only shows and asks: every change goes out as
// choiceChanged(), and the window's editing answers through showSummary().
// "Make Steps" accepts, "Cancel" and Escape reject.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace seq {

class MotionFromSoundDialog : public QDialog {
    Q_OBJECT
public:
    struct Values {
        int channel = 0;
        double closedDegrees = 0;
        double openDegrees = 30;
        bool wholeSound = false;
        bool voiceBand = true;
        int attackMs = 10;
        int releaseMs = 80;
        double toleranceDegrees = 2;
    };

    // `channels` are the labels of the channels to choose from; without
    // `canTakeSelection` the part is the whole sound.
    MotionFromSoundDialog(const QStringList &channels, const Values &values, bool canTakeSelection,
                          QWidget *parent = nullptr);

    Values values() const;
    QComboBox *channelBox() const { return channel_; }
    QDoubleSpinBox *closedBox() const { return closed_; }
    QDoubleSpinBox *openBox() const { return open_; }
    QComboBox *partBox() const { return part_; }
    QComboBox *bandBox() const { return band_; }
    QSpinBox *attackBox() const { return attack_; }
    QSpinBox *releaseBox() const { return release_; }
    QDoubleSpinBox *toleranceBox() const { return tolerance_; }
    QLabel *summary() const { return summary_; }
    QPushButton *makeButton() const { return make_; }

    // What the choice makes (`text`), and whether it can be made.
    void showSummary(const QString &text, bool canMake);

Q_SIGNALS:
    void choiceChanged();

private:
    QComboBox *channel_;
    QDoubleSpinBox *closed_;
    QDoubleSpinBox *open_;
    QComboBox *part_;
    QComboBox *band_;
    QSpinBox *attack_;
    QSpinBox *release_;
    QDoubleSpinBox *tolerance_;
    QLabel *summary_;
    QPushButton *make_;
};

} // namespace seq
