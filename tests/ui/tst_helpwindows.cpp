// The "Help" menu: the shortcuts window says what the window's own actions
// say, the user guide is the one in docs/ and is shown as a formatted,
// read-only document, and the About box names the version, the licence and
// the Qt version.

#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/HelpWindows.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace seq;

namespace {

const QString kGuidePath = QStringLiteral(SERVO_TEST_SOURCE_DIR "/../docs/USER-GUIDE.md");

QString guideSource()
{
    QFile file(kGuidePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// "Caption\tKeys" for each command of the list that has keys.
QSet<QString> listedKeys(const QTreeWidget *list)
{
    QSet<QString> rows;
    QList<const QTreeWidgetItem *> pending;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        pending << list->topLevelItem(i);
    while (!pending.isEmpty()) {
        const QTreeWidgetItem *item = pending.takeFirst();
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
        if (!item->text(1).isEmpty())
            rows.insert(item->text(0) + '\t' + item->text(1));
    }
    return rows;
}

// The rows under the group `menu`: "Caption\tKeys".
QStringList rowsOf(const QTreeWidget *list, const QString &menu)
{
    const QList<QTreeWidgetItem *> groups = list->findItems(menu, Qt::MatchExactly);
    if (groups.size() != 1)
        return {};
    QStringList rows;
    for (int i = 0; i < groups.first()->childCount(); ++i)
        rows << groups.first()->child(i)->text(0) + '\t' + groups.first()->child(i)->text(1);
    return rows;
}

QString keysOf(const QAction *action)
{
    QStringList keys;
    for (const QKeySequence &key : action->shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(", ");
}

} // namespace

class TestHelpWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<Declaration> m_decl;
    std::unique_ptr<Form1> m_window;

    // Triggers a Help menu item as the menu does; false when there is none.
    bool trigger(const char *name)
    {
        auto *action = m_window->findChild<QAction *>(QString::fromLatin1(name));
        if (!action)
            return false;
        action->trigger();
        return true;
    }

    QTreeWidget *openShortcuts()
    {
        if (!trigger("HelpShortcuts"))
            return nullptr;
        auto *window = m_window->findChild<ShortcutsWindow *>();
        if (!window || !window->isVisible())
            return nullptr;
        return window->list();
    }

private Q_SLOTS:
    void init()
    {
        m_decl = std::make_unique<Declaration>();
        m_window = std::make_unique<Form1>(*m_decl);
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        m_decl.reset();
    }

    // Each action of the window that has keys is listed with exactly those
    // keys, and nothing else is listed with keys.
    void everyActionWithKeysIsListed()
    {
        // Opened first: it makes the windows whose keys it lists.
        const QTreeWidget *list = openShortcuts();
        QVERIFY(list);
        QSet<QString> expected;
        for (const QAction *action : m_window->findChildren<QAction *>()) {
            if (action->isVisible() && !action->shortcuts().isEmpty())
                expected.insert(QString(action->text()).remove('&') + '\t' + keysOf(action));
        }
        QVERIFY(expected.size() > 10);
        QCOMPARE(listedKeys(list), expected);
    }

    void keysAsTheMenusShowThem_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("row");
        QTest::newRow("file") << "File"
                              << "Load Buffer\tCtrl+O, Ctrl+L";
        QTest::newRow("two keys") << "Edit"
                                  << "Redo\tCtrl+Shift+Z, Ctrl+Y";
        QTest::newRow("list key") << "Edit"
                                  << "Move Down\tAlt+Down";
        QTest::newRow("a letter") << "Edit"
                                  << "Record\tR";
        QTest::newRow("without keys") << "Configurations"
                                      << "Save Configuration\t";
        QTest::newRow("checkable") << "Advanced"
                                   << "Flash Progr\tCtrl+F";
        QTest::newRow("last menu") << "Help"
                                   << "User Guide\tF1";
    }

    void keysAsTheMenusShowThem()
    {
        QFETCH(QString, menu);
        QFETCH(QString, row);
        const QTreeWidget *list = openShortcuts();
        QVERIFY(list);
        QVERIFY2(rowsOf(list, menu).contains(row), qPrintable(rowsOf(list, menu).join(" | ")));
    }

    // Shown again, the window says what the actions say now: the undo
    // command's new caption, a key changed, a command hidden, a submenu.
    void followsTheActions()
    {
        QVERIFY(openShortcuts());
        test::ui(*m_window).CommandAdd->click();
        QAction *quit = test::ui(*m_window).Quit;
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        test::ui(*m_window).Resetting->setVisible(false);
        QMenu *submenu = test::ui(*m_window).MenuFile->addMenu(QStringLiteral("&Recent"));
        submenu->addAction(QStringLiteral("walk.dat"))->setShortcut(Qt::CTRL | Qt::Key_1);

        m_window->findChild<ShortcutsWindow *>()->close();
        const QTreeWidget *list = openShortcuts();
        QVERIFY(list);
        QVERIFY(rowsOf(list, "Edit").contains("Undo Add\tCtrl+Z"));
        QVERIFY(rowsOf(list, "File").contains("Quit\tCtrl+W"));
        QVERIFY(!rowsOf(list, "Advanced").join('\n').contains("Reset"));
        const QList<QTreeWidgetItem *> recent =
            list->findItems("Recent", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.first()->childCount(), 1);
        QCOMPARE(recent.first()->child(0)->text(1), QString("Ctrl+1"));
    }

    // The guide built into the program is the one in docs/.
    void builtInGuideIsTheDocument()
    {
        const QString source = guideSource();
        QVERIFY(!source.isEmpty());
        QCOMPARE(userGuideMarkdown(), source);
    }

    // Every heading of the guide shows as a heading, in a read-only browser.
    void guideShowsItsHeadings()
    {
        QVERIFY(trigger("HelpUserGuide"));
        const auto *window = m_window->findChild<UserGuideWindow *>();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->browser()->isReadOnly());

        QStringList shown;
        for (QTextBlock b = window->browser()->document()->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() > 0)
                shown << b.text();
        }
        static const QRegularExpression heading(QStringLiteral("^#+ +(.+)$"),
                                                QRegularExpression::MultilineOption);
        QStringList expected;
        for (auto it = heading.globalMatch(guideSource()); it.hasNext();)
            expected << it.next().captured(1).trimmed();
        QVERIFY(expected.size() > 5);
        QCOMPARE(shown, expected);
    }

    // Every picture the guide names is built in beside it, and the browser finds it.
    void guideShowsItsPictures()
    {
        QVERIFY(trigger("HelpUserGuide"));
        const auto *window = m_window->findChild<UserGuideWindow *>();
        QVERIFY(window);
        static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
        QStringList names;
        for (auto it = picture.globalMatch(guideSource()); it.hasNext();)
            names << it.next().captured(1);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const QVariant image =
                window->browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(!image.value<QImage>().isNull() || !image.toByteArray().isEmpty(),
                     qPrintable(name));
        }
    }

    // The tasks a new user comes with each have their section.
    void guideCoversTheTasks_data()
    {
        QTest::addColumn<QString>("heading");
        for (const char *task : {"Try it without a board", "Connect a board", "Pose the servos",
                                 "Record steps", "Play a sequence", "Program and read the flash",
                                 "Keep your work in files", "The timeline", "The command line"})
            QTest::newRow(task) << QString::fromLatin1(task);
    }

    void guideCoversTheTasks()
    {
        QFETCH(QString, heading);
        QVERIFY(guideSource().contains(
            QRegularExpression("^#+ " + QRegularExpression::escape(heading) + "$",
                               QRegularExpression::MultilineOption)));
    }

    // Every command of the menus is named in the guide, as it is captioned.
    void guideNamesEveryMenuCommand()
    {
        const QString guide = guideSource().simplified(); // lines wrap anywhere
        QStringList missing;
        for (const QAction *top : m_window->menuBar()->actions()) {
            for (const QAction *action : top->menu()->actions()) {
                const QString caption = plainCaption(action->text());
                if (!action->isSeparator() && !guide.contains('"' + caption + '"'))
                    missing << caption;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void aboutNamesVersionLicenceAndQt()
    {
        QVERIFY(trigger("HelpAbout"));
        QPointer<QMessageBox> box = m_window->findChild<QMessageBox *>("AboutBox");
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowTitle(), QString("About Servo Sequencer"));
        const QString text = box->text();
        QVERIFY2(text.contains("Servo Sequencer " SERVO_VERSION), qPrintable(text));
        QVERIFY2(text.contains("GPL-3.0-or-later"), qPrintable(text));
        QVERIFY2(text.contains(QString("Qt ") + qVersion()), qPrintable(text));

        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());
    }
};

QTEST_MAIN(TestHelpWindows)
#include "tst_helpwindows.moc"
