// The edit history of the main window: its "Edit" menu, and how the window
// shows work that an undo or a redo put back.

#include "ui/HistoryPresenter.h"

#include "ui/Form1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace seq {

namespace {

class Form1HistoryView : public WorkView {
public:
    Form1HistoryView(Form1 &form, Form1Controls &controls)
        : form_(form)
        , ui_(controls)
    {
    }

    ShownWork shownWork() const override
    {
        ShownWork shown;
        for (const QLabel *label : labels())
            shown.captions << label->text();
        for (int c = 0; c < kChannels; ++c) {
            shown.axisMinimum[c] = ui_.CWSlide1[c]->axisMinimum();
            shown.axisMaximum[c] = ui_.CWSlide1[c]->axisMaximum();
        }
        return shown;
    }

    void showWork(const ShownWork &shown) override
    {
        const std::array<QLabel *, 6> shownLabels = labels();
        for (std::size_t i = 0; i < shownLabels.size(); ++i)
            shownLabels[i]->setText(shown.captions.value(int(i)));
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
    std::array<QLabel *, 6> labels() const
    {
        return {ui_.LabelSeq,  ui_.LabelSequenceName, ui_.LabelStep,
                ui_.LabelByte, ui_.CommandOffset,     ui_.LabelOffset};
    }

    Form1 &form_;
    Form1Controls &ui_;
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

std::unique_ptr<WorkView> makeHistoryView(Form1 &window, Form1Controls &controls)
{
    return std::make_unique<Form1HistoryView>(window, controls);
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
