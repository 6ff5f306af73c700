/*
 * Builds the "Help" menu and opens what its three entries stand for. The shortcuts list and the
 * user guide go through one template that looks for the window among the main window's direct
 * children and makes it only when none is found, so no pointer to it is stored. The About box is
 * made anew each time.
 */
#include "ui/HelpMenu.h"

#include "ui/Form1.h"
#include "ui/HelpWindows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

namespace seq {

namespace {

// `args` count only when the window is made; later calls ignore them. The owner is passed last, as
// the parent, which is what lets findChild() meet the window again.
template <typename Window, typename... Args> void showWindow(QWidget *owner, Args &&...args)
{
    auto *window = owner->findChild<Window *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        // boundedTo() limits width and height separately: on a free area of 1024 x 600 the limit
        // is 922 x 540, so a window of 720 x 640 opens at 720 x 540.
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

void addHelpMenu(QMainWindow &window, std::function<void()> makeWindows)
{
    QWidget *owner = &window;
    QMenu *menu = window.menuBar()->addMenu(Form1::tr("Help"));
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

    QAction *shortcuts = action("HelpShortcuts", Form1::tr("Keyboard Shortcuts"),
                                Form1::tr("List every command of the window with its keys"),
                                QKeySequence(Qt::CTRL | Qt::Key_Slash));
    QAction *guide =
        action("HelpUserGuide", Form1::tr("User Guide"),
               Form1::tr("How to pose, record, play and program sequences, task by task"),
               QKeySequence(QKeySequence::HelpContents));
    menu->addSeparator();
    QAction *about = action("HelpAbout", Form1::tr("About Servo Sequencer"),
                            Form1::tr("The version, the licence and the Qt version"), {});
    about->setMenuRole(QAction::AboutRole);

    // The windows have to be made before the list is shown, because showing it collects the keys
    // from the windows that exist then. An empty function must not be called, hence the test.
    QObject::connect(shortcuts, &QAction::triggered, owner, [owner, makeWindows] {
        if (makeWindows)
            makeWindows();
        showWindow<ShortcutsWindow>(owner, owner);
    });
    QObject::connect(guide, &QAction::triggered, owner,
                     [owner] { showWindow<UserGuideWindow>(owner); });
    QObject::connect(about, &QAction::triggered, owner, [owner] { createAboutBox(owner)->show(); });
}

} // namespace seq
