// Connects the bulk edits (interpolation, multi-step angle offset, invert,
// copy) to the main window's controls and to the interpolation dialog.

#include "ui/BulkEditsPresenter.h"

#include "edits/EditsWindow.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/CaptionPresenter.h"
#include "ui/DialogInterp.h"
#include "ui/Form1.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace seq {

namespace {

// Lets the interpolation code read and set the dialog's controls without knowing its class. The
// methods use dialog_ unchecked, so attach() has to come before any of them.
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
        dialog_->setEaseChosen(curve == InterpolationCurve::EaseInAndOut);
    }
    void setCountLimits(int minimum, int maximum) override
    {
        dialog_->CWNumEditInterp->setRange(minimum, maximum);
    }
    int count() const override { return dialog_->CWNumEditInterp->value(); }
    void setCount(int count) override { dialog_->CWNumEditInterp->setValue(count); }
    // Ends in the dialog's finished signal, so closing from code takes the same way out as closing
    // by the user.
    void close() override { dialog_->accept(); }

private:
    DialogInterp *dialog_ = nullptr;
};

// The main window as the bulk edits see it, and the interpolation dialog
// while it is open.
class Form1EditsWindow final : public QObject, public EditsWindow {
    Q_OBJECT
public:
    // Takes the box pointers out of `controls` and does not keep the struct itself; the form and
    // the captions are held by reference and must outlive this object.
    Form1EditsWindow(Form1 &form, Form1Controls &controls, CaptionPresenter &captions)
        : form_(form)
        , captions_(captions)
        , channelBox_(controls.TextChannelToUpdate)
        , amountBox_(controls.TextAddAngle)
        , degreeBox_(controls.TextAddAngleDegree)
        , copyBox_(controls.TextCopySequence)
    {
        setObjectName(QStringLiteral("Form1Edits"));
    }

    void setStepLabel(const QString &text) override { captions_.showStep(text); }
    void setSequenceLabel(const QString &text) override { captions_.showSequence(text); }
    void setSequenceNameLabel(const QString &text) override { captions_.showSequenceName(text); }
    void setOffsetCaption(const QString &text) override { captions_.showOffsetCaption(text); }
    void setOffsetLabel(const QString &text) override { captions_.showOffset(text); }
    void showOffsetReport(const OffsetReport &report) override { form_.showOffsetReport(report); }
    void inform(const QString &title, const QString &text) override { form_.inform(title, text); }

    QString channelText() const override { return channelBox_->text(); }
    void setChannelText(const QString &text) override { channelBox_->setText(text); }
    QString amountText() const override { return amountBox_->text(); }
    void setAmountText(const QString &text) override { amountBox_->setText(text); }
    void setAmountDegreeText(const QString &text) override { degreeBox_->setText(text); }
    QString copyTargetText() const override { return copyBox_->text(); }
    void setCopyTargetText(const QString &text) override { copyBox_->setText(text); }

    void setEditingEnabled(bool enabled) override
    {
        form_.setEditingEnabled(enabled);
        // A child window follows its parent's enabling; the open dialog must
        // stay the one window that takes input.
        if (!enabled && dialog_)
            dialog_->setEnabled(true);
    }

    void openInterpolationDialog() override
    {
        // There is at most one dialog: asking again brings the open one to the front with its
        // entries untouched.
        if (dialog_) {
            dialog_->raise();
            dialog_->activateWindow();
            return;
        }
        // As a child of the form it is deleted with it, even when still open; the QPointer then
        // becomes null.
        dialog_ = new DialogInterp(&form_);
        // Before the opened signal, whose handler already works through dialogView_.
        dialogView_.attach(dialog_);
        connect(dialog_->OKButton, &QPushButton::clicked, this, [this] { Q_EMIT okClicked(); });
        connect(dialog_, &QDialog::finished, this, [this] {
            // Cleared before the closed signal, so that handlers see no open dialog:
            // setEditingEnabled() leaves it alone, and a new request makes a new one. The object
            // itself still exists while they run.
            DialogInterp *closed = dialog_;
            dialog_ = nullptr;
            Q_EMIT interpolationDialogClosed();
            if (closed)
                closed->deleteLater();
        });
        // The handler runs within this call and fills in the options and limits, so the dialog
        // appears with them in place.
        Q_EMIT interpolationDialogOpened();
        // show() returns at once, unlike exec(); what follows the dialog is driven by the signals
        // connected above.
        dialog_->show();
        dialog_->activateWindow();
    }

    InterpolationDialogView &dialogView() { return dialogView_; }

