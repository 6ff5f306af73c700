/*
 * Fills the windows of the Help menu: a list of commands with their keys, the user guide and the
 * About box. The list is not kept by hand but gathered from the live QActions whenever its window
 * is shown: first the main window's menu bar, then actions attached to its controls, then those of
 * each other window below it. A set of actions already listed keeps one from appearing twice in
 * the same part. The guide is Markdown read from a built-in resource.
 */
#include "ui/HelpWindows.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace seq {

namespace {

const QString kUserGuideResource = QStringLiteral(":/docs/USER-GUIDE.md");

// A Close button has the reject role, so a click arrives as rejected().
QDialogButtonBox *closeButton(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->setObjectName(QStringLiteral("HelpCloseButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    return buttons;
}

// Adds the commands of `menu` under `group`, a submenu as a group of its own.
void addMenuCommands(QTreeWidgetItem *group, const QMenu *menu, QSet<const QAction *> &listed)
{
    // Every visible command goes into `listed`, even one without a key, so the later pass over the
    // controls does not repeat it. A submenu's entry gets no keys but holds its commands as
    // children, to any depth.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        listed.insert(action);
        auto *item = new QTreeWidgetItem(group, {plainCaption(action->text())});
        if (const QMenu *submenu = action->menu()) {
            addMenuCommands(item, submenu, listed);
            continue;
        }
        item->setText(1, shortcutText(action->shortcuts()));
    }
}

// The window a control is in; a context menu's is the window of the control
// it belongs to.
const QWidget *ownerWindow(const QWidget *widget)
{
    // A QMenu is a window itself, so window() stops at it. The loop climbs from there through the
    // parents, over nested menus too, to the first window that is no menu; a menu without a parent
    // is returned as it is.
    const QWidget *window = widget->window();
    while (qobject_cast<const QMenu *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

// Two keys give "Ctrl+Y, Ctrl+Shift+Z"; no keys, or only empty ones, give an empty text.
QString shortcutText(const QList<QKeySequence> &shortcuts)
{
    QStringList keys;
    for (const QKeySequence &key : shortcuts) {
        if (!key.isEmpty())
            keys << key.toString(QKeySequence::NativeText);
    }
    return keys.join(QStringLiteral(", "));
}

QString plainCaption(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    // "Save && &Quit" becomes "Save & Quit": each "&" is skipped and the character after it taken
    // unseen, so the second of a pair stays. An "&" at the very end has nothing to mark and is
    // kept.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&&" is one "&"; "&O" is "O"
        plain += caption[i];
    }
    return plain;
}

// `window` is the one whose commands are listed, `parent` the one that owns this dialog. The
// pointer is read again at each refresh, so `window` has to outlive the dialog.
ShortcutsWindow::ShortcutsWindow(QWidget *window, QWidget *parent)
    : QDialog(parent)
    , window_(window)
    , list_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ShortcutsWindow"));
    setWindowTitle(tr("Keyboard Shortcuts"));
    list_->setObjectName(QStringLiteral("ShortcutsList"));
    list_->setAccessibleName(tr("Commands and their keys"));
    list_->setHeaderLabels({tr("Command"), tr("Keys")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(closeButton(this));
    resize(460, 560);
}

// Collecting at each show picks up windows, captions and keys that changed since the last time.
void ShortcutsWindow::showEvent(QShowEvent *event)
{
    refresh();
    QDialog::showEvent(event);
}

void ShortcutsWindow::refresh()
{
    list_->clear();
    // Shared by the menus and "Other commands", so an action that is in a menu and also on a
    // control is listed once, under its menu.
    QSet<const QAction *> listed;
    if (const auto *main = qobject_cast<QMainWindow *>(window_)) {
        for (QAction *top : main->menuBar()->actions()) {
            const QMenu *menu = top->menu();
            if (!menu || !top->isVisible())
                continue;
            // The item is made inside the list because setFirstColumnSpanned() has no effect on an
            // item that is in no tree yet.
            auto *group = new QTreeWidgetItem(list_, {plainCaption(menu->title())});
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            addMenuCommands(group, menu, listed);
        }
    }
    // Keys that belong to the window or one of its controls (a context menu)
    // without being in a menu.
    addWindowCommands(window_, tr("Other commands"), listed);
    // Then each window of its own (the timeline, a dialog), under its title,
    // with every key that works there, the shared ones (undo) too.
    const QList<QWidget *> windows = window_->findChildren<QWidget *>();
    // findChildren() goes down all levels and finds hidden windows too, so a timeline made but not
    // yet opened is listed. Menus are passed over here, as their actions count for the window they
    // belong to. Each window starts with an empty set, which lets undo show under the timeline as
    // well as under Edit.
    for (QWidget *window : windows) {
        if (!window->isWindow() || window == this || qobject_cast<const QMenu *>(window))
            continue;
        QSet<const QAction *> own;
        addWindowCommands(window, plainCaption(window->windowTitle()), own);
    }
    list_->expandAll();
    list_->resizeColumnToContents(0);
}

void ShortcutsWindow::addWindowCommands(QWidget *window, const QString &title,
                                        QSet<const QAction *> &listed)
{
    QTreeWidgetItem *group = nullptr;
    // findChildren() leaves out the window itself, so it is put in front. It also reaches into
    // child windows; the ownerWindow() test drops their controls, which get a group of their own.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (const QWidget *widget : std::as_const(widgets)) {
        if (ownerWindow(widget) != window)
            continue;
        for (QAction *action : widget->actions()) {
            if (listed.contains(action) || action->shortcuts().isEmpty() || !action->isVisible() ||
                action->menu())
                continue;
            listed.insert(action);
            // The heading is made with the first command found, so a window without keys leaves no
            // empty group.
            if (!group) {
                group = new QTreeWidgetItem(list_, {title});
                group->setFirstColumnSpanned(true);
            }
            new QTreeWidgetItem(group,
                                {plainCaption(action->text()), shortcutText(action->shortcuts())});
        }
    }
    if (group && window != window_) {
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
    }
}

// An empty text stands for a guide that cannot be opened; UserGuideWindow then shows a message in
// its place.
QString userGuideMarkdown()
{
    QFile file(kUserGuideResource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

UserGuideWindow::UserGuideWindow(QWidget *parent)
    : QDialog(parent)
    , browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("UserGuideWindow"));
    setWindowTitle(tr("Servo Sequencer User Guide"));
    browser_->setObjectName(QStringLiteral("UserGuideBrowser"));
    browser_->setAccessibleName(tr("User guide"));
    browser_->setReadOnly(true);
    // Web links go to the system's browser instead of being loaded in this window.
    browser_->setOpenExternalLinks(true);
    // Its pictures are built in beside it.
    browser_->setSearchPaths({QStringLiteral(":/docs")});
    const QString guide = userGuideMarkdown();
    if (guide.isEmpty())
        browser_->setPlainText(tr("The user guide is not part of this build."));
    else
        browser_->setMarkdown(guide);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(closeButton(this));
    resize(720, 640);
}

namespace {

// "Qt 6.4.2", and the version it was built with when that differs.
QString qtVersionText()
{
    // qVersion() is the library loaded at run time, QT_VERSION_STR the headers of the build; with
    // a shared Qt the two can differ.
    const QString running = QString::fromLatin1(qVersion());
    const QString built = QStringLiteral(QT_VERSION_STR);
    if (running == built)
        return QCoreApplication::translate("seq::About", "Qt %1").arg(running);
    return QApplication::translate("seq::About", "Qt %1 (built with Qt %2)").arg(running, built);
}

} // namespace

QString aboutText()
{
    return QApplication::translate("seq::About",
                                   "<h3>Servo Sequencer %1</h3>"
                                   "<p>Composes the motion sequences of a 12-channel "
                                   "servo-controller board, moves its servos live and programs "
                                   "the sequences into its flash.</p>"
                                   "<p>Licence: GNU General Public License, version 3 or any "
                                   "later version (GPL-3.0-or-later). This program comes with "
                                   "no warranty.</p>"
                                   "<p>%2</p>")
        .arg(QStringLiteral(SERVO_VERSION), qtVersionText());
}

// Returns the box unshown; the caller shows it. It deletes itself when closed, so a pointer to it
// must not be kept beyond that. Being non-modal, it leaves the main window usable.
QMessageBox *createAboutBox(QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(QApplication::translate("seq::About", "About Servo Sequencer"));
    box->setTextFormat(Qt::RichText);
    box->setText(aboutText());
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        box->setIconPixmap(icon.pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

} // namespace seq
