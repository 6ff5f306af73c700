// The main window on the program's settings: when the settings file cannot
// be read the window says so, once, and runs on the defaults.

#include "files/SettingsFile.h"
#include "support/RecordingSeams.h"
#include "ui/Form1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace seq;

class TestForm1Settings : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(&programSettings(), &file.settings());
        setProgramSettings(nullptr);
    }
};

QTEST_MAIN(TestForm1Settings)
#include "tst_form1settings.moc"
