/*
 * Adds the two Edit menu actions and the status line's mark and button, and connects them to the
 * timeline and to StepSimplifying. The timeline window's record button holds the true recording
 * state: switchRecording() sets that button, then showRecording() copies what it became into the
 * editor. The timeline's recordingSwitched signal leads to the same showRecording(), so both ways
 * of switching end in one display. Connections are made with context_ as their context object, so
 * they end when the presenter is destroyed.
 */
#include "ui/RecordingPresenter.h"

#include "history/EditHistory.h"
#include "link/Link.h"
#include "recording/StepSimplifying.h"
#include "ui/DialogSimplify.h"
#include "ui/Form1.h"
#include "ui/TimelinePresenter.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

namespace seq {

RecordingPresenter::RecordingPresenter(Form1 &window, Form1Controls &controls,
                                       TimelinePresenter &timeline, StepSimplifying &simplifying,
                                       QSettings *&settings)
    : form_(window)
    , ui_(controls)
    , timeline_(timeline)
    , settings_(settings)
    , stepSimplifying_(simplifying)
{
    QObject *context = &context_;
    ui_.MenuEdit->addSeparator();
    ui_.EditRecord = ui_.MenuEdit->addAction(Form1::tr("Record"));
    ui_.EditRecord->setObjectName(QStringLiteral("EditRecord"));
    ui_.EditRecord->setCheckable(true);
    ui_.EditRecord->setShortcut(QKeySequence(Qt::Key_R));
    ui_.EditRecord->setToolTip(
        Form1::tr("Record a move: while on, what the sliders, number boxes and "
                  "gamepad send the board is kept; off turns it into steps after "
                  "the selected step (R)"));
    // triggered() comes from the user's action and not from setChecked(), so showing a state does
    // not switch the recording again.
    QObject::connect(ui_.EditRecord, &QAction::triggered, context,
                     [this](bool on) { switchRecording(on); });

    ui_.EditSimplify = ui_.MenuEdit->addAction(Form1::tr("Simplify Steps..."));
    ui_.EditSimplify->setObjectName(QStringLiteral("EditSimplify"));
    ui_.EditSimplify->setToolTip(Form1::tr(
        "Make the selected steps fewer while they keep to their motion within a tolerance"));
    QObject::connect(ui_.EditSimplify, &QAction::triggered, context,
                     [this] { openSimplifyDialog(); });

    // A red of contrast 4.5 or more to the usual light and dark status line
    // (5.6 to #efefef, 4.6 to #353535); the word says it without the colour.
    const bool dark = form_.palette().color(QPalette::Window).lightness() < 128;
    // The mark's colour is chosen once, here; a later change of theme does not alter it.
    const QString red = dark ? QStringLiteral("#ff7070") : QStringLiteral("#c00000");
    ui_.RecordingMark = new QLabel(
        QStringLiteral("<span style=\"color:%1\">\u25CF</span> ").arg(red) + Form1::tr("Recording"),
        &form_);
    ui_.RecordingMark->setObjectName(QStringLiteral("RecordingMark"));
    ui_.RecordingMark->setAccessibleName(Form1::tr("Recording"));
    ui_.RecordingMark->hide();
    ui_.StatusRecord = new QToolButton(&form_);
    ui_.StatusRecord->setObjectName(QStringLiteral("StatusRecord"));
    // The tool button takes its text, tooltip and checked state from the action, and a click
    // triggers that same action.
    ui_.StatusRecord->setDefaultAction(ui_.EditRecord);
    ui_.StatusRecord->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    ui_.StatusRecord->setFocusPolicy(Qt::NoFocus);
    ui_.StatusRecord->setAccessibleName(Form1::tr("Record"));
    form_.statusBar()->addPermanentWidget(ui_.RecordingMark);
    form_.statusBar()->addPermanentWidget(ui_.StatusRecord);
    // Gives the button its "Off" description before any signal arrives.
    showRecording(false);
    // The timeline window's Record shows here too.
    QObject::connect(&timeline_, &TimelinePresenter::recordingSwitched, context,
                     [this](bool on) { showRecording(on); });
}

void RecordingPresenter::switchRecording(bool on)
{
    // Works through the button itself, so the timeline's own handling of Record runs just as for a
    // click there.
    QPushButton *record = timeline_.window().recordButton();
    if (record->isChecked() != on)
        record->setChecked(on);
    // A refused recording leaves the button off without a word to us.
    showRecording(record->isChecked());
    // isHidden() tells whether the note itself was hidden; isVisible() would also be false while
    // the timeline window is not shown, and the message would be lost.
    const QLabel *note = timeline_.window().recordNote();
    if (on && !note->isHidden() && !note->text().isEmpty())
        form_.statusBar()->showMessage(note->text());
}

void RecordingPresenter::showRecording(bool on)
{
    {
        // Blocks toggled() and the action's other signals while the state is only being copied.
        const QSignalBlocker quiet(ui_.EditRecord);
        ui_.EditRecord->setChecked(on);
    }
    ui_.RecordingMark->setVisible(on);
    ui_.StatusRecord->setAccessibleDescription(on ? Form1::tr("On: a move is being recorded")
                                                  : Form1::tr("Off"));
}

void RecordingPresenter::openSimplifyDialog()
{
    // The QPointer becomes null once the dialog is deleted; isVisible() covers the time between
    // closing and that deletion.
    if (dialogSimplify_ && dialogSimplify_->isVisible()) {
        dialogSimplify_->raise();
        dialogSimplify_->activateWindow();
        return;
    }
    // An empty refusal means the selection can be simplified; otherwise the text is the reason to
    // show.
    const QString refused = stepSimplifying_.refusal();
    if (!refused.isEmpty()) {
        form_.inform(programTitle(), refused);
        return;
    }
    StepSimplifying *simplifying = &stepSimplifying_;
    // The dialog gets a function for the count at a tolerance rather than the steps themselves.
    // settings_ refers to the window's pointer and is followed only now, so it must be set by the
    // time the dialog opens.
    auto *dialog = new DialogSimplify(
        simplifying->selectedCount(),
        [simplifying](double tolerance) { return simplifying->countAt(tolerance); }, *settings_,
        &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is deferred, so the dialog's tolerance can still be read when accepted()
    // arrives.
    QObject::connect(dialog, &QDialog::accepted, &context_,
                     [simplifying, dialog] { simplifying->apply(dialog->tolerance()->value()); });
    dialogSimplify_ = dialog;
    // Modal, so the selection stays what it counts, but open(): the event
    // loop does not wait for it.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

} // namespace seq
