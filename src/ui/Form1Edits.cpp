// Connects the bulk edits (interpolation, multi-step angle offset, invert,
// copy) to the main window's controls and to the interpolation dialog.

#include "edits/AngleOffset.h"
#include "edits/EditsWindow.h"
#include "edits/Interpolation.h"
#include "edits/InvertCopy.h"
#include "ui/DialogInterp.h"
#include "ui/Form1.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace seq {

namespace {

// Lets the interpolation logic read and set the dialog without knowing its widgets. Every call but
// attach() uses dialog_ unchecked, so attach() must come first for each newly made dialog.
class DialogInterpView final : public InterpolationDialogView {
public:
    void attach(DialogInterp *dialog) { dialog_ = dialog; }

    bool previousChosen() const override { return dialog_->OptionINterp[0]->isChecked(); }
    bool nextChosen() const override { return dialog_->OptionINterp[1]->isChecked(); }
    void setOptions(const InterpolationOptions &o) override
    {
        dialog_->setOptions(o.previousChosen, o.previousEnabled, o.nextChosen, o.nextEnabled);
    }
    InterpolationCurve curve() const override
    {
        return dialog_->easeChosen() ? InterpolationCurve::EaseInAndOut
                                     : InterpolationCurve::Straight;
    }
    void setCurve(InterpolationCurve curve) override
    {
        // Any curve but EaseInAndOut shows as the straight choice, so a third curve would need a
        // change here and in curve().
        dialog_->setEaseChosen(curve == InterpolationCurve::EaseInAndOut);
    }
    void setCountLimits(int minimum, int maximum) override
    {
        dialog_->CWNumEditInterp->setRange(minimum, maximum);
    }
    int count() const override { return dialog_->CWNumEditInterp->value(); }
    void setCount(int count) override { dialog_->CWNumEditInterp->setValue(count); }
    // Deletes nothing itself: accept() makes the dialog emit QDialog::finished, and the handler in
    // openInterpolationDialog() cleans up.
    void close() override { dialog_->accept(); }

private:
    DialogInterp *dialog_ = nullptr;
};

// The main window as the bulk edits see it. Owned by the window.
class Form1EditsWindow final : public QObject, public EditsWindow {
public:
    // Members are set in the order they are declared, so the three edits receive *this while the
    // box pointers are still unset: their constructors may keep the reference but must not read a
    // box through it. The form's controls and step list must already exist.
    explicit Form1EditsWindow(Form1 *form)
        : QObject(form)
        , form_(form)
        , interpolation_(form->decl.store, form->decl.edit, form->stepList(), *this)
        , angleOffset_(form->decl.store, form->decl.edit, form->decl.config, form->stepList(),
                       *this)
        , invertCopy_(form->decl.store, form->decl.edit, form->decl.config, form->stepList(), *this)
        , channelBox_(form->TextChannelToUpdate)
        , amountBox_(form->TextAddAngle)
        , degreeBox_(form->TextAddAngleDegree)
        , copyBox_(form->TextCopySequence)
    {
        setObjectName(QStringLiteral("Form1Edits"));
        connect(form->CommandInterpolate, &QPushButton::clicked, this,
                [this] { interpolation_.interpolateClicked(); });
        connect(form->CommandInvert, &QPushButton::clicked, this,
                [this] { invertCopy_.invertClicked(); });
        connect(form->CommandCopy, &QPushButton::clicked, this,
                [this] { invertCopy_.copyClicked(); });
        form->TextCopySequence->setKeyFilter(
            [this](int key) { return invertCopy_.copyTargetKey(key); });

        form->TextChannelToUpdate->setKeyFilter(
            [this](int key) { return angleOffset_.channelKey(key); });
        // Goes by the stored channelBox_ instead of form_, because the box can still lose the
        // focus while the window is being destroyed, when Form1's own members are already gone.
        connect(form->TextChannelToUpdate, &TextBox::focusLost, this, [this] {
            if (focusLeft(channelBox_))
                angleOffset_.validateChannel();
        });
        form->TextAddAngle->setKeyFilter([this](int key) { return angleOffset_.amountKey(key); });
        connect(form->TextAddAngle, &TextBox::focusLost, this, [this] {
            if (focusLeft(amountBox_))
                angleOffset_.validateAmount();
        });
        connect(form->CommandUpdateAdd, &QPushButton::clicked, this,
                [this] { angleOffset_.updateClicked(); });
    }

