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

namespace seq {

namespace {

// The window as the controller link sees it.
class Form1LinkAdapter final : public LinkView, public PcControlView, public Messenger {
public:
    explicit Form1LinkAdapter(Form1 &window)
        : w_(window)
    {
    }

    QString echoText() const override { return w_.Echo->text(); }
    void setEchoText(const QString &text) override { w_.Echo->setText(text); }
    void setProgressValue(int value) override { w_.ProgressBarFlash->setProgress(value); }
    void setProgressMaximum(int maximum) override { w_.ProgressBarFlash->setAxisMaximum(maximum); }
    // Goes through the window's current messenger (tests replace it).
    void inform(const QString &title, const QString &text) override { w_.inform(title, text); }

    void setMainToggle(bool on) override { w_.CWButtonMainOnOff->setValue(on); }
    void setMainToggleSilently(bool on) override { w_.CWButtonMainOnOff->setValueSilently(on); }
    void setEmuToggle(bool on) override { w_.CWButtonEmuPC->setValue(on); }
    void endProgram() override
    {
        if (w_.endProgram)
            w_.endProgram();
    }

private:
    Form1 &w_;
};

} // namespace

void Form1::setupLink()
{
    auto *adapter = new Form1LinkAdapter(*this);
    linkView.reset(adapter);
    MSComm1 = std::make_unique<MsComm>();
    link = std::make_unique<Link>(*MSComm1, *adapter);
    receiveHandler = std::make_unique<ReceiveHandler>(decl, *MSComm1, *adapter);
    pcControl = std::make_unique<PcControl>(decl, *link, *adapter);
    endProgram = [] { QCoreApplication::exit(0); };

    // Port selection. A port that cannot be opened is reported and another
    // pick stays possible; once a port is open the pick is final, unless the
    // device goes away.
    auto *tooltips = new PortTooltips(ComboPort, *MSComm1);
    connect(ComboPort, &QComboBox::activated, this, [this, tooltips](int index) {
        const PortPick pick = pickPort(*MSComm1, ComboPort->itemData(index).toInt());
        if (pick.opened) {
            ComboPort->setEnabled(false);
        } else {
            ComboPort->setCurrentIndex(-1);
            inform(linktext::programTitle(), pick.failure);
        }
        tooltips->refresh();
    });
    connect(MSComm1.get(), &MsComm::linkLost, this, [this, tooltips] {
        ComboPort->setCurrentIndex(-1);
        ComboPort->setEnabled(true);
        tooltips->refresh();
    });

    // Live PC control and the end of the program.
    connect(CWButtonMainOnOff, &CWButton::valueChanged, this,
            [this](bool on) { pcControl->mainToggleChanged(on); });
    connect(CommandStart, &QPushButton::clicked, this, [this] { pcControl->CommandStart(); });
    connect(CommandStop, &QPushButton::clicked, this, [this] { pcControl->CommandStop(); });
    connect(Resetting, &QAction::triggered, this, [this] { pcControl->Resetting(); });
    connect(Quit, &QAction::triggered, this, [this] { pcControl->Quit(); });
    connect(this, &Form1::closing, this, [this] { pcControl->unload(); });

    // Panels of the "Advanced" menu and the serial debug panel.
    connect(FreshProg, &QAction::toggled, FrameFlash, &QWidget::setVisible);
    connect(Serial, &QAction::toggled, this, [this](bool checked) {
        FrameSer->setVisible(checked);
        FrameInfo->setVisible(checked);
    });
    connect(CommandInBuff, &QPushButton::clicked, this,
            [this] { showInBufferCount(*MSComm1, *linkView); });
    connect(Echo, &TextBox::clicked, this, [this] { clearEcho(*MSComm1, *linkView); });
}

} // namespace seq
