#include "ui/LinkPresenter.h"

#include "data/SequenceData.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/Form1.h"

#include "link/DebugPanel.h"
#include "link/LinkTexts.h"
#include "link/PortMap.h"
#include "link/PortSetup.h"
#include "ui/PortTooltips.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace seq {

namespace {

// The window as the controller link sees it.
class Form1LinkAdapter final : public LinkWindowView {
public:
    // `end` is how "Quit" ends the program.
    Form1LinkAdapter(Form1 &window, Form1Controls &controls, const std::function<void()> &end)
        : w_(window)
        , ui_(controls)
        , end_(end)
    {
    }

    void showEcho(const EchoReport &echo) override { ui_.Echo->setText(linktext::echoText(echo)); }
    void clearEcho() override { ui_.Echo->setText(QString()); }
    void setProgressValue(int value) override { ui_.ProgressBarFlash->setProgress(value); }
    void setProgressMaximum(int maximum) override { ui_.ProgressBarFlash->setAxisMaximum(maximum); }
    // Goes through the window's current messenger (tests replace it).
    void inform(const QString &title, const QString &text) override { w_.inform(title, text); }
    void report(const LinkReport &report) override
    {
        w_.inform(programTitle(), linktext::message(report));
    }

    void setMainToggle(bool on) override { ui_.CWButtonMainOnOff->setValue(on); }
    void setMainToggleSilently(bool on) override { ui_.CWButtonMainOnOff->setValueSilently(on); }
    void setEmuToggle(bool on) override { ui_.CWButtonEmuPC->setValue(on); }
    void endProgram() override
    {
        if (end_)
            end_();
    }

private:
    Form1 &w_;
    Form1Controls &ui_;
    const std::function<void()> &end_;
};

} // namespace

std::unique_ptr<LinkWindowView> makeLinkView(Form1 &window, Form1Controls &controls,
                                             const std::function<void()> &end)
{
    return std::make_unique<Form1LinkAdapter>(window, controls, end);
}

LinkPresenter::LinkPresenter(Form1 &window, Form1Controls &controls, LinkFlags &flags, MsComm &port,
                             Link &link, LinkWindowView &view)
    : ui_(controls)
    , port_(port)
    , pcControl_(std::make_unique<PcControl>(flags, link, view))
{
    QObject *context = &context_;
    MsComm *MSComm1 = &port;
    PcControl *pcControl = pcControl_.get();

    // Port selection. A port that cannot be opened is reported and another
    // pick stays possible; once a port is open the pick is final, unless the
    // device goes away.
    auto *tooltips = new PortTooltips(ui_.ComboPort, port);
    QObject::connect(
        ui_.ComboPort, &QComboBox::activated, context, [this, &window, tooltips](int index) {
            const PortPick pick = pickPort(port_, ui_.ComboPort->itemData(index).toInt());
            if (pick.opened) {
                ui_.ComboPort->setEnabled(false);
            } else {
                ui_.ComboPort->setCurrentIndex(-1);
                window.inform(programTitle(), pick.failure);
            }
            tooltips->refresh();
        });
    QObject::connect(MSComm1, &MsComm::linkLost, context, [this, tooltips] {
        ui_.ComboPort->setCurrentIndex(-1);
        ui_.ComboPort->setEnabled(true);
        tooltips->refresh();
    });
    QObject::connect(MSComm1, &MsComm::outputNote, context,
                     [&window](const QString &text) { window.statusBar()->showMessage(text); });

    // Live PC control and the end of the program.
    QObject::connect(ui_.CWButtonMainOnOff, &CWButton::valueChanged, context,
                     [pcControl](bool on) { pcControl->mainToggleChanged(on); });
    QObject::connect(ui_.CommandStart, &QPushButton::clicked, context,
                     [pcControl] { pcControl->CommandStart(); });
    QObject::connect(ui_.CommandStop, &QPushButton::clicked, context,
                     [pcControl] { pcControl->CommandStop(); });
    QObject::connect(ui_.Resetting, &QAction::triggered, context,
                     [pcControl] { pcControl->Resetting(); });
    QObject::connect(&window, &Form1::closing, context, [pcControl] { pcControl->unload(); });

    // Panels of the "Advanced" menu and the serial debug panel.
    QObject::connect(ui_.FreshProg, &QAction::toggled, ui_.FrameFlash, &QWidget::setVisible);
    QObject::connect(ui_.Serial, &QAction::toggled, context, [this](bool checked) {
        ui_.FrameSer->setVisible(checked);
        ui_.FrameInfo->setVisible(checked);
    });
    QObject::connect(ui_.CommandInBuff, &QPushButton::clicked, context,
                     [MSComm1, &view] { showInBufferCount(*MSComm1, view); });
    QObject::connect(ui_.Echo, &TextBox::clicked, context,
                     [MSComm1, &view] { clearEcho(*MSComm1, view); });

    wireDisconnect(window, *tooltips);
}

LinkPresenter::~LinkPresenter() = default;

// "Disconnect" (Advanced menu): the port is left as "Quit" leaves it (a run
// of the PC emulator ends, PC control is switched off), then it closes and
// the port selector can pick again.
void LinkPresenter::wireDisconnect(Form1 &window, PortTooltips &tooltips)
{
    QObject *context = &context_;
    ui_.Disconnect = new QAction(Form1::tr("Disconnect"), &window);
    ui_.Disconnect->setObjectName(QStringLiteral("Disconnect"));
    ui_.Disconnect->setToolTip(
        Form1::tr("Close the serial port (the board leaves PC control first); another port can "
                  "then be picked"));
    ui_.MenuAdvanced->insertAction(ui_.Resetting, ui_.Disconnect);
    ui_.Disconnect->setEnabled(false);

    // Enabled while a port is open: after a pick, not after a lost device.
    const auto follow = [this] { ui_.Disconnect->setEnabled(port_.PortOpen()); };
    QObject::connect(ui_.ComboPort, &QComboBox::activated, context, follow);
    QObject::connect(&port_, &MsComm::linkLost, context, follow);

    QObject::connect(ui_.Disconnect, &QAction::triggered, context, [this, &window, &tooltips] {
        if (!port_.PortOpen())
            return;
        const int port = port_.CommPort();
        ui_.CWButtonEmuPC->setValue(false);
        ui_.CWButtonMainOnOff->setValueSilently(false);
        pcControl_->CommandStop();
        port_.setPortOpen(false); // what was written still goes out first
        ui_.ComboPort->setCurrentIndex(-1);
        ui_.ComboPort->setEnabled(true);
        ui_.Disconnect->setEnabled(false);
        tooltips.refresh(); // the selector's tooltips name the devices anew
        window.statusBar()->showMessage(Form1::tr("%1 closed").arg(commEntryText(port)));
    });
}

} // namespace seq
