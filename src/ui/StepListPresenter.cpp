/*
 * Fills the Edit menu with the step commands and connects each to a method of StepRangeEditing,
 * which does the work. The same actions are added to the step list, which gives them their
 * shortcuts and its context menu. The list's key signals go to SequenceNavigation instead. All of
 * it is set up in the constructor; afterwards the object keeps the clipboard, the editing and the
 * connections alive.
 */
#include "ui/StepListPresenter.h"

#include "controllers/SequenceNavigation.h"

#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/Form1.h"
#include "ui/QtClipboard.h"

#include <QAction>
#include <QMenu>

namespace seq {

// stepRangeEditing_ is built from *clipboard_, and members are initialised in the order of their
// declaration, so clipboard_ must be declared first in the class.
StepListPresenter::StepListPresenter(Form1Controls &ui, SequenceStore &store, StepListModel &steps,
                                     ChannelPanelView &panel,
                                     SequenceNavigation &sequenceNavigation, EditHistory &history)
    : clipboard_(std::make_unique<QtClipboard>())
    , stepRangeEditing_(
          std::make_unique<StepRangeEditing>(store, steps, panel, *clipboard_, history))
{
    QObject *context = &context_;
    // The handlers run long after the constructor has returned, so they capture plain pointers by
    // value and not its reference parameters.
    StepRangeEditing *editing = stepRangeEditing_.get();
    StepListView *list = ui.ListSequence;

    ui.MenuEdit->addSeparator();
    // Makes one command: a menu entry, its shortcut, its tooltip and its connection. `command`
    // points to a StepRangeEditing method without arguments, so a new command needs only one more
    // call.
    const auto action = [&](const char *name, const QString &caption, const QKeySequence &key,
                            const QString &tip, void (StepRangeEditing::*command)()) {
        QAction *a = ui.MenuEdit->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The shortcut acts only while the focus is in the list or a child of it, so Delete or
        // Ctrl+C in a text box elsewhere stays with that box.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The key is written as the platform shows it, for example "Move the selected steps to the
        // clipboard (Ctrl+X)".
        a->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
        // Needed for the shortcut: its context is judged by the widgets the action was added to.
        list->addAction(a);
        QObject::connect(a, &QAction::triggered, context,
                         [editing, command] { (editing->*command)(); });
        return a;
    };
    ui.EditCut =
        action("EditCut", Form1::tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X),
               Form1::tr("Move the selected steps to the clipboard"), &StepRangeEditing::cut);
    ui.EditCopy = action("EditCopy", Form1::tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                         Form1::tr("Copy the selected steps to the clipboard, also as text for a "
                                   "spreadsheet"),
                         &StepRangeEditing::copy);
    ui.EditPaste =
        action("EditPaste", Form1::tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
               Form1::tr("Insert the steps of the clipboard after the selected step (at the top "
                         "when none is selected)"),
               &StepRangeEditing::paste);
    ui.EditDelete = action("EditDelete", Form1::tr("Delete"), QKeySequence(Qt::Key_Delete),
                           Form1::tr("Remove the selected steps"), &StepRangeEditing::deleteRows);
    ui.EditDuplicate = action(
        "EditDuplicate", Form1::tr("Duplicate"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
        Form1::tr("Insert a copy of the selected steps after them"), &StepRangeEditing::duplicate);
    ui.EditMoveUp =
        action("EditMoveUp", Form1::tr("Move Up"), QKeySequence(Qt::ALT | Qt::Key_Up),
               Form1::tr("Move the selected steps one row up"), &StepRangeEditing::moveUp);
    ui.EditMoveDown =
        action("EditMoveDown", Form1::tr("Move Down"), QKeySequence(Qt::ALT | Qt::Key_Down),
               Form1::tr("Move the selected steps one row down"), &StepRangeEditing::moveDown);
    // The context menu is made from the list's own actions, so it shows these commands in the
    // order they were added above.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Enter and Ctrl+Page Up / Down do what a double-click, "-" and "+" do.
    SequenceNavigation *navigation = &sequenceNavigation;
    QObject::connect(list, &StepListView::enterPressed, context,
                     [navigation] { navigation->onListDoubleClicked(); });
    QObject::connect(list, &StepListView::previousSequence, context,
                     [navigation] { navigation->CommandLessSeq(); });
    QObject::connect(list, &StepListView::nextSequence, context,
                     [navigation] { navigation->CommandMoreSeq(); });
}

// Defaulted here, where the owned types are complete, as a unique_ptr needs them to be when it
// deletes.
StepListPresenter::~StepListPresenter() = default;

} // namespace seq
