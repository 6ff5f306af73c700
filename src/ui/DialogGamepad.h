#pragma once

// The dialog "Gamepad": which channel each stick and trigger of the gamepad
// drives, over which range of angles, with what dead zone and in which
// direction. It says whether a gamepad is connected (and which), shows each
// axis as it moves, and keeps the mapping in the settings on OK. It is shown
// without modality: the gamepad and the window go on working while it is
// open.

#include "gamepad/GamepadMapping.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QSettings;
class QSpinBox;

namespace seq {

class GamepadInput;

class DialogGamepad : public QDialog {
    Q_OBJECT
public:
    // `settings` keeps the mapping (nullptr: for the program's life only).
    DialogGamepad(GamepadInput &input, QSettings *settings, QWidget *parent);

    struct AxisRow {
        QComboBox *channel = nullptr;
        QDoubleSpinBox *low = nullptr;  // degrees at the low end
        QDoubleSpinBox *high = nullptr; // degrees at the high end
        QSpinBox *deadZone = nullptr;   // percent
        QCheckBox *inverted = nullptr;
        QProgressBar *level = nullptr; // where the axis stands now
    };
    const AxisRow &row(GamepadAxis axis) const { return rows_[std::size_t(axis)]; }
    QLabel *status() const { return status_; }

    // The mapping the dialog shows.
    GamepadMapping shownMapping() const;
    // Fills the dialog from the input's mapping.
    void showMapping(const GamepadMapping &mapping);

    // "No gamepad is connected. ..." or "Gamepad: <name>".
    static QString statusText(bool connected, const QString &name);

    // OK: the shown mapping goes to the input and into the settings.
    void accept() override;

private:
    void showStatus();

    GamepadInput &input_;
    QSettings *settings_;
    QLabel *status_ = nullptr;
    std::array<AxisRow, kGamepadAxes> rows_{};
};

} // namespace seq
