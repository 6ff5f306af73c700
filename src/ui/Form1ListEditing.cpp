// The step list's edits (the "Edit" menu's Cut .. Move Down, also in the
// list's context menu) and the list's keys.
//
// The actions' keys work while the list has the focus: Ctrl+C, Ctrl+V and
// Delete in a text box stay the box's own. The menu and the context menu
// run them wherever the focus is.

#include "ui/Form1.h"
#include "ui/QtClipboard.h"

#include <QAction>
#include <QMenu>

namespace seq {

void Form1::setupListEditing()
{
    clipboard = std::make_unique<QtClipboard>();
    stepRangeEditing = std::make_unique<StepRangeEditing>(decl_.store, steps(), *channelPanelView,
                                                          *clipboard, *history);
    listEditingContext = std::make_unique<QObject>();
    QObject *context = listEditingContext.get();
    StepRangeEditing *editing = stepRangeEditing.get();
    StepListView *list = ui_.ListSequence;

    ui_.MenuEdit->addSeparator();
    const auto action = [&](const char *name, const QString &caption, const QKeySequence &key,
                            const QString &tip, void (StepRangeEditing::*command)()) {
        QAction *a = ui_.MenuEdit->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
        list->addAction(a);
        connect(a, &QAction::triggered, context, [editing, command] { (editing->*command)(); });
        return a;
    };
    ui_.EditCut = action("EditCut", tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X),
                         tr("Move the selected steps to the clipboard"), &StepRangeEditing::cut);
    ui_.EditCopy = action("EditCopy", tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                          tr("Copy the selected steps to the clipboard, also as text for a "
                             "spreadsheet"),
                          &StepRangeEditing::copy);
    ui_.EditPaste =
        action("EditPaste", tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
               tr("Insert the steps of the clipboard after the selected step (at the top "
                  "when none is selected)"),
               &StepRangeEditing::paste);
    ui_.EditDelete = action("EditDelete", tr("Delete"), QKeySequence(Qt::Key_Delete),
                            tr("Remove the selected steps"), &StepRangeEditing::deleteRows);
    ui_.EditDuplicate =
        action("EditDuplicate", tr("Duplicate"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
               tr("Insert a copy of the selected steps after them"), &StepRangeEditing::duplicate);
    ui_.EditMoveUp = action("EditMoveUp", tr("Move Up"), QKeySequence(Qt::ALT | Qt::Key_Up),
                            tr("Move the selected steps one row up"), &StepRangeEditing::moveUp);
    ui_.EditMoveDown =
        action("EditMoveDown", tr("Move Down"), QKeySequence(Qt::ALT | Qt::Key_Down),
               tr("Move the selected steps one row down"), &StepRangeEditing::moveDown);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Enter and Ctrl+Page Up / Down do what a double-click, "-" and "+" do.
    SequenceNavigation *navigation = sequenceNavigation.get();
    connect(list, &StepListView::enterPressed, context,
            [navigation] { navigation->onListDoubleClicked(); });
    connect(list, &StepListView::previousSequence, context,
            [navigation] { navigation->CommandLessSeq(); });
    connect(list, &StepListView::nextSequence, context,
            [navigation] { navigation->CommandMoreSeq(); });
}

} // namespace seq
