/*
 * Edits a GamepadMapping in a grid with one row per axis and shows the live axis levels beside it.
 * showMapping writes a mapping into the widgets and shownMapping reads one back; in between, edits
 * live in the widgets alone. The input gets the new mapping only in accept, so Cancel has nothing
 * to undo. Angles are shown in degrees but kept as positions from 0 to 255, converted by degreesOf
 * and positionOf. Signals from the GamepadInput move the bars and refresh the status line, and
 * that object must outlive the dialog, which holds a reference to it.
 */
#include "ui/DialogGamepad.h"

#include "gamepad/GamepadInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace seq {

namespace {

// One position is half a degree: kCentre gives 0.0, kCentre + 1 gives 0.5 and kCentre - 3 gives
// -1.5. Dividing by 2.0 rather than 2 keeps the half.
double degreesOf(int position)
{
    return (position - kCentre) / 2.0;
}

int positionOf(double degrees)
{
    return std::clamp(int(std::lround(kCentre + 2 * degrees)), 0, 255);
}

QDoubleSpinBox *angleBox(QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    // The limits are the angles of the two extreme positions, so the clamp in positionOf does not
    // cut off an angle entered here.
    box->setRange(degreesOf(0), degreesOf(255));
    // One arrow click moves by exactly one position.
    box->setSingleStep(0.5);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" \u00B0"));
    return box;
}

} // namespace

DialogGamepad::DialogGamepad(GamepadInput &input, QSettings *settings, QWidget *parent)
    : QDialog(parent)
    , input_(input)
    , settings_(settings)
{
    setObjectName(QStringLiteral("DialogGamepad"));
    setWindowTitle(tr("Gamepad"));

    auto *layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LabelGamepadStatus"));
    status_->setAccessibleName(tr("Gamepad status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const QStringList headings = {tr("Axis"),      tr("Channel"),   tr("Low end"), tr("High end"),
                                  tr("Dead zone"), tr("Direction"), tr("Now")};
    for (int column = 0; column < headings.size(); ++column)
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(headings[column]), this), 0,
                        column);

    // The loop index serves as the axis value, the index into rows_ and the suffix of the object
    // names, so all three must keep the same order. Grid rows are shifted by one because row 0
    // holds the headings.
    for (int a = 0; a < kGamepadAxes; ++a) {
        const GamepadAxis axis = GamepadAxis(a);
        const QString name = gamepadAxisName(axis);
        const QString id = QStringLiteral("_%1").arg(a);
        AxisRow &row = rows_[std::size_t(a)];
        auto *label = new QLabel(name, this);
        grid->addWidget(label, a + 1, 0);

        row.channel = new QComboBox(this);
        // The item data carries the channel number, with -1 for no channel. List indexes are one
        // higher than channels: index 1 is channel 0.
        row.channel->addItem(tr("None"), -1);
        for (int c = 0; c < kChannels; ++c)
            row.channel->addItem(tr("Channel %1").arg(c), c);
        row.channel->setObjectName(QStringLiteral("ComboGamepadChannel") + id);
        row.channel->setAccessibleName(tr("%1 channel").arg(name));
        row.channel->setToolTip(tr("The channel that %1 moves (None: no channel)").arg(name));
        label->setBuddy(row.channel);

        row.low = angleBox(this);
        row.low->setObjectName(QStringLiteral("SpinGamepadLow") + id);
        row.low->setAccessibleName(tr("%1 low end").arg(name));
        row.low->setToolTip(isTrigger(axis) ? tr("The angle with the trigger released")
                                            : tr("The angle with the stick fully left or up"));
        row.high = angleBox(this);
        row.high->setObjectName(QStringLiteral("SpinGamepadHigh") + id);
        row.high->setAccessibleName(tr("%1 high end").arg(name));
        row.high->setToolTip(isTrigger(axis) ? tr("The angle with the trigger pressed fully")
                                             : tr("The angle with the stick fully right or down"));

        row.deadZone = new QSpinBox(this);
        row.deadZone->setRange(0, 90);
        row.deadZone->setSuffix(QStringLiteral(" %"));
        row.deadZone->setObjectName(QStringLiteral("SpinGamepadDeadZone") + id);
        row.deadZone->setAccessibleName(tr("%1 dead zone").arg(name));
        row.deadZone->setToolTip(
            tr("How far from rest the axis may move before the channel follows"));

        row.inverted = new QCheckBox(tr("Invert"), this);
        row.inverted->setObjectName(QStringLiteral("CheckGamepadInvert") + id);
        row.inverted->setAccessibleName(tr("%1 inverted").arg(name));
        row.inverted->setToolTip(tr("Swap the low and the high end (Space)"));

        row.level = new QProgressBar(this);
        // A trigger rests at one end of its travel, a stick in the middle, hence the two ranges.
        // The range has to be set before the value, because QProgressBar ignores values outside
        // its range and starts with 0..100.
        row.level->setRange(isTrigger(axis) ? 0 : -32768, 32767);
        row.level->setTextVisible(false);
        row.level->setObjectName(QStringLiteral("BarGamepadAxis") + id);
        row.level->setAccessibleName(tr("%1 now").arg(name));
        // Shows the present position at once instead of waiting for the next axisMoved.
        row.level->setValue(input_.axisValue(axis));

        grid->addWidget(row.channel, a + 1, 1);
        grid->addWidget(row.low, a + 1, 2);
        grid->addWidget(row.high, a + 1, 3);
        grid->addWidget(row.deadZone, a + 1, 4);
        grid->addWidget(row.inverted, a + 1, 5);
        grid->addWidget(row.level, a + 1, 6);
    }

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    buttons->setObjectName(QStringLiteral("ButtonsGamepad"));
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("CommandGamepadOk"));
    ok->setToolTip(tr("Use and keep this mapping (Enter)"));
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CommandGamepadCancel"));
    cancel->setToolTip(tr("Keep the mapping as it was (Esc)"));
    QPushButton *defaults = buttons->button(QDialogButtonBox::RestoreDefaults);
    defaults->setObjectName(QStringLiteral("CommandGamepadDefaults"));
    defaults->setToolTip(tr("Show the mapping the program starts with (Alt+R)"));
    defaults->setText(tr("&Restore Defaults"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogGamepad::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogGamepad::reject);
    // Only fills the widgets from a default-constructed mapping. The input and the settings keep
    // theirs until OK, so Cancel still works after this.
    connect(defaults, &QPushButton::clicked, this, [this] { showMapping(GamepadMapping()); });
    layout->addWidget(buttons);

    // With the dialog as receiver or context object, Qt drops these connections when the dialog is
    // destroyed, so the lambda cannot run on rows that are gone.
    connect(&input_, &GamepadInput::connectionChanged, this, &DialogGamepad::showStatus);
    connect(&input_, &GamepadInput::axisMoved, this,
            [this](GamepadAxis axis, int raw) { rows_[std::size_t(axis)].level->setValue(raw); });
    // Both calls use the widgets made above, so they come after the grid and the status label are
    // complete.
    showMapping(input_.mapping());
    showStatus();
}

