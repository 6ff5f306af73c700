#include "ui/Form1.h"
#include "ui/Form1EmulationView.h"

#include <QAction>
#include <QPushButton>

namespace seq {

void Form1::setupEmulation()
{
    HiTimer1 = new HiTimer(this);
    HiTimer1->setObjectName(QStringLiteral("HiTimer1"));
    HiTimer1->setInterval(20); // the start-up interval; every run sets its own

    auto view = std::make_unique<Form1EmulationView>(*this);
    Form1EmulationView *context = view.get();
    pcEmulator = std::make_unique<PcEmulator>(decl.edit, stepList_, *stepEditing, *pcControl,
                                              *HiTimer1, *view);
    sequenceEmulation =
        std::make_unique<SequenceEmulation>(decl.store, decl.config, *pcControl, *HiTimer1, *view);
    emulationView = std::move(view);

    PcEmulator *emulator = pcEmulator.get();
    connect(CWButtonEmuPC, &CWButton::valueChanged, context,
            [emulator](bool on) { emulator->CWButtonEmuPCValueChanged(on); });
    connect(HiTimer1, &HiTimer::tick, context, [emulator] { emulator->HiTimer1Tick(); });
    const auto onClick = [context](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, context, handler);
    };
    onClick(CommandContinue, [emulator] { emulator->CommandContinue(); });
    onClick(CommandRepeat, [emulator] { emulator->CommandRepeat(); });
    onClick(CommandBrk, [emulator] { emulator->CommandBrk(); });
    onClick(CommandResBrk, [emulator] { emulator->CommandResBrk(); });

    SequenceEmulation *player = sequenceEmulation.get();
    connect(SequenceEmulator, &QAction::triggered, context,
            [player] { player->SequenceEmulator(); });
}

} // namespace seq
