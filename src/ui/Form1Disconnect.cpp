// "Disconnect" (Advanced menu): lets the board go without ending the
// program. The port is left as "Quit" leaves it (a run of the PC emulator
// ends, PC control is switched off), then it closes and the port selector
// can pick again.

#include "ui/Form1.h"

#include "link/PortMap.h"
#include "ui/PortTooltips.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStatusBar>

namespace seq {

void Form1::setupDisconnect()
{
    ui_.Disconnect = new QAction(tr("Disconnect"), this);
    ui_.Disconnect->setObjectName(QStringLiteral("Disconnect"));
    ui_.Disconnect->setToolTip(
        tr("Close the serial port (the board leaves PC control first); another port can then "
           "be picked"));
    ui_.MenuAdvanced->insertAction(ui_.Resetting, ui_.Disconnect);
    ui_.Disconnect->setEnabled(false);

    // Enabled while a port is open: after a pick, not after a lost device.
    const auto follow = [this] { ui_.Disconnect->setEnabled(MSComm1->PortOpen()); };
    connect(ui_.ComboPort, &QComboBox::activated, this, follow);
    connect(MSComm1, &MsComm::linkLost, this, follow);

    connect(ui_.Disconnect, &QAction::triggered, this, [this] {
        if (!MSComm1->PortOpen())
            return;
        const int port = MSComm1->CommPort();
        ui_.CWButtonEmuPC->setValue(false);
        ui_.CWButtonMainOnOff->setValueSilently(false);
        pcControl->CommandStop();
        MSComm1->setPortOpen(false); // what was written still goes out first
        ui_.ComboPort->setCurrentIndex(-1);
        ui_.ComboPort->setEnabled(true);
        ui_.Disconnect->setEnabled(false);
        // The selector's tooltips (made in setupLink) name the devices anew.
        for (QObject *child : ui_.ComboPort->children()) {
            if (auto *tooltips = dynamic_cast<PortTooltips *>(child))
                tooltips->refresh();
        }
        statusBar()->showMessage(tr("%1 closed").arg(commEntryText(port)));
    });
}

} // namespace seq
