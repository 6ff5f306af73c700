#pragma once

// The windows of the "Help" menu: the list of keyboard shortcuts, read from
// a window's own actions each time it is shown so that it always says what
// the keys do now; the user guide, shown read-only from the copy built into
// the program; and the About box.

#include <QDialog>
#include <QSet>

class QAction;
class QMessageBox;
class QTextBrowser;
class QTreeWidget;

namespace seq {

// Every command of a window's menu bar (and of its widgets' own action
// lists, such as a context menu) with its keys, one group per menu; then
// each window it owns (the timeline, a dialog) that has keys, one group per
// window, under the window's title.
class ShortcutsWindow : public QDialog {
    Q_OBJECT
public:
    // `window` is the window whose commands are listed; it must outlive this.
    explicit ShortcutsWindow(QWidget *window, QWidget *parent = nullptr);

    QTreeWidget *list() const { return list_; }
    // Reads the commands again (done each time the window is shown).
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The keys of `window`'s widgets not yet `listed`, under a group `title`
    // made when there is one.
    void addWindowCommands(QWidget *window, const QString &title, QSet<const QAction *> &listed);

    QWidget *window_;
    QTreeWidget *list_;
};

// "Ctrl+Shift+Z, Ctrl+Y": every key of an action, as the menus show them.
QString shortcutText(const QList<QKeySequence> &shortcuts);
// A menu caption without its mnemonic marks: "&Open" -> "Open", "A && B" -> "A & B".
QString plainCaption(const QString &caption);

// The user guide (docs/USER-GUIDE.md, built into the program) in a read-only
// browser.
class UserGuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserGuideWindow(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};

// The guide's Markdown text, or an empty string when the program was built
// without it.
QString userGuideMarkdown();

// "About Servo Sequencer": the version, the licence and the Qt version. The
// box is shown without blocking and deletes itself when closed.
QMessageBox *createAboutBox(QWidget *parent);
QString aboutText();

} // namespace seq
