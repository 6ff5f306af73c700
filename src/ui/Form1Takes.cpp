// "Record" and "Simplify Steps..." of the Edit menu.
//
// "Record" (R) is the timeline window's Record seen from the editor: it
// switches the same recording (the timeline window is made, unshown, when
// it is not there yet) and shows its state, checked and with a red mark in
// the status line while a move is recorded. R works wherever the editor has
// the focus but in a text or number box, which take the letter as typing.
// What the timeline would say about it (no port open, the PC emulator
// playing) goes to the status line too.
//
// "Simplify Steps..." opens the dialog over the selected steps; its
// "Simplify" makes them fewer (StepSimplifying), one undo step.

#include "ui/DialogSimplify.h"
#include "ui/Form1.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

namespace seq {

void Form1::setupTakes()
{
    ui_.MenuEdit->addSeparator();
    ui_.EditRecord = ui_.MenuEdit->addAction(tr("Record"));
    ui_.EditRecord->setObjectName(QStringLiteral("EditRecord"));
    ui_.EditRecord->setCheckable(true);
    ui_.EditRecord->setShortcut(QKeySequence(Qt::Key_R));
    ui_.EditRecord->setToolTip(tr("Record a move: while on, what the sliders, number boxes and "
                                  "gamepad send the board is kept; off turns it into steps after "
                                  "the selected step (R)"));
    connect(ui_.EditRecord, &QAction::triggered, this, [this](bool on) { switchRecording(on); });

    ui_.EditSimplify = ui_.MenuEdit->addAction(tr("Simplify Steps..."));
    ui_.EditSimplify->setObjectName(QStringLiteral("EditSimplify"));
    ui_.EditSimplify->setToolTip(
        tr("Make the selected steps fewer while they keep to their motion within a tolerance"));
    connect(ui_.EditSimplify, &QAction::triggered, this, [this] { openSimplifyDialog(); });

    // A red of contrast 4.5 or more to the usual light and dark status line
    // (5.6 to #efefef, 4.6 to #353535); the word says it without the colour.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QString red = dark ? QStringLiteral("#ff7070") : QStringLiteral("#c00000");
    ui_.RecordingMark = new QLabel(
        QStringLiteral("<span style=\"color:%1\">\u25CF</span> ").arg(red) + tr("Recording"), this);
    ui_.RecordingMark->setObjectName(QStringLiteral("RecordingMark"));
    ui_.RecordingMark->setAccessibleName(tr("Recording"));
    ui_.RecordingMark->hide();
    ui_.StatusRecord = new QToolButton(this);
    ui_.StatusRecord->setObjectName(QStringLiteral("StatusRecord"));
    ui_.StatusRecord->setDefaultAction(ui_.EditRecord);
    ui_.StatusRecord->setAutoRaise(true);
    ui_.StatusRecord->setFocusPolicy(Qt::NoFocus);
    ui_.StatusRecord->setAccessibleName(tr("Record"));
    statusBar()->addPermanentWidget(ui_.RecordingMark);
    statusBar()->addPermanentWidget(ui_.StatusRecord);
    showRecording(false);
}

void Form1::switchRecording(bool on)
{
    makeTimeline();
    QPushButton *record = timelineWindow->recordButton();
    if (record->isChecked() != on)
        record->setChecked(on);
    // A refused recording leaves the button off without a word to us.
    showRecording(record->isChecked());
    const QLabel *note = timelineWindow->recordNote();
    if (on && !note->isHidden() && !note->text().isEmpty())
        statusBar()->showMessage(note->text());
}

void Form1::showRecording(bool on)
{
    {
        const QSignalBlocker quiet(ui_.EditRecord);
        ui_.EditRecord->setChecked(on);
    }
    ui_.RecordingMark->setVisible(on);
    ui_.StatusRecord->setAccessibleDescription(on ? tr("On: a move is being recorded") : tr("Off"));
}

void Form1::openSimplifyDialog()
{
    if (dialogSimplify && dialogSimplify->isVisible()) {
        dialogSimplify->raise();
        dialogSimplify->activateWindow();
        return;
    }
    const QString refused = stepSimplifying->refusal();
    if (!refused.isEmpty()) {
        inform(programTitle(), refused);
        return;
    }
    StepSimplifying *simplifying = stepSimplifying.get();
    auto *dialog = new DialogSimplify(
        simplifying->selectedCount(),
        [simplifying](double tolerance) { return simplifying->countAt(tolerance); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [simplifying, dialog] { simplifying->apply(dialog->tolerance()->value()); });
    dialogSimplify = dialog;
    // Modal, so the selection stays what it counts, but open(): the event
    // loop does not wait for it.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

} // namespace seq
