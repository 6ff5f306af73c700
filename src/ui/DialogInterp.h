#pragma once

// The interpolation dialog: which pair of steps, and how many steps the
// first of them becomes. It builds its controls and reports their events;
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
    QPushButton *OKButton;
    QPushButton *CancelButton; // "Annulla"

    // Sets both options; both may be left unchecked.
    void setOptions(bool previousChecked, bool previousEnabled, bool nextChecked, bool nextEnabled);

private:
    QButtonGroup *options_;
};

} // namespace seq
