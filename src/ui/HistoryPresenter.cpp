// The edit history of the main window: its "Edit" menu, and how the window
// shows work that an undo or a redo put back.

#include "ui/HistoryPresenter.h"

#include "ui/CaptionPresenter.h"
#include "ui/Form1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace seq {

namespace {

class Form1HistoryView : public WorkView {
public:
    Form1HistoryView(Form1 &form, Form1Controls &controls, CaptionPresenter &captions)
        : form_(form)
        , ui_(controls)
        , captions_(captions)
    {
    }

    ShownWork shownWork() const override
    {
        ShownWork shown;
        shown.captions = captions_.captions();
        for (int c = 0; c < kChannels; ++c) {
            shown.axisMinimum[c] = ui_.CWSlide1[c]->axisMinimum();
            shown.axisMaximum[c] = ui_.CWSlide1[c]->axisMaximum();
        }
        return shown;
    }

    void showWork(const ShownWork &shown) override
    {
        captions_.showCaptions(shown.captions);
        // Labels, shown channels and the sequence's name follow the
        // configuration put back.
        form_.ConfigRefresh();
        // Widening first, so that an axis is never set inside out on the way.
        for (int c = 0; c < kChannels; ++c) {
            CWSlide *slider = ui_.CWSlide1[c];
            slider->setAxisMinimum(std::min(shown.axisMinimum[c], slider->axisMinimum()));
            slider->setAxisMaximum(shown.axisMaximum[c]);
            slider->setAxisMinimum(shown.axisMinimum[c]);
        }
    }

private:
    Form1 &form_;
    Form1Controls &ui_;
    CaptionPresenter &captions_;
};

// "Undo Add (Ctrl+Z)": the action's text and its first key.
void showKeysInToolTip(QAction *action)
{
    const auto update = [action] {
        action->setToolTip(QStringLiteral("%1 (%2)").arg(
            action->text(), action->shortcut().toString(QKeySequence::NativeText)));
    };
    update();
    QObject::connect(action, &QAction::changed, action, update);
}

} // namespace

std::unique_ptr<WorkView> makeHistoryView(Form1 &window, Form1Controls &controls,
                                          CaptionPresenter &captions)
{
    return std::make_unique<Form1HistoryView>(window, controls, captions);
}

void addUndoActions(Form1Controls &ui, EditHistory &history)
{
    QUndoStack &stack = history.stack();
    ui.EditUndo = stack.createUndoAction(ui.MenuEdit, Form1::tr("Undo"));
    ui.EditUndo->setObjectName(QStringLiteral("EditUndo"));
    ui.EditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui.EditRedo = stack.createRedoAction(ui.MenuEdit, Form1::tr("Redo"));
    ui.EditRedo->setObjectName(QStringLiteral("EditRedo"));
    ui.EditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {ui.EditUndo, ui.EditRedo}) {
        ui.MenuEdit->addAction(action);
        showKeysInToolTip(action);
    }
}

} // namespace seq
