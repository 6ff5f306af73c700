// The main window on the program's settings: when the settings file cannot
// be read the window says so, once, and runs on the defaults.

#include "files/SettingsFile.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "timeline/TimelineSpeedSettings.h"
#include "ui/Form1.h"
#include "ui/TimelineWindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace seq;

class TestForm1Settings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void toldOnceWhenTheFileCannotBeRead_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO in its place") << true;
        QTest::newRow("a regular file") << false;
    }

    void toldOnceWhenTheFileCannotBeRead()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("servo-sequencer.conf"));
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        SettingsFile file(path);
        Declaration d;
        Form1 w(d);
        test::RecordingMessenger messenger;
        w.setMessenger(&messenger);
        w.useSettings(file);
        QVERIFY(messenger.messages.isEmpty()); // not before the window is up
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);

        QCOMPARE(messenger.texts(), fifo ? QStringList{file.problem()} : QStringList());
        QCOMPARE(&w.settings(), &file.settings());
    }

    // Every part of the window keeps its preferences in the settings the
    // window was given; should those go first, the window falls back on its
    // own defaults, never on settings that are gone.
    void everyPartSharesTheGivenSettings_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("key");
        QTest::newRow("timeline speed") << QStringLiteral("speed") << timelineSpeedKey();
        QTest::newRow("recording tolerance")
            << QStringLiteral("tolerance") << timelineRecordingToleranceKey();
        QTest::newRow("loop") << QStringLiteral("loop") << timelineLoopKey();
    }

    void everyPartSharesTheGivenSettings()
    {
        QFETCH(QString, part);
        QFETCH(QString, key);
        QSettings().remove(key); // what an earlier run left in the default
        QTemporaryDir dir;
        Declaration d;
        SettingsFile file(dir.filePath(QStringLiteral("servo-sequencer.conf")));
        {
            Form1 w(d);
            w.useSettings(file);
            QCOMPARE(&w.settings(), &file.settings());
            TimelineWindow &t = test::Form1Access::timelineWindow(w);
            QVariant set;
            if (part == QLatin1String("speed")) {
                t.speedBox()->setValue(0.25);
                set = 0.25;
            } else if (part == QLatin1String("tolerance")) {
                t.toleranceBox()->setValue(2.5);
                set = 2.5;
            } else {
                t.loopButton()->click();
                set = true;
            }
            QVERIFY(file.settings().contains(key));
            QCOMPARE(file.settings().value(key).toString(), set.toString());
            QVERIFY(!QSettings().contains(key)); // not the application's default
        }
        Form1 w(d);
        QSettings *fallback = &w.settings();
        {
            SettingsFile gone(dir.filePath(QStringLiteral("gone.conf")));
            w.useSettings(gone);
            QCOMPARE(&w.settings(), &gone.settings());
        }
        // Gone with their file: the default again, never a dangling one.
        QCOMPARE(&w.settings(), fallback);
    }
};

QTEST_MAIN(TestForm1Settings)
#include "tst_form1settings.moc"
