/*
 * Lets the user choose a tolerance and shows how many steps the selection would become. A change
 * of the spin box is stored in the settings and then goes through recount, which asks the count
 * function, writes the label and enables or disables the button. Accepting just closes the dialog
 * with that result; no step is changed here. The settings object must outlive the dialog, since
 * its address is kept.
 */
#include "ui/DialogSimplify.h"

#include "files/SettingsFile.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace seq {

namespace {

constexpr double kDefaultTolerance = 1.0; // degrees
constexpr double kLoosestTolerance = 90.0;

} // namespace

QString simplifyToleranceKey()
{
    return QStringLiteral("edit/simplifyTolerance");
}

DialogSimplify::DialogSimplify(int selected, std::function<int(double)> count, QSettings &settings,
                               QWidget *parent)
    : QDialog(parent)
    , selected_(selected)
    , countAt_(std::move(count))
{
    setObjectName(QStringLiteral("DialogSimplify"));
    setWindowTitle(tr("Simplify Steps"));

    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setObjectName(QStringLiteral("SimplifyTolerance"));
    tolerance_->setAccessibleName(tr("Tolerance (\u00B0)"));
    tolerance_->setToolTip(tr("How far, in degrees, the fewer steps may stray from the motion of "
                              "the selected ones: more makes fewer steps"));
    tolerance_->setRange(0.0, kLoosestTolerance);
    tolerance_->setDecimals(1);
    tolerance_->setSingleStep(0.1);
    // Filled before valueChanged is connected, so opening the dialog writes nothing back. The spin
    // box clamps a stored value to its range: 120 would show as 90.
    tolerance_->setValue(settings.value(simplifyToleranceKey(), kDefaultTolerance).toDouble());

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("SimplifyCount"));
    count_->setAccessibleName(tr("Steps after simplifying"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    simplify_ = buttons->addButton(tr("&Simplify"), QDialogButtonBox::AcceptRole);
    simplify_->setObjectName(QStringLiteral("SimplifyApply"));
    simplify_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("&Tolerance (\u00B0)"), tolerance_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(count_);
    layout->addWidget(buttons);

    connect(tolerance_, &QDoubleSpinBox::valueChanged, this,
            [this, kept = &settings](double value) {
                kept->setValue(simplifyToleranceKey(), value);
                recount();
            });
    // No change has been signalled yet, so the label and the button get their first state here.
    recount();
}

QString DialogSimplify::countText(int selected, int simplified)
{
    // With 12 selected, a result of 12 gives the first text and a result of 4 gives "12 steps
    // become 4."
    if (simplified >= selected)
        return tr("These %1 steps cannot become fewer at this tolerance.").arg(selected);
    return tr("%1 steps become %2.").arg(selected).arg(simplified);
}

void DialogSimplify::recount()
{
    const int simplified = countAt_(tolerance_->value());
    count_->setText(countText(selected_, simplified));
    // Uses the reverse of countText's test, so the button is off just when the label says that
    // nothing can be gained.
    simplify_->setEnabled(simplified < selected_);
}

} // namespace seq
