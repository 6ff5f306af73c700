// Every control of the main window that a user can press or type into says
// what it does when the pointer rests on it, and so does every menu item.

#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace seq;

class TestForm1Tooltips : public QObject {
    Q_OBJECT

    std::unique_ptr<Declaration> m_decl;
    std::unique_ptr<Form1> m_window;

    // The tooltip a user sees on a widget: its own or that of the control it
    // is part of (a slider's caption and bar, a toggle's parts).
    static QString seenToolTip(const QWidget *widget)
    {
        for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
            if (!w->toolTip().isEmpty())
                return w->toolTip();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_decl = std::make_unique<Declaration>();
        m_window = std::make_unique<Form1>(*m_decl);
    }

    void cleanup()
    {
        m_window.reset();
        m_decl.reset();
    }

    void everyButtonAndBoxExplainsItself()
    {
        QStringList missing;
        const auto check = [&](const QWidget *w) {
            // "ON" and "OFF" are never shown.
            if (w == test::ui(*m_window).CommandStart || w == test::ui(*m_window).CommandStop)
                return;
            const QString tip = seenToolTip(w);
            QString caption;
            if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                caption = button->text();
            if (tip.isEmpty() || tip == caption)
                missing << w->objectName();
        };
        const QWidget *client = m_window->centralWidget();
        for (const QAbstractButton *b : client->findChildren<QAbstractButton *>())
            check(b);
        for (const QLineEdit *box : client->findChildren<QLineEdit *>())
            check(box);
        check(test::ui(*m_window).ListSequence);
        for (const CWSlide *slide : test::ui(*m_window).CWSlide1)
            check(slide->slider());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void everyMenuItemExplainsItself()
    {
        QStringList missing;
        for (QAction *menuAction : m_window->menuBar()->actions()) {
            QMenu *menu = menuAction->menu();
            QVERIFY(menu);
            QVERIFY2(menu->toolTipsVisible(), qPrintable(menu->title()));
            for (const QAction *a : menu->actions()) {
                // An action without a tooltip of its own shows its caption.
                if (!a->isSeparator() && a->toolTip() == QString(a->text()).remove('&'))
                    missing << a->objectName();
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // A menu item with a key names it in its tooltip, and so do the
    // buttons whose command the step list offers as a key.
    void keysAreNamed()
    {
        QStringList missing;
        for (QAction *menuAction : m_window->menuBar()->actions()) {
            for (const QAction *a : menuAction->menu()->actions()) {
                const QString key = a->shortcut().toString(QKeySequence::NativeText);
                if (!key.isEmpty() && !a->toolTip().contains(key))
                    missing << a->objectName();
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QVERIFY(test::ui(*m_window).CommandLessSeq->toolTip().contains(
            QKeySequence(Qt::CTRL | Qt::Key_PageUp).toString(QKeySequence::NativeText)));
        QVERIFY(test::ui(*m_window).CommandMoreSeq->toolTip().contains(
            QKeySequence(Qt::CTRL | Qt::Key_PageDown).toString(QKeySequence::NativeText)));
        QVERIFY(test::ui(*m_window).ListSequence->toolTip().contains("Enter"));
    }

    // The captions that say least get tooltips that say what they do.
    void terseCaptionsAreExplained_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("word");
        QTest::newRow("Erease") << "CommandErase"
                                << "Erase";
        QTest::newRow("Program  Seq.") << "CommandFlash"
                                       << "write all 16 sequences";
        QTest::newRow("Read Seq.") << "CommandRead"
                                   << "Read all sequences back";
        QTest::newRow("InBuff") << "CommandInBuff"
                                << "received bytes";
        QTest::newRow("+") << "CommandMoreSeq"
                           << "Next sequence";
        QTest::newRow("-") << "CommandLessSeq"
                           << "Previous sequence";
        QTest::newRow("--->") << "CommandUp"
                              << "Next step";
        QTest::newRow("<---") << "CommandDwn"
                              << "Previous step";
        QTest::newRow("Flash Progr") << "FreshProg"
                                     << "flash";
    }

    void terseCaptionsAreExplained()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, word);
        QString tip;
        if (const auto *w = m_window->findChild<QWidget *>(objectName))
            tip = w->toolTip();
        else if (const auto *a = m_window->findChild<QAction *>(objectName))
            tip = a->toolTip();
        QVERIFY2(tip.contains(word), qPrintable(tip));
    }
};

QTEST_MAIN(TestForm1Tooltips)
#include "tst_form1tooltips.moc"
