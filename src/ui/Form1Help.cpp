// The "Help" menu of the main window: the keyboard shortcuts, the user guide
// and the About box. The two windows are created on first use and kept
// (hidden) after they are closed; as children of the main window they close
// with it.

#include "ui/Form1.h"
#include "ui/HelpWindows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

namespace seq {

namespace {

template <typename Window, typename... Args> void showWindow(QWidget *owner, Args &&...args)
{
    auto *window = owner->findChild<Window *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new Window(std::forward<Args>(args)..., owner);
        // Its first size fits the screen the main window is on.
        if (const QScreen *screen = owner->screen())
            window->resize(window->size().boundedTo(screen->availableGeometry().size() * 0.9));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Form1::setupHelp()
{
    QMenu *menu = menuBar()->addMenu(tr("Help"));
    menu->setObjectName(QStringLiteral("MenuHelp"));
    menu->setToolTipsVisible(true);
    const auto action = [menu](const char *name, const QString &caption, const QString &tip,
                               const QKeySequence &key) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setToolTip(key.isEmpty() ? tip
                                    : QStringLiteral("%1 (%2)").arg(
                                          tip, key.toString(QKeySequence::NativeText)));
        return a;
    };

    QAction *shortcuts = action("HelpShortcuts", tr("Keyboard Shortcuts"),
                                tr("List every command of the window with its keys"),
                                QKeySequence(Qt::CTRL | Qt::Key_Slash));
    QAction *guide = action("HelpUserGuide", tr("User Guide"),
                            tr("How to pose, record, play and program sequences, task by task"),
                            QKeySequence(QKeySequence::HelpContents));
    menu->addSeparator();
    QAction *about = action("HelpAbout", tr("About Servo Sequencer"),
                            tr("The version, the licence and the Qt version"), {});
    about->setMenuRole(QAction::AboutRole);

    connect(shortcuts, &QAction::triggered, this,
            [this] { showWindow<ShortcutsWindow>(this, this); });
    connect(guide, &QAction::triggered, this, [this] { showWindow<UserGuideWindow>(this); });
    connect(about, &QAction::triggered, this, [this] { createAboutBox(this)->show(); });
}

} // namespace seq
