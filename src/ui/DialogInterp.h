#pragma once

// The interpolation dialog: which pair of steps, how many steps the first
// of them becomes, and how they move. It builds its controls and reports their events;
// the interpolation logic decides what they do.

#include "ui/InstrumentControls.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace seq {

class DialogInterp : public QDialog {
    Q_OBJECT
public:
    explicit DialogInterp(QWidget *parent = nullptr);

    // 0: "Interpolation With Previous Step", 1: "Interpolation With Next Step".
    std::array<QRadioButton *, 2> OptionINterp{};
    QLabel *LabelInterpSteps;
    CWNumEdit *CWNumEditInterp;
    // 0: "Straight", 1: "Ease in and out"; one of them is always chosen.
    std::array<QRadioButton *, 2> OptionCurve{};
    QPushButton *OKButton;
    QPushButton *CancelButton; // "Annulla"

    // Sets both options; both may be left unchecked.
    void setOptions(bool previousChecked, bool previousEnabled, bool nextChecked, bool nextEnabled);
    // "Ease in and out" rather than "Straight".
    bool easeChosen() const;
    void setEaseChosen(bool ease);

private:
    QButtonGroup *options_;
    QButtonGroup *curves_;
};

} // namespace seq
