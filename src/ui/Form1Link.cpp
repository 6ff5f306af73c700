#include "data/SequenceData.h"
#include "ui/Form1.h"

#include "link/DebugPanel.h"
#include "link/LinkTexts.h"
#include "link/PortSetup.h"
#include "ui/PortTooltips.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>

namespace seq {

namespace {

// The window as the controller link sees it.
class Form1LinkAdapter final : public LinkView, public PcControlView, public Messenger {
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

void Form1::makeLinkView()
{
    auto *adapter = new Form1LinkAdapter(*this, ui_, endProgram);
    linkView.reset(adapter);
    linkMessenger = adapter;
    pcControlView = adapter;
}

void Form1::setupLink()
{
    pcControl = std::make_unique<PcControl>(decl_.flags, *link, *pcControlView);
    endProgram = [] { QCoreApplication::exit(0); };

    // Port selection. A port that cannot be opened is reported and another
    // pick stays possible; once a port is open the pick is final, unless the
    // device goes away.
    auto *tooltips = new PortTooltips(ui_.ComboPort, *MSComm1);
    connect(ui_.ComboPort, &QComboBox::activated, this, [this, tooltips](int index) {
        const PortPick pick = pickPort(*MSComm1, ui_.ComboPort->itemData(index).toInt());
        if (pick.opened) {
            ui_.ComboPort->setEnabled(false);
        } else {
            ui_.ComboPort->setCurrentIndex(-1);
            inform(programTitle(), pick.failure);
        }
        tooltips->refresh();
    });
    connect(MSComm1, &MsComm::linkLost, this, [this, tooltips] {
        ui_.ComboPort->setCurrentIndex(-1);
        ui_.ComboPort->setEnabled(true);
        tooltips->refresh();
    });
    connect(MSComm1, &MsComm::outputNote, statusBar(),
            [this](const QString &text) { statusBar()->showMessage(text); });

    // Live PC control and the end of the program.
    connect(ui_.CWButtonMainOnOff, &CWButton::valueChanged, this,
            [this](bool on) { pcControl->mainToggleChanged(on); });
    connect(ui_.CommandStart, &QPushButton::clicked, this, [this] { pcControl->CommandStart(); });
    connect(ui_.CommandStop, &QPushButton::clicked, this, [this] { pcControl->CommandStop(); });
    connect(ui_.Resetting, &QAction::triggered, this, [this] { pcControl->Resetting(); });
    connect(ui_.Quit, &QAction::triggered, this, &Form1::quit);
    connect(this, &Form1::closing, this, [this] { pcControl->unload(); });

    // Panels of the "Advanced" menu and the serial debug panel.
    connect(ui_.FreshProg, &QAction::toggled, ui_.FrameFlash, &QWidget::setVisible);
    connect(ui_.Serial, &QAction::toggled, this, [this](bool checked) {
        ui_.FrameSer->setVisible(checked);
        ui_.FrameInfo->setVisible(checked);
    });
    connect(ui_.CommandInBuff, &QPushButton::clicked, this,
            [this] { showInBufferCount(*MSComm1, *linkView); });
    connect(ui_.Echo, &TextBox::clicked, this, [this] { clearEcho(*MSComm1, *linkView); });
}

void Form1::quit()
{
    // The question runs the event loop: a transfer that waits meanwhile goes
    // on, and after "Cancel" every command works as before.
    if (!mayEnd())
        return;
    flashOperations->shutdown();
    pcControl->Quit();
}

} // namespace seq
