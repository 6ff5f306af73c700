/*
 * Lets FlashOperations program, read back and erase through the main window. Button clicks go to
 * FlashOperations, which drives the window through the FlashView adapter: progress, labels,
 * messages, and which controls rest during a transfer. The adapter remembers the enabled states
 * from the start of a transfer and puts them back at its end. The adapter is made first, because
 * FlashOperations is built on a reference to it.
 */
#include "ui/Form1.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

namespace seq {

namespace {

// The window as programming, reading back and erasing see it.
class Form1FlashAdapter final : public FlashView {
public:
    explicit Form1FlashAdapter(Form1 &window)
        : w_(window)
    {
    }

    QString echoText() const override { return w_.Echo->text(); }
    void setEchoText(const QString &text) override { w_.Echo->setText(text); }
    void setProgressVisible(bool visible) override { w_.ProgressBarFlash->setVisible(visible); }
    void setProgressValue(int value) override { w_.ProgressBarFlash->setProgress(value); }
    void setProgressMaximum(int maximum) override { w_.ProgressBarFlash->setAxisMaximum(maximum); }
    void setAbortEnabled(bool enabled) override { w_.Command1->setEnabled(enabled); }
    void inform(const QString &title, const QString &text) override { w_.inform(title, text); }

    // Switches off what plays or drives the servos live: the emulator toggle, its timer if there
    // is one, then the main toggle. The toggles go through setValue, not a silent setter, so that
    // their handlers run too.
    void stopLiveActivity() override
    {
        w_.CWButtonEmuPC->setValue(false);
        if (w_.HiTimer1)
            w_.HiTimer1->setEnabled(false);
        w_.CWButtonMainOnOff->setValue(false);
    }

    // Calls come in pairs. A second true without a false between would record the controls as
    // disabled, and the false after it would leave them so. A false with nothing recorded touches
    // ComboPort alone.
    void setTransferBusy(bool busy) override
    {
        if (busy) {
            rested_.clear();
            restedActions_.clear();
            for (QWidget *widget : restingWidgets())
                rested_.emplace_back(widget, widget->isEnabled());
            for (QAction *action : {w_.SequenceEmulator, w_.Resetting})
                restedActions_.emplace_back(action, action->isEnabled());
            // A control that was already disabled before the transfer is recorded as false and so
            // stays disabled afterwards, instead of being switched on by the restore.
            for (auto &[widget, enabled] : rested_)
                widget->setEnabled(false);
            for (auto &[action, enabled] : restedActions_)
                action->setEnabled(false);
            w_.ComboPort->setEnabled(false);
            return;
        }
        for (auto &[widget, enabled] : rested_)
            widget->setEnabled(enabled);
        for (auto &[action, enabled] : restedActions_)
            action->setEnabled(enabled);
        rested_.clear();
        restedActions_.clear();
        // The pick of a port is final while one is open (the link may have
        // been lost meanwhile).
        w_.ComboPort->setEnabled(!w_.MSComm1->PortOpen());
    }

    void showClearAll() override
    {
        w_.LabelSeq->setText(sequenceLabelText(0));
        w_.LabelStep->setText(stepLabelCleared());
    }
    void setSequenceLabel(const QString &text) override { w_.LabelSeq->setText(text); }
    void setByteLabel(const QString &text) override { w_.LabelByte->setText(text); }

private:
    std::vector<QWidget *> restingWidgets() const
    {
        // Command1 is left out because setAbortEnabled governs it: it has to stay usable while
        // these rest.
        return {w_.CommandFlash, w_.CommandRead, w_.CommandErase, w_.CWButtonEmuPC,
                w_.CWButtonMainOnOff};
    }

    Form1 &w_;
    // Filled while a transfer is busy and empty otherwise. Actions need a list of their own
    // because QAction is not a QWidget.
    std::vector<std::pair<QWidget *, bool>> rested_;
    std::vector<std::pair<QAction *, bool>> restedActions_;
};

} // namespace

void Form1::setupFlash()
{
    flashView = std::make_unique<Form1FlashAdapter>(*this);
    flashOperations = std::make_unique<FlashOperations>(
        decl.store, decl.edit, decl.flags, decl.transfer, stepList_, *link, *flashView);
    // The connections below keep this raw pointer, so flashOperations must not be replaced while
    // the window can still emit these signals.
    FlashOperations *flash = flashOperations.get();

    connect(CommandFlash, &QPushButton::clicked, this, [flash] { flash->CommandFlash(); });
    connect(CommandRead, &QPushButton::clicked, this, [flash] { flash->CommandRead(); });
    connect(CommandErase, &QPushButton::clicked, this, [flash] { flash->CommandErase(); });
    connect(Command1, &QPushButton::clicked, this, [flash] { flash->Command1(); });

    // A transfer still waiting when the program ends is abandoned quietly.
    connect(Quit, &QAction::triggered, this, [flash] { flash->shutdown(); });
    connect(this, &Form1::closing, this, [flash] { flash->shutdown(); });
}

} // namespace seq
