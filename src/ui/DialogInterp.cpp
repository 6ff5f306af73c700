/*
 * Puts together the modeless window that asks for a pair of steps, a step count and a movement,
 * and gives access to its two sets of radio buttons. The constructor creates the controls, their
 * layout and the tab order. After that setOptions writes the pair, which may stay empty, while
 * easeChosen and setEaseChosen work on the movement, which starts with a choice. Cancel is wired
 * to reject here; a click on OK has no effect in this code beyond its signal.
 */
#include "ui/DialogInterp.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace seq {

DialogInterp::DialogInterp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DialogInterp"));
    setWindowTitle(tr("Interpolation"));
    setModal(false);

    // The radio buttons share one parent, and Qt makes such buttons exclude each other. Without a
    // group for each pair, choosing a movement would clear the chosen pair of steps.
    options_ = new QButtonGroup(this);
    const std::array<QString, 2> captions = {tr("Interpolation With Previous Step"),
                                             tr("Interpolation With Next Step")};
    for (int i = 0; i < 2; ++i) {
        OptionINterp[i] = new QRadioButton(captions[i], this);
        OptionINterp[i]->setObjectName(QStringLiteral("OptionINterp_%1").arg(i));
        options_->addButton(OptionINterp[i], i);
    }

    LabelInterpSteps = new QLabel(tr("Number of Interpolation Steps"), this);
    LabelInterpSteps->setObjectName(QStringLiteral("LabelInterpSteps"));
    CWNumEditInterp = new CWNumEdit(this);
    CWNumEditInterp->setObjectName(QStringLiteral("CWNumEditInterp"));
    CWNumEditInterp->setMinimumWidth(80);
    CWNumEditInterp->setAccessibleName(tr("Number of Interpolation Steps"));
    CWNumEditInterp->setAccessibleDescription(
        tr("How many steps the first step of the pair becomes"));
    LabelInterpSteps->setBuddy(CWNumEditInterp);

    curves_ = new QButtonGroup(this);
    const std::array<QString, 2> curveCaptions = {tr("Straight"), tr("Ease in and out")};
    const std::array<QString, 2> curveNames = {tr("Straight movement"),
                                               tr("Ease in and out movement")};
    const std::array<QString, 2> curveTips = {
        tr("The new steps move in equal parts from the first step to the second"),
        tr("The new steps start slowly, move fastest halfway and slow down again "
           "before the second step")};
    for (int i = 0; i < 2; ++i) {
        OptionCurve[i] = new QRadioButton(curveCaptions[i], this);
        OptionCurve[i]->setObjectName(QStringLiteral("OptionCurve_%1").arg(i));
        OptionCurve[i]->setAccessibleName(curveNames[i]);
        OptionCurve[i]->setAccessibleDescription(curveTips[i]);
        OptionCurve[i]->setToolTip(curveTips[i]);
        curves_->addButton(OptionCurve[i], i);
    }
    // Once one button is checked, the exclusive group keeps exactly one checked, and easeChosen
    // relies on that. The pair above gets no such start.
    OptionCurve[0]->setChecked(true);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(tr("Annulla"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // An autoDefault button becomes the default one while it has the focus; without it, OK stays
    // the default.
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *count = new QHBoxLayout;
    count->addWidget(LabelInterpSteps);
    count->addWidget(CWNumEditInterp);
    auto *curve = new QHBoxLayout;
    curve->addWidget(OptionCurve[0]);
    curve->addWidget(OptionCurve[1]);
    curve->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OptionINterp[0]);
    layout->addWidget(OptionINterp[1]);
    layout->addSpacing(8);
    layout->addLayout(count);
    layout->addLayout(curve);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so longer translated captions widen it and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes down the dialog as it reads; the arrow keys move within a
    // pair of options.
    setTabOrder(CWNumEditInterp, OptionCurve[0]);
    setTabOrder(OptionCurve[0], OptionCurve[1]);
    setTabOrder(OptionCurve[1], OKButton);
    setTabOrder(OKButton, CancelButton);
}

bool DialogInterp::easeChosen() const
{
    // Reading one button is enough: when it is off, the group has "Straight" checked.
    return OptionCurve[1]->isChecked();
}

void DialogInterp::setEaseChosen(bool ease)
{
    OptionCurve[ease ? 1 : 0]->setChecked(true);
}

// The previous step wins when both are asked for: (true, true, true, true) checks button 0, and
// button 1 gets true && !true, which is false. With both false neither stays checked. The enabled
// flags are applied apart from the checks, so a checked option can be disabled.
void DialogInterp::setOptions(bool previousChecked, bool previousEnabled, bool nextChecked,
                              bool nextEnabled)
{
    // An exclusive group cannot uncheck its last checked button.
    options_->setExclusive(false);
    OptionINterp[0]->setChecked(previousChecked);
    OptionINterp[1]->setChecked(nextChecked && !previousChecked);
    // Switching exclusion back on changes no check mark, so an empty choice survives it.
    options_->setExclusive(true);
    OptionINterp[0]->setEnabled(previousEnabled);
    OptionINterp[1]->setEnabled(nextEnabled);
}

} // namespace seq
