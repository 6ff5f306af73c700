// The icons and launcher entries that make the editor and the virtual board
// desktop programs: the icons draw (the SVG plugin is there and the files are
// sound) and every entry starts a program of the build with an icon we ship.

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSettings>
#include <QTest>

namespace {

const QString kDesktopDir = QStringLiteral(SERVO_TEST_SOURCE_DIR "/../desktop");

} // namespace

class TestDesktopFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconsDraw_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("editor") << "servo-sequencer";
        QTest::newRow("board") << "servo-board-sim";
    }

    void iconsDraw()
    {
        QFETCH(QString, name);
        const QIcon icon(kDesktopDir + "/icons/" + name + ".svg");
        for (int size : {16, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Opaque in the middle, transparent in the rounded corner.
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void launcherEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("program");
        QTest::newRow("editor") << "servo-sequencer.desktop"
                                << "servo-sequencer";
        QTest::newRow("board") << "servo-board-sim.desktop"
                               << "tools/board-sim/servo-board-sim";
    }

    void launcherEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, program);
        QSettings entry(kDesktopDir + "/" + file, QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        QCOMPARE(entry.value("Type").toString(), QString("Application"));
        QVERIFY(!entry.value("Name").toString().isEmpty());
        const QString exec = entry.value("Exec").toString();
        QCOMPARE(exec, QFileInfo(program).fileName());
        QVERIFY(QFileInfo(SERVO_TEST_BUILD_DIR "/../" + program).isExecutable());
        QVERIFY(
            QFileInfo::exists(kDesktopDir + "/icons/" + entry.value("Icon").toString() + ".svg"));
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
