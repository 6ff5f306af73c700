/*
 * Creates the window's view and the two controllers that work through it, and connects the panel's
 * widgets, the timer and the menu entry to them. The connections use the view as their context
 * object, so they end when it is destroyed. A request for the sequence dialog travels from the
 * view by signal to the lambda here, which creates the dialog and remembers it.
 */
#include "ui/EmulatorPanelPresenter.h"

#include "controllers/StepEditing.h"
#include "emulation/HiTimer.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "link/PcControl.h"
#include "recording/LiveRecording.h"
#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

namespace seq {

// The view comes first because both controllers are given a reference to it. It also takes a
// reference to dialogTestSequence_, which is declared last and not yet constructed at that point,
// so the view's constructor may bind it but not read it.
EmulatorPanelPresenter::EmulatorPanelPresenter(Form1 &window, Form1Controls &ui,
                                               Declaration &declaration, StepListModel &steps,
                                               StepEditing &stepEditing, PcControl &pcControl,
                                               HiTimer &timer, const LiveRecording &recording)
    : view_(std::make_unique<EmulatorPanelView>(window, ui, dialogTestSequence_))
    , pcEmulator_(std::make_unique<PcEmulator>(steps, stepEditing, pcControl, timer, *view_))
    , sequenceEmulation_(std::make_unique<SequenceEmulation>(declaration.store, declaration.config,
                                                             pcControl, timer, *view_))
{
    EmulatorPanelView *context = view_.get();
    PcEmulator *emulator = pcEmulator_.get();
    QObject::connect(
        ui.CWButtonEmuPC, &CWButton::valueChanged, context,
        [&window, &ui, &recording, emulator](bool on) {
            // A move being recorded: the emulator's steps would drive its
            // channels and land in the recording, so the run waits for it.
            if (on && recording.isRecording()) {
                ui.CWButtonEmuPC->setValueSilently(false);
                window.statusBar()->showMessage(
                    Form1::tr("Recording a move: switch Record off before the PC emulator plays"));
                return;
            }
            // Switching off gets here even while a move is being recorded; just switching on is
            // held back.
            emulator->CWButtonEmuPCValueChanged(on);
        });
    QObject::connect(&timer, &HiTimer::tick, context, [emulator] { emulator->onTimerTick(); });
    const auto onClick = [context](QPushButton *button, auto handler) {
        QObject::connect(button, &QPushButton::clicked, context, handler);
    };
    onClick(ui.CommandContinue, [emulator] { emulator->CommandContinue(); });
    onClick(ui.CommandRepeat, [emulator] { emulator->CommandRepeat(); });
    onClick(ui.CommandBrk, [emulator] { emulator->CommandBrk(); });
    onClick(ui.CommandResBrk, [emulator] { emulator->CommandResBrk(); });

    SequenceEmulation *player = sequenceEmulation_.get();
    QObject::connect(context, &EmulatorPanelView::sequenceDialogWanted, context,
                     [this, &window, player] {
                         auto *dialog = new DialogTestSequence(*player, &window);
                         // Closing deletes the dialog, and the QPointer then turns null by itself,
                         // so the next request creates a new one.
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         dialogTestSequence_ = dialog;
                         dialog->show();
                     });
    QObject::connect(ui.SequenceEmulator, &QAction::triggered, context,
                     [player] { player->SequenceEmulator(); });
}

// Members go in reverse order of declaration: both controllers before the view they refer to. The
// QPointer does not own the dialog, which is a child of the window.
EmulatorPanelPresenter::~EmulatorPanelPresenter() = default;

} // namespace seq
