// The keys of the editor and the timeline, one workspace: no key starts two
// commands where both can be reached, within a window or across the two;
// "Keyboard Shortcuts" lists every key of each window; Ctrl+O loads a
// buffer.

#include "support/ui/ActiveTimeline.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/HelpWindows.h"
#include "ui/TimelineWindow.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using namespace seq;

namespace {

// One key of one action, and where it works: the whole window (nullptr) or
// one control and what is inside it.
struct Key {
    QAction *action;
    QKeySequence key;
    const QWidget *scope;
};

// Whether `object` is `window` or inside it, across the child windows of
// its menus.
bool belongsTo(const QObject *object, const QWidget *window)
{
    for (; object; object = object->parent()) {
        if (object == window)
            return true;
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (widget && widget->isWindow() && !qobject_cast<const QMenu *>(widget))
            return false;
    }
    return false;
}

// Every key that works in `window`: its actions and its controls' (menus
// and context menus included), each action once.
QList<Key> keysOf(const QWidget *window)
{
    QList<QAction *> actions = window->findChildren<QAction *>() + window->actions();
    for (QWidget *widget : window->findChildren<QWidget *>())
        actions << widget->actions();
    QList<Key> keys;
    QSet<const QAction *> seen;
    for (QAction *action : std::as_const(actions)) {
        if (seen.contains(action) || action->shortcuts().isEmpty())
            continue;
        seen.insert(action);
        const QWidget *scope = nullptr;
        bool reachable = false;
        for (const QObject *object : action->associatedObjects()) {
            const auto *widget = qobject_cast<const QWidget *>(object);
            if (!widget || !belongsTo(widget, window))
                continue;
            reachable = true;
            // A control's own key works in that control (a context menu's
            // in the menu); a menu bar's and a window's anywhere in it.
            const Qt::ShortcutContext context = action->shortcutContext();
            const bool own =
                context == Qt::WidgetShortcut || context == Qt::WidgetWithChildrenShortcut;
            if (own && (!scope || qobject_cast<const QMenu *>(scope)))
                scope = widget;
        }
        if (!reachable)
            continue;
        for (const QKeySequence &key : action->shortcuts())
            keys << Key{action, key, scope};
    }
    return keys;
}

bool overlap(const QWidget *a, const QWidget *b)
{
    return !a || !b || a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
}

// The editor's "Record" and the timeline's switch the same recording.
bool sameCommand(const QAction *a, const QAction *b)
{
    const QSet<QString> names{a->objectName(), b->objectName()};
    return names ==
           QSet<QString>{QStringLiteral("EditRecord"), QStringLiteral("TimelineRecordAction")};
}

// "Undo (Ctrl+Z) and Loop (Ctrl+Z)" for each two actions that share a key
// where both work.
QStringList clashes(const QList<Key> &keys)
{
    QStringList found;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (qsizetype j = i + 1; j < keys.size(); ++j) {
            const Key &a = keys[i];
            const Key &b = keys[j];
            if (a.action == b.action || a.key != b.key || !overlap(a.scope, b.scope) ||
                sameCommand(a.action, b.action))
                continue;
            found << QStringLiteral("%1 and %2 (%3)")
                         .arg(a.action->objectName(), b.action->objectName(), a.key.toString());
        }
    }
    return found;
}

// "Caption\tKeys" of every row under `group` and below.
QSet<QString> rowsUnder(const QTreeWidgetItem *group)
{
    QSet<QString> rows;
    for (int i = 0; i < group->childCount(); ++i) {
        const QTreeWidgetItem *item = group->child(i);
        rows.insert(item->text(0) + '\t' + item->text(1));
        rows.unite(rowsUnder(item));
    }
    return rows;
}

} // namespace

class TestWorkspaceKeys : public QObject {
    Q_OBJECT

    // The window of a row of the table, made and shown.
    static QWidget *windowOf(test::WindowRig &rig, const QString &name)
    {
        if (name == QLatin1String("timeline"))
            return &test::activeTimeline(rig.w);
        return &rig.w;
    }

private Q_SLOTS:
    void keysOfEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("someKeys"); // what the window must have
        // The dialogs of the editor have buttons, not actions of their own.
        QTest::newRow("editor") << "editor"
                                << QStringList{"Ctrl+O", "Ctrl+L", "Ctrl+E", "Ctrl+Z", "R", "Del"};
        QTest::newRow("timeline") << "timeline"
                                  << QStringList{"Ctrl+Shift+L", "Ctrl+Shift+E", "Ctrl+P", "R",
                                                 "Ctrl+Z",       "Del"};
    }

    // No clash in the window, none across the workspace, and "Keyboard
    // Shortcuts" shows each of the window's keys under it.
    void keysOfEachWindow()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, someKeys);
        test::WindowRig rig;
        QVERIFY(rig.show(true));
        QWidget *shown = windowOf(rig, window);
        const QList<Key> keys = keysOf(shown);
        QStringList present;
        for (const Key &key : keys)
            present << key.key.toString();
        for (const QString &key : std::as_const(someKeys))
            QVERIFY2(present.contains(key), qPrintable(key + " missing: " + present.join(' ')));

        QStringList found = clashes(keys);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
        const QList<Key> workspace =
            keysOf(&rig.w) + keysOf(&test::Form1Access::timelineWindow(rig.w));
        found = clashes(workspace);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));

        rig.action("HelpShortcuts")->trigger();
        auto *list = rig.w.findChild<ShortcutsWindow *>();
        QVERIFY(list && list->isVisible());
        QSet<QString> rows;
        for (int i = 0; i < list->list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *group = list->list()->topLevelItem(i);
            // The editor's keys are grouped by its menus; another window's
            // under the window's title.
            const bool windowGroup = group->text(0) == shown->windowTitle();
            if (shown == &rig.w ? !windowGroup : windowGroup)
                rows.unite(rowsUnder(group));
        }
        for (const Key &key : keys) {
            if (!key.action->isVisible())
                continue;
            const QString row =
                plainCaption(key.action->text()) + '\t' + shortcutText(key.action->shortcuts());
            QVERIFY2(rows.contains(row), qPrintable(row));
        }
    }

    // Ctrl+O asks for a buffer file as "Load Buffer" does and loads it.
    void ctrlOLoadsABuffer()
    {
        test::WindowRig rig;
        QVERIFY(rig.show(true));
        rig.dialog.nextPath = QStringLiteral(SERVO_TEST_SOURCE_DIR "/files/data/default.dat");
        QTest::keyClick(&rig.w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(rig.dialog.shownAsSave, QList<bool>{false});
        QVERIFY(rig.dialog.shown.last().filter.contains(QStringLiteral("*.dat")));
        QVERIFY2(rig.messenger.texts().endsWith(QStringLiteral("Data Loaded!")),
                 qPrintable(rig.messenger.texts().join(" | ")));
    }
};

QTEST_MAIN(TestWorkspaceKeys)
#include "tst_workspacekeys.moc"