    // A box validates when the focus goes to another control, not when its
    // window merely stops being the active one (another window, a message
    // box, the window closing), since it still has the focus when the window
    // is active again.
    static bool focusLeft(const QWidget *box)
    {
        const QWidget *window = box->window();
        // focusWidget() remembers the window's focus child even while the window is inactive.
        // Tabbing to another box makes it differ, so the result is true; switching to another
        // window leaves it on this box with the window inactive, so the result is false.
        return window->focusWidget() != box || window->isActiveWindow();
    }

Q_SIGNALS:
    // The interpolation dialog: created (not yet shown), its "OK", and its end
    // however it was closed.
    void interpolationDialogOpened();
    void okClicked();
    void interpolationDialogClosed();

private:
    Form1 &form_;
    CaptionPresenter &captions_;
    // The boxes are also reached while the window is being destroyed.
    TextBox *channelBox_;
    TextBox *amountBox_;
    TextBox *degreeBox_;
    TextBox *copyBox_;
    // Tells whether the dialog is open: null before the first opening, after closing, and when the
    // form has deleted it.
    QPointer<DialogInterp> dialog_;
    DialogInterpView dialogView_;
};

} // namespace

// Builds the edits on one shared view, step list and history, then connects the controls to them.
// The view is also the context of the connections, so they end when it is destroyed.
BulkEditsPresenter::BulkEditsPresenter(Form1 &window, Form1Controls &ui, CaptionPresenter &captions,
                                       Declaration &decl, StepListModel &steps, Link &link,
                                       EditHistory &history)
{
    auto view = std::make_unique<Form1EditsWindow>(window, ui, captions);
    // Points at the object, not at the local owner, so it stays valid when ownership moves to
    // view_ below.
    Form1EditsWindow *context = view.get();
    interpolation_ = std::make_unique<Interpolation>(steps, *view, history);
    angleOffset_ = std::make_unique<AngleOffset>(decl.store, decl.config, steps, *view, history);
    invertCopy_ = std::make_unique<InvertCopy>(decl.store, decl.config, steps, *view, history);
    recordEditing_ = std::make_unique<RecordEditing>(decl.store, steps, *view, history);
    // Works on top of the record editing, which therefore has to exist first.
    liveRecording_ = std::make_unique<LiveRecording>(link, *recordEditing_);
    stepSimplifying_ = std::make_unique<StepSimplifying>(decl.store, steps, *view, history);
    // Only after the edits are built, since `view` is null from here on.
    view_ = std::move(view);

    // The handlers capture plain pointers to the edits, so an edit has to live as long as its
    // connections can be called.
    Interpolation *interpolate = interpolation_.get();
    QObject::connect(ui.CommandInterpolate, &QPushButton::clicked, context,
                     [interpolate] { interpolate->interpolateClicked(); });
    // Connected before the user can open the dialog; as both ends share a thread, dialogLoaded()
    // finishes before the dialog is shown.
    QObject::connect(context, &Form1EditsWindow::interpolationDialogOpened, context,
                     [interpolate, context] { interpolate->dialogLoaded(context->dialogView()); });
    QObject::connect(context, &Form1EditsWindow::okClicked, context,
                     [interpolate, context] { interpolate->okClicked(context->dialogView()); });
    QObject::connect(context, &Form1EditsWindow::interpolationDialogClosed, context,
                     [interpolate] { interpolate->dialogUnloaded(); });

    InvertCopy *invert = invertCopy_.get();
    QObject::connect(ui.CommandInvert, &QPushButton::clicked, context,
                     [invert] { invert->invertClicked(); });
    QObject::connect(ui.CommandCopy, &QPushButton::clicked, context,
                     [invert] { invert->copyClicked(); });
    // A key filter is stored in the box and is not a connection, so the end of the context does
    // not remove it. It hands each key to the edit and returns the edit's answer.
    ui.TextCopySequence->setKeyFilter([invert](int key) { return invert->copyTargetKey(key); });

    AngleOffset *offset = angleOffset_.get();
    TextBox *channelBox = ui.TextChannelToUpdate;
    TextBox *amountBox = ui.TextAddAngle;
    channelBox->setKeyFilter([offset](int key) { return offset->channelKey(key); });
    // focusLost also comes when the whole window loses activation; focusLeft() sorts that out, so
    // a half-typed channel is not validated because the user looked at another window.
    QObject::connect(channelBox, &TextBox::focusLost, context, [offset, channelBox] {
        if (Form1EditsWindow::focusLeft(channelBox))
            offset->validateChannel();
    });
    // The amount box follows the same pattern as the channel box: a filter while typing,
    // validation once the focus has moved on.
    amountBox->setKeyFilter([offset](int key) { return offset->amountKey(key); });
    QObject::connect(amountBox, &TextBox::focusLost, context, [offset, amountBox] {
        if (Form1EditsWindow::focusLeft(amountBox))
            offset->validateAmount();
    });
    QObject::connect(ui.CommandUpdateAdd, &QPushButton::clicked, context,
                     [offset] { offset->updateClicked(); });
}

BulkEditsPresenter::~BulkEditsPresenter() = default;

} // namespace seq

#include "BulkEditsPresenter.moc"
