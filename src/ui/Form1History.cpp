// The edit history of the main window: its "Edit" menu, and how the window
// shows work that an undo or a redo put back.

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

void Form1::makeHistoryView()
{
    historyView = std::make_unique<Form1HistoryView>(*this, ui_);
}

void Form1::setupHistory()
{

    QUndoStack &stack = history->stack();
    ui_.EditUndo = stack.createUndoAction(ui_.MenuEdit, QStringLiteral("Undo"));
    ui_.EditUndo->setObjectName(QStringLiteral("EditUndo"));
    ui_.EditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui_.EditRedo = stack.createRedoAction(ui_.MenuEdit, QStringLiteral("Redo"));
    ui_.EditRedo->setObjectName(QStringLiteral("EditRedo"));
    ui_.EditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {ui_.EditUndo, ui_.EditRedo}) {
        ui_.MenuEdit->addAction(action);
        showKeysInToolTip(action);
    }
}

} // namespace seq