QString DialogGamepad::statusText(bool connected, const QString &name)
{
    if (!connected)
        return tr("No gamepad is connected. Plug one in: it is used as soon as it is there.");
    return tr("Gamepad: %1").arg(name);
}

// Runs once at construction and again on each connectionChanged. The case where gamepads cannot be
// used at all comes first, since it has its own error text.
void DialogGamepad::showStatus()
{
    if (!input_.available()) {
        status_->setText(tr("Gamepads cannot be used: %1").arg(input_.errorString()));
        return;
    }
    status_->setText(statusText(input_.connected(), input_.controllerName()));
    if (!input_.connected()) {
        // Clears the last reading of a gamepad that has gone. Zero is the empty end of a trigger's
        // bar and the middle of a stick's.
        for (AxisRow &row : rows_)
            row.level->setValue(0);
    }
}

// Builds a new mapping from the widgets and changes neither the input nor the settings, so it can
// be called at any time.
GamepadMapping DialogGamepad::shownMapping() const
{
    GamepadMapping mapping;
    for (int a = 0; a < kGamepadAxes; ++a) {
        const AxisRow &row = rows_[std::size_t(a)];
        AxisMapping m;
        // Reads the item data, not the index, so "None" yields -1.
        m.channel = row.channel->currentData().toInt();
        m.low = positionOf(row.low->value());
        m.high = positionOf(row.high->value());
        m.deadZone = row.deadZone->value();
        m.inverted = row.inverted->isChecked();
        mapping.setAxis(GamepadAxis(a), m);
    }
    return mapping;
}

// Takes any mapping, the input's as well as the defaults, and overwrites unsaved edits in every
// row. The channel is looked up by its item data, the counterpart of currentData in shownMapping.
void DialogGamepad::showMapping(const GamepadMapping &mapping)
{
    for (int a = 0; a < kGamepadAxes; ++a) {
        const AxisMapping &m = mapping.axis(GamepadAxis(a));
        AxisRow &row = rows_[std::size_t(a)];
        row.channel->setCurrentIndex(row.channel->findData(m.channel));
        row.low->setValue(degreesOf(m.low));
        row.high->setValue(degreesOf(m.high));
        row.deadZone->setValue(m.deadZone);
        row.inverted->setChecked(m.inverted);
    }
}

// The mapping is read once, so the input and the settings receive the same values. Without
// settings it is still applied, but not stored. The base class call then closes the dialog with
// the accepted result.
void DialogGamepad::accept()
{
    const GamepadMapping mapping = shownMapping();
    input_.setMapping(mapping);
    if (settings_)
        mapping.save(*settings_);
    QDialog::accept();
}

} // namespace seq
