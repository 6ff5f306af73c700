/*
 * Connects the flash panel to the flash operations in both directions. Clicks and the verify
 * switch go from the panel to FlashOperations through the connections made in FlashPanelPresenter,
 * while progress, questions and results reach the window through the FlashView that makeFlashView
 * returns. The view is made before the session, so it holds a reference to the window's port
 * pointer and follows it when the pointer is set later. During a transfer it rests the controls
 * that could disturb it and afterwards gives them back the state they had.
 */
#include "ui/FlashPanelPresenter.h"

#include "emulation/HiTimer.h"
#include "flash/FlashOperations.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "ui/CaptionPresenter.h"
#include "ui/Form1.h"

#include "flash/FlashTexts.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include <utility>
#include <vector>

namespace seq {

namespace {

// The settings key of "Verify After Programming".
const QString kVerifyKey = QStringLiteral("flash/verifyAfterProgramming");

// The window as programming, reading back and erasing see it.
class Form1FlashAdapter final : public FlashView {
public:
    // `timer` is emulatorTimer; `port` is the window's pointer to the
    // session's port, read when the view is used.
    Form1FlashAdapter(Form1 &window, Form1Controls &controls, CaptionPresenter &captions,
                      HiTimer &timer, MsComm *const &port)
        : w_(window)
        , ui_(controls)
        , captions_(captions)
        , timer_(timer)
        , port_(port)
    {
    }

    void clearEcho() override { ui_.Echo->setText(QString()); }
    void setProgressVisible(bool visible) override { ui_.ProgressBarFlash->setVisible(visible); }
    void setProgressValue(int value) override { ui_.ProgressBarFlash->setProgress(value); }
    void setProgressMaximum(int maximum) override { ui_.ProgressBarFlash->setAxisMaximum(maximum); }
    void setAbortEnabled(bool enabled) override { ui_.abortButton->setEnabled(enabled); }
    void report(const FlashOutcome &outcome) override
    {
        w_.inform(programTitle(), flashtext::message(outcome));
    }

    // Only an explicit Yes lets the programming go on. Any other answer counts as a refusal, and
    // No is the answer handed over as the fallback.
    bool mayProgramOffGrid(const std::vector<SequenceDrift> &sequences) override
    {
        return w_.ask(programTitle(), flashtext::offGridQuestion(sequences),
                      {Answer::Yes, Answer::No}, Answer::No) == Answer::Yes;
    }

    // The emulation button is released and the timer is also disabled directly, so the ticks do
    // not depend on what the button's change sets off.
    void stopLiveActivity() override
    {
        ui_.CWButtonEmuPC->setValue(false);
        timer_.setEnabled(false);
        ui_.CWButtonMainOnOff->setValue(false);
    }

    // Calls come in pairs, true and then false. A second true in between would note the controls
    // as disabled, and the later false would leave them so. A false on its own finds empty lists
    // and only sets the port list again.
    void setTransferBusy(bool busy) override
    {
        if (busy) {
            rested_.clear();
            restedActions_.clear();
            for (QWidget *widget : restingWidgets())
                rested_.emplace_back(widget, widget->isEnabled());
            // The pointers are used unchecked, so all three actions must exist before the first
            // transfer; Disconnect is not among those Form1::buildMenus makes.
            for (QAction *action : {ui_.SequenceEmulator, ui_.Resetting, ui_.Disconnect})
                restedActions_.emplace_back(action, action->isEnabled());
            for (auto &[widget, enabled] : rested_)
                widget->setEnabled(false);
            for (auto &[action, enabled] : restedActions_)
                action->setEnabled(false);
            // Its state is not noted: at the end it follows from whether the port is open then,
            // not from what it was before.
            ui_.ComboPort->setEnabled(false);
            return;
        }
        // Each control returns to its own earlier state. One that was disabled before the transfer
        // stays disabled after it.
        for (auto &[widget, enabled] : rested_)
            widget->setEnabled(enabled);
        for (auto &[action, enabled] : restedActions_)
            action->setEnabled(enabled);
        rested_.clear();
        restedActions_.clear();
        // The pick of a port is final while one is open (the link may have
        // been lost meanwhile).
        ui_.ComboPort->setEnabled(!port_->PortOpen());
    }

    void showClearAll() override { captions_.showClearAll(); }
    void setSequenceLabel(const QString &text) override { captions_.showSequence(text); }
    void setByteLabel(const QString &text) override { captions_.showBytes(text); }

private:
    std::vector<QWidget *> restingWidgets() const
    {
        return {ui_.CommandFlash, ui_.CommandRead, ui_.CommandErase, ui_.CWButtonEmuPC,
                ui_.CWButtonMainOnOff};
    }

    Form1 &w_;
    Form1Controls &ui_;
    CaptionPresenter &captions_;
    HiTimer &timer_;
    // A reference to the pointer, not a copy of it: the pointer may change after the view is made,
    // but it must not be null when a transfer ends.
    MsComm *const &port_;
    std::vector<std::pair<QWidget *, bool>> rested_;
    std::vector<std::pair<QAction *, bool>> restedActions_;
};

} // namespace

std::unique_ptr<FlashView> makeFlashView(Form1 &window, Form1Controls &controls,
                                         CaptionPresenter &captions, HiTimer &timer,
                                         MsComm *const &port)
{
    return std::make_unique<Form1FlashAdapter>(window, controls, captions, timer, port);
}

// Every connection has context_ as its receiver, so all of them end with the presenter. The
// operations are captured as a plain pointer and must outlive it.
FlashPanelPresenter::FlashPanelPresenter(Form1 &window, Form1Controls &controls,
                                         FlashOperations &operations)
    : ui_(controls)
{
    FlashOperations *flash = &operations;
    QObject *context = &context_;

    QObject::connect(ui_.CommandFlash, &QPushButton::clicked, context,
                     [flash] { flash->CommandFlash(); });
    QObject::connect(ui_.CommandRead, &QPushButton::clicked, context,
                     [flash] { flash->CommandRead(); });
    QObject::connect(ui_.CommandErase, &QPushButton::clicked, context,
                     [flash] { flash->CommandErase(); });
    QObject::connect(ui_.abortButton, &QPushButton::clicked, context, [flash] { flash->abort(); });

    // Off until the user turns it on: then every programming is read back.
    QObject::connect(ui_.VerifyAfterProgramming, &QAction::toggled, context,
                     [this, flash](bool on) {
                         flash->setVerifyAfterProgramming(on);
                         if (settings_)
                             settings_->setValue(kVerifyKey, on);
                     });

    // A transfer still waiting when the window closes is abandoned quietly
    // ("Quit" does the same, once it is agreed).
    QObject::connect(&window, &Form1::closing, context, [flash] { flash->shutdown(); });
}

// The pointer is not owned and must stay valid while the switch can be toggled. A stored true
// checks the action, whose toggled signal then passes the choice on to the operations; if the
// stored value equals the present state, no signal comes and nothing is passed on.
void FlashPanelPresenter::rememberPreferences(QSettings *settings)
{
    settings_ = settings;
    if (settings)
        ui_.VerifyAfterProgramming->setChecked(settings->value(kVerifyKey, false).toBool());
}

} // namespace seq
