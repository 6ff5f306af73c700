// Windows put back where an earlier run left them stay whole on a screen
// there is now, and the timeline window keeps its place and speed in the
// program's one settings file.

#include "files/SettingsFile.h"
#include "files/StoredText.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/ScreenFit.h"
#include "ui/TimelineWindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using namespace seq::test;

class TestWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fittedToAScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // A primary screen of 1920 x 1040 available (a panel below), a second
        // one of 1280 x 1024 on its right.
        QTest::newRow("inside stays") << QRect(100, 100, 800, 400) << QRect(100, 100, 800, 400);
        QTest::newRow("on the second screen stays")
            << QRect(2000, 500, 600, 300) << QRect(2000, 500, 600, 300);
        QTest::newRow("partly below moves up")
            << QRect(100, 900, 800, 400) << QRect(100, 640, 800, 400);
        QTest::newRow("left of every screen")
            << QRect(-3000, 200, 800, 400) << QRect(0, 200, 800, 400);
        QTest::newRow("where a third screen was")
            << QRect(3500, 1200, 800, 400) << QRect(1120, 640, 800, 400);
        QTest::newRow("larger than its screen shrinks")
            << QRect(2000, 0, 1600, 1200) << QRect(1920, 0, 1280, 1024);
        QTest::newRow("straddling goes to the screen it covers most")
            << QRect(1700, 100, 800, 400) << QRect(1920, 100, 800, 400);
    }

    void fittedToAScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(fittedToScreens(frame, screens), fitted);
        QCOMPARE(fittedToScreens(frame, {}), frame);
    }

    // The timeline window remembered on a screen that has gone comes back
    // whole on this one; its place and speed go to the program's settings.
    void timelineComesBackOnAScreen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("servo-sequencer.conf"));
        SettingsFile file(path);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QWidget away;
            away.setGeometry(screen.right() + 2000, screen.bottom() + 1500, 700, 300);
            file.settings().setValue(timelineGeometryKey(), away.saveGeometry());
        }
        EditingWindow work;
        Form1 &w = work.open(&file);
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        // Whole on the screen, or as much of it as the screen holds.
        const QRect frame = t.frameGeometry();
        const QString shown = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(screen.width())
                                  .arg(screen.height());
        QVERIFY2(screen.intersected(frame).size() == frame.size().boundedTo(screen.size()),
                 qPrintable(shown));

        t.speedBox()->setValue(0.5);
        t.close();
        work.w.reset();
        file.settings().sync();
        QSettings written(path, QSettings::IniFormat);
        QCOMPARE(written.value(timelineSpeedKey()).toDouble(), 0.5);
        QVERIFY(!written.value(timelineGeometryKey()).toByteArray().isEmpty());
    }

    // Twelve labels of the longest kind a file holds (all of wide letters)
    // keep the timeline window narrower than a full-HD screen (37210 pixels
    // with the labels whole); the legend says the whole label
    // in its tooltip and to assistive technology.
    void longestLabelsKeepTheTimelineOnAScreen()
    {
        EditingWindow work;
        Form1 &w = work.open();
        const QString longest(files::kMaxTextLength, QLatin1Char('W'));
        for (QString &label : work.d->config.ChannelLabel)
            label = longest;
        w.ConfigRefresh();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.refreshLegend();
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QVERIFY2(t.minimumSizeHint().width() <= 1920,
                 qPrintable(QString::number(t.minimumSizeHint().width())));
        QCOMPARE(t.legendBox(0)->toolTip(), longest);
        QCOMPARE(t.legendBox(0)->accessibleName(), QStringLiteral("Show ") + longest);
        QVERIFY(t.legendBox(0)->text().size() < longest.size());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
