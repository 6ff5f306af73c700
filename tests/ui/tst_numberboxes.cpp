// Text put into the number boxes other than by typing it (a paste from the
// keyboard or the context menu, a drop, an input method, one key event that
// carries several characters) passes the same key filter and typing limit as
// typed keys: first on a box of its own, then in every number box of the
// main window and the configuration dialog.

#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/Form1.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace seq;

namespace {

const QStringList kWays = {QStringLiteral("Ctrl+V"), QStringLiteral("context menu"),
                           QStringLiteral("drop"), QStringLiteral("input method"),
                           QStringLiteral("key event")};

// Puts `text` into `box` at its cursor (over its selection) in the named way.
void putIn(TextBox *box, const QString &way, const QString &text)
{
    if (way == QLatin1String("Ctrl+V")) {
        // As the keyboard reports it: the key V with Ctrl, typing the control
        // character 0x16.
        QGuiApplication::clipboard()->setText(text);
        const QString control(QChar(0x16));
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_V, control, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_V, control, Qt::ControlModifier);
    } else if (way == QLatin1String("context menu")) {
        QGuiApplication::clipboard()->setText(text);
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        }
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
    } else if (way == QLatin1String("drop")) {
        // Dragged in and dropped past the end of the text: it lands at the end.
        QMimeData data;
        data.setText(text);
        const QPoint at(box->width() - 2, box->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        QVERIFY(drop.isAccepted());
    } else if (way == QLatin1String("input method")) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(box, &press);
    }
}

// Every box of the two windows that takes numbers, by name.
QList<TextBox *> numberBoxes(Form1 &w, DialogConfig &dialog)
{
    QList<TextBox *> boxes;
    for (int c = 0; c < kChannels; ++c)
        boxes << test::ui(w).channelBoxes[c] << dialog.TextConstrains_Up[c]
              << dialog.TextConstrains_Down[c];
    boxes << test::ui(w).TextCopySequence << test::ui(w).TextChannelToUpdate
          << test::ui(w).TextAddAngle << dialog.TextChannelNum;
    return boxes;
}

} // namespace

class TestNumberBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void puttingTextInKeepsWhatTypingWould_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        struct Case {
            const char *name;
            const char *start;
            bool selectAll;
            int limit;
            const char *text;
            const char *shown;
        };
        const Case cases[] = {
            {"letters only", "12", false, 0, "abc", "12"},
            {"letters over a selection", "12", true, 0, "abc", "12"},
            {"digits among letters", "12", false, 0, "-4a.5", "12-45"},
            {"spaces and a line end", "", false, 0, " 7 \n", "7"},
            {"up to the typing limit", "1", false, 3, "2345", "123"},
            {"over a selection, up to the limit", "12", true, 3, "98765", "987"},
            {"nothing beyond a longer text from code", "-127", false, 3, "5", "-127"},
        };
        for (const QString &way : kWays) {
            for (const Case &c : cases) {
                // A drop puts the cursor where it lands, leaving no selection.
                if (c.selectAll && way == QLatin1String("drop"))
                    continue;
                QTest::newRow(qPrintable(way + QStringLiteral(", ") + QLatin1String(c.name)))
                    << way << QString::fromLatin1(c.start) << c.selectAll << c.limit
                    << QString::fromLatin1(c.text) << QString::fromLatin1(c.shown);
            }
        }
    }
    void puttingTextInKeepsWhatTypingWould()
    {
        QFETCH(QString, way);
        QFETCH(QString, start);
        QFETCH(bool, selectAll);
        QFETCH(int, limit);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        TextBox box;
        QList<int> filtered;
        box.setKeyFilter([&](int key) {
            filtered << key;
            return isNumberBoxKey(key);
        });
        box.setTypingLimit(limit);
        box.setText(start); // from code: shown whole
        QCOMPARE(box.text(), start);
        if (selectAll)
            box.selectAll();
        putIn(&box, way, text);
        QCOMPARE(box.text(), shown);
        QVERIFY(!filtered.contains(kKeyEnter)); // a line end validates nothing
    }

    void boxesWithoutAFilterTakeAnyText()
    {
        TextBox box;
        putIn(&box, QStringLiteral("Ctrl+V"), QStringLiteral("a \"b\", 1"));
        QCOMPARE(box.text(), QStringLiteral("a \"b\", 1"));
    }

    void everyNumberBoxRefusesPastedLetters()
    {
        Declaration d;
        Form1 w(d);
        test::ui(w).Configuration->trigger();
        DialogConfig *dialog = test::Form1Access::dialogConfig(w);
        QVERIFY(dialog);
        for (TextBox *box : numberBoxes(w, *dialog)) {
            const QString before = box->text();
            box->selectAll();
            putIn(box, QStringLiteral("Ctrl+V"), QStringLiteral("abc"));
            QCOMPARE(box->text(), before);
            box->selectAll();
            putIn(box, QStringLiteral("context menu"), QStringLiteral("x1y"));
            QCOMPARE(box->text(), QStringLiteral("1"));
        }
    }

    void pastedLettersDoNotCentreTheServo()
    {
        Declaration d;
        Form1 w(d);
        test::ui(w).CWSlide1[2]->setValue(178);
        TextBox *offset = test::ui(w).channelBoxes[2];
        QCOMPARE(offset->text(), QStringLiteral("50"));
        offset->selectAll();
        putIn(offset, QStringLiteral("Ctrl+V"), QStringLiteral("abc"));
        QTest::keyClick(offset, Qt::Key_Return);
        QCOMPARE(offset->text(), QStringLiteral("50"));
        QCOMPARE(test::ui(w).CWSlide1[2]->value(), 178);
    }
};

QTEST_MAIN(TestNumberBoxes)
#include "tst_numberboxes.moc"
