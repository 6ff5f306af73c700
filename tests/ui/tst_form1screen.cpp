// The windows fit the screen: at a 1.5 scale factor on a 1600x1000 screen
// (1067x667 in the program's pixels) the main window opens inside the
// screen and its scroll bars reach every control; a larger window gives the
// step list more rows; every window opens inside the available area.

#include "support/RecordingSeams.h"
#include "support/SmallScreen.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

QScreen *screen()
{
    return QGuiApplication::primaryScreen();
}

// The controls a user works with, shown in the window now.
QList<QWidget *> shownControls(Form1 &w)
{
    QList<QWidget *> controls;
    for (QWidget *child : ui(w).Client->findChildren<QWidget *>()) {
        const bool control =
            qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child) ||
            qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractSlider *>(child) ||
            qobject_cast<QAbstractSpinBox *>(child) || qobject_cast<QListView *>(child);
        if (control && child->isVisibleTo(ui(w).Client))
            controls << child;
    }
    return controls;
}

// Moves the scroll bars as a user would to bring `control` into view: its
// right and bottom edges first, then its left and top ones.
void scrollTo(QScrollArea *area, QWidget *control)
{
    const QRect r(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
    const QSize view = area->viewport()->size();
    QScrollBar *h = area->horizontalScrollBar();
    QScrollBar *v = area->verticalScrollBar();
    if (r.right() >= h->value() + view.width())
        h->setValue(r.right() + 1 - view.width());
    if (r.left() < h->value())
        h->setValue(r.left());
    if (r.bottom() >= v->value() + view.height())
        v->setValue(r.bottom() + 1 - view.height());
    if (r.top() < v->value())
        v->setValue(r.top());
}

// The controls that scrolling cannot bring into view: wholly, or as much of
// one as the view holds when it is the larger.
QStringList unreachable(Form1 &w)
{
    QScrollArea *area = ui(w).ClientArea;
    const QRect view = area->viewport()->rect();
    QStringList names;
    for (QWidget *control : shownControls(w)) {
        scrollTo(area, control);
        const QRect inViewport(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
        if ((inViewport & view).size() != control->size().boundedTo(view.size()))
            names << control->objectName();
    }
    return names;
}

bool inside(const QRect &outer, const QRect &inner)
{
    return outer.contains(inner);
}

} // namespace

class TestForm1Screen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(screen()->devicePixelRatio(), 1.5);
        QCOMPARE(screen()->geometry().size(), QSize(1067, 667));
        keepWindowsOnScreen();
    }

    void onTheSmallScreenEveryControlCanBeReached()
    {
        Declaration d;
        Form1 w(d);
        // Even the panels the Advanced menu shows.
        ui(w).FreshProg->trigger();
        ui(w).Serial->trigger();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QRect available = screen()->availableGeometry();
        QVERIFY(inside(available, w.frameGeometry()));
        // The layout is taller than the room: it scrolls.
        QVERIFY(ui(w).ClientArea->verticalScrollBar()->isVisible());
        QCOMPARE(ui(w).Client->minimumSize(), QSize(848, 692));
        QVERIFY(shownControls(w).contains(ui(w).nextStepButton)); // the bottom row
        QVERIFY(shownControls(w).contains(ui(w).CommandErase));
        QCOMPARE(unreachable(w), QStringList());
        QVERIFY(inside(w.rect(), w.menuBar()->geometry()));
        QVERIFY(w.grab().save(QStringLiteral(SERVO_TEST_BUILD_DIR "/form1-small-screen.png")));
    }

    void aSmallerWindowScrollsBothWays()
    {
        Declaration d;
        Form1 w(d);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(420, 300);
        QTRY_COMPARE(w.size(), QSize(420, 300));
        QVERIFY(ui(w).ClientArea->horizontalScrollBar()->isVisible());
        QVERIFY(ui(w).ClientArea->verticalScrollBar()->isVisible());
        QCOMPARE(unreachable(w), QStringList());
    }

    // Beyond the layout the step list grows; everything else keeps its place.
    void aLargerWindowShowsMoreRows()
    {
        Declaration d;
        Form1 w(d);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QRect> before;
        const QList<QWidget *> controls = shownControls(w);
        for (QWidget *control : controls)
            before << control->geometry();
        const int listHeight = ui(w).ListSequence->height();
        QCOMPARE(listHeight, 238);

        w.resize(w.sizeHint() + QSize(100, 200));
        QTRY_COMPARE(ui(w).ListSequence->height(), listHeight + 200);

        QTRY_VERIFY(!ui(w).ClientArea->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!ui(w).ClientArea->horizontalScrollBar()->isVisible());
        for (int i = 0; i < controls.size(); ++i) {
            if (controls[i] == ui(w).ListSequence)
                continue;
            QCOMPARE(controls[i]->geometry(), before[i]);
        }
        QCOMPARE(ui(w).ListSequence->width(), 713);
        QCOMPARE(ui(w).ListSequence->y(), 446);
        // More rows show: the last of 20 steps is in view without scrolling.
        for (int i = 0; i < 20; ++i)
            ui(w).CommandAdd->click();
        QListView *list = ui(w).ListSequence;
        list->scrollToTop();
        const int rowsShown = list->viewport()->height() / list->sizeHintForRow(0);
        QVERIFY2(rowsShown >= 12, qPrintable(QString::number(rowsShown)));
        w.resize(w.sizeHint());
        QTRY_COMPARE(ui(w).ListSequence->height(), listHeight);
    }

    // A window placed off the screen, or larger than it, opens inside it.
    void everyWindowOpensInsideTheScreen()
    {
        const QRect available = screen()->availableGeometry();
        Declaration d;
        Form1 w(d);
        RecordingMessenger messenger;
        w.setMessenger(&messenger);
        w.move(available.right() + 400, available.bottom() + 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(inside(available, w.frameGeometry()));

        ui(w).Configuration->trigger();
        ui(w).ViewTimeline->trigger();
        QTRY_VERIFY(!QApplication::topLevelWidgets().isEmpty());
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::Popup ||
                window->windowType() == Qt::ToolTip)
                continue;
            ++shown;
            QVERIFY2(inside(available, window->frameGeometry()), qPrintable(window->objectName()));
        }
        QVERIFY(shown >= 3);

        // A window larger than the screen is cut to it.
        QWidget big;
        big.resize(3000, 2000);
        big.move(-500, -500);
        big.show();
        QVERIFY(QTest::qWaitForWindowExposed(&big));
        QVERIFY(inside(available, big.frameGeometry()));
    }

    void fittedIntoMovesAndCutsByAsLittleAsIt()
    {
        const QRect area(0, 30, 1000, 600);
        QCOMPARE(fittedInto(QRect(10, 40, 200, 100), area), QRect(10, 40, 200, 100));
        QCOMPARE(fittedInto(QRect(900, 40, 200, 100), area), QRect(800, 40, 200, 100));
        QCOMPARE(fittedInto(QRect(-50, 0, 200, 100), area), QRect(0, 30, 200, 100));
        QCOMPARE(fittedInto(QRect(10, 590, 200, 100), area), QRect(10, 530, 200, 100));
        QCOMPARE(fittedInto(QRect(300, 300, 1200, 800), area), QRect(0, 30, 1000, 600));
    }
};

int main(int argc, char **argv)
{
    // A 1600x1000 screen at a scale factor of 1.5, before the application starts.
    QTemporaryDir dir;
    if (!seq::test::useSmallScaledScreen(dir))
        return 1;
    // The windows opened here keep their geometry in settings of their own,
    // away from the other tests running beside this one.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    QApplication app(argc, argv);
    TestForm1Screen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1screen.moc"