    void setStepLabel(const QString &text) override { form_->LabelStep->setText(text); }
    void setSequenceLabel(const QString &text) override { form_->LabelSeq->setText(text); }
    void setSequenceNameLabel(const QString &text) override
    {
        form_->LabelSequenceName->setText(text);
    }
    void setOffsetCaption(const QString &text) override { form_->CommandOffset->setText(text); }
    void setOffsetLabel(const QString &text) override { form_->LabelOffset->setText(text); }
    void showOffsetReport(const OffsetReport &report) override { form_->showOffsetReport(report); }
    void inform(const QString &title, const QString &text) override { form_->inform(title, text); }

    QString channelText() const override { return channelBox_->text(); }
    void setChannelText(const QString &text) override { channelBox_->setText(text); }
    QString amountText() const override { return amountBox_->text(); }
    void setAmountText(const QString &text) override { amountBox_->setText(text); }
    void setAmountDegreeText(const QString &text) override { degreeBox_->setText(text); }
    QString copyTargetText() const override { return copyBox_->text(); }
    void setCopyTargetText(const QString &text) override { copyBox_->setText(text); }

    void setEditingEnabled(bool enabled) override
    {
        // Has to come before the dialog is enabled again below, or disabling the window would undo
        // that.
        form_->setEditingEnabled(enabled);
        // A child window follows its parent's enabling; the open dialog must
        // stay the one window that takes input.
        if (!enabled && dialog_)
            dialog_->setEnabled(true);
    }

    void openInterpolationDialog() override
    {
        // At most one dialog is open at a time; a repeated request brings it to the front and
        // leaves its entries alone.
        if (dialog_) {
            dialog_->raise();
            dialog_->activateWindow();
            return;
        }
        dialog_ = new DialogInterp(form_);
        dialogView_.attach(dialog_);
        connect(dialog_->OKButton, &QPushButton::clicked, this,
                [this] { interpolation_.okClicked(dialogView_); });
        // dialog_ is cleared before dialogUnloaded(), so a call of setEditingEnabled() from there
        // no longer touches the closing dialog. The deletion is deferred because the dialog is
        // still emitting this signal.
        connect(dialog_, &QDialog::finished, this, [this] {
            DialogInterp *closed = dialog_;
            dialog_ = nullptr;
            interpolation_.dialogUnloaded();
            if (closed)
                closed->deleteLater();
        });
        // Runs before show(), so what it sets through the view is in place when the dialog
        // appears. show() does not wait for an answer; OK and closing arrive later through the
        // connections above.
        interpolation_.dialogLoaded(dialogView_);
        dialog_->show();
        dialog_->activateWindow();
    }

private:
    // A box validates when the focus goes to another control, not when its
    // window merely stops being the active one (another window, a message
    // box, the window closing), since it still has the focus when the window
    // is active again.
    static bool focusLeft(const QWidget *box)
    {
        const QWidget *window = box->window();
        // Moving from the channel box to the amount box makes the latter the window's focus
        // widget, so the result is true. Switching to another program leaves the channel box as
        // focus widget of an inactive window, so it is false and nothing is validated.
        return window->focusWidget() != box || window->isActiveWindow();
    }

    Form1 *form_;
    Interpolation interpolation_;
    AngleOffset angleOffset_;
    InvertCopy invertCopy_;
    // The boxes are also reached while the window is being destroyed.
    TextBox *channelBox_;
    TextBox *amountBox_;
    TextBox *degreeBox_;
    TextBox *copyBox_;
    // Becomes null by itself if the dialog is destroyed some other way, such as together with its
    // parent window, so the checks on it hold then too.
    QPointer<DialogInterp> dialog_;
    DialogInterpView dialogView_;
};

} // namespace

void Form1::setupEdits()
{
    // The pointer is not kept: the window, as parent, deletes the object, and its connections end
    // with it.
    new Form1EditsWindow(this);
}

} // namespace seq
