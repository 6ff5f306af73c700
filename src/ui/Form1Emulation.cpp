/*
 * Connects the emulator buttons, the timer and a menu action to the PC emulator and the sequence
 * player, which share one view, one PcControl and one timer. Clicks and ticks reach them through
 * raw pointers held in lambdas, and they act on the window through the view. The view is also the
 * context or sender of these connections, so destroying it ends them.
 */
#include "ui/Form1.h"

#include "recording/LiveRecording.h"
#include "ui/Form1EmulationView.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

namespace seq {

void Form1::setupEmulation()
{
    auto view = std::make_unique<Form1EmulationView>(*this, ui_, dialogTestSequence);
    Form1EmulationView *context = view.get();
    // stepEditing, pcControl and emulatorTimer are dereferenced here, so they must exist before
    // this setup runs.
    pcEmulator =
        std::make_unique<PcEmulator>(steps(), *stepEditing, *pcControl, *emulatorTimer, *view);
    sequenceEmulation = std::make_unique<SequenceEmulation>(decl_.store, decl_.config, *pcControl,
                                                            *emulatorTimer, *view);
    // The move hands over ownership but not the address, so `context` and the references given to
    // both controllers stay valid.
    emulationView = std::move(view);

    PcEmulator *emulator = pcEmulator.get();
    connect(ui_.CWButtonEmuPC, &CWButton::valueChanged, context, [this, emulator](bool on) {
        // A move being recorded: the emulator's steps would drive its
        // channels and land in the recording, so the run waits for it.
        if (on && liveRecording && liveRecording->isRecording()) {
            ui_.CWButtonEmuPC->setValueSilently(false);
            statusBar()->showMessage(
                tr("Recording a move: switch Record off before the PC emulator plays"));
            return;
        }
        emulator->CWButtonEmuPCValueChanged(on);
    });
    connect(emulatorTimer, &HiTimer::tick, context, [emulator] { emulator->onTimerTick(); });
    const auto onClick = [context](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, context, handler);
    };
    onClick(ui_.CommandContinue, [emulator] { emulator->CommandContinue(); });
    onClick(ui_.CommandRepeat, [emulator] { emulator->CommandRepeat(); });
    onClick(ui_.CommandBrk, [emulator] { emulator->CommandBrk(); });
    onClick(ui_.CommandResBrk, [emulator] { emulator->CommandResBrk(); });

    SequenceEmulation *player = sequenceEmulation.get();
    connect(context, &Form1EmulationView::sequenceDialogWanted, this, [this, player] {
        auto *dialog = new DialogTestSequence(*player, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The view holds a reference to this QPointer, so it sees the new dialog here and null
        // once closing has deleted it.
        dialogTestSequence = dialog;
        dialog->show();
    });
    connect(ui_.SequenceEmulator, &QAction::triggered, context,
            [player] { player->SequenceEmulator(); });
}

} // namespace seq
