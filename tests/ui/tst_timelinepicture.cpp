// "Export Picture..." of the timeline window: what the picture holds, and
// that a picture which cannot be written whole is reported and leaves the old
// file as it was.

#include "support/FileSizeLimit.h"
#include "support/RecordingSeams.h"
#include "support/SmallTmpfs.h"
#include "support/StepRows.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace seq;
using namespace seq::test;

namespace {

// A file that can't be opened reads as empty. The callers look for known bytes or text, so a
// missing file still fails their checks.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QFile buffers what it is given, so write() can succeed with nothing on the disk yet; flush()
    // makes a refusal show here.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

void bothFormats()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QStringLiteral("plot.png");
    QTest::newRow("SVG") << QStringLiteral("plot.svg");
}

} // namespace

class TestTimelinePicture : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;

    // Exports to `target`, which holds an old picture, where every write
    // fails: one message that names the file and says why, the old picture
    // whole, no temporary file left beside it.
    void exportFailsKeepingTheOldPicture(const QString &target)
    {
        // Must equal the bytes the callers wrote to `target`: 1000 times 'o'.
        const QByteArray old(1000, 'o');
        const QDir folder = QFileInfo(target).dir();
        // Hidden files are listed too, so a leftover with a leading dot would show in the
        // comparison at the end.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        QVERIFY(QFile::exists(target));
        Form1 &w = work_.open();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        work_.files.nextPath = target;
        t.exportPicture();
        // A failed check returns from here, so messages[0] is not read from an empty list.
        QCOMPARE(work_.messages.messages.size(), 1);
        const QString text = work_.messages.messages[0].text;
        const QString head = QStringLiteral("Picture Not Saved!\n") + target + QLatin1Char('\n');
        QVERIFY2(text.startsWith(head), qPrintable(text));
        QVERIFY2(text.size() > head.size(), qPrintable(text)); // the reason follows
        QCOMPARE(readAll(target), old);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), before);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode goes on first, so that clear() empties the settings of the tests and not the
        // user's own.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    void init() { work_.messages.clear(); }
    void cleanup() { work_.w.reset(); }

    // The picture explains itself: title, time axis, the legend of the
    // channels shown; and nothing that only serves the screen.
    void aPictureHasTitleLegendAndAxisButNoScreenParts()
    {
        Form1 &w = work_.open();
        Declaration &d = Form1Access::declaration(w);
        d.config.ChannelCount = 4;
        for (const auto &[c, label] :
             {std::pair{0, "Base"}, {1, "Shoulder"}, {2, "Elbow"}, {3, "Grip"}})
            d.config.ChannelLabel[c] = QString::fromLatin1(label);
        d.config.SequenceName[0] = QStringLiteral("Wave");
        w.ConfigRefresh();
        // The sequence is saved under a name first, because the title checked below begins with
        // that name.
        work_.files.nextPath = work_.folder.filePath(QStringLiteral("arm.dat"));
        ui(w).SaveBuffer->trigger();
        work_.messages.clear(); // "Data Saved!"
        // With a step selected there is a highlight the picture could wrongly contain; the colour
        // check below relies on it.
        stepList(w).setSelectedIndex(2);
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.legendBox(2)->click(); // Elbow not shown
        QTRY_COMPARE(t.legendBox(3)->text(), QStringLiteral("Grip"));

        work_.files.nextPath = work_.folder.filePath(QStringLiteral("arm.svg"));
        t.exportPicture();
        QVERIFY(work_.messages.messages.isEmpty());
        const QString svg = QString::fromUtf8(readAll(work_.folder.filePath("arm.svg")));
        // Matches the whole content of a text element: "Grip" is found in "<text x='1'> Grip
        // </text>" but not in "Grip 2". Escaping keeps the dot of "arm.dat" literal.
        const auto asText = [&svg](const QString &text) {
            return svg.contains(QRegularExpression(QStringLiteral("<text[^>]*>\\s*%1\\s*</text>")
                                                       .arg(QRegularExpression::escape(text))));
        };
        QVERIFY2(asText(QStringLiteral("arm.dat \u00B7 Sequence 0 \u00B7 Wave")),
                 qPrintable(svg.left(2000)));
        for (const char *label : {"Base", "Shoulder", "Grip"})
            QVERIFY2(asText(QLatin1String(label)), label);
        // Stricter than asText(): the hidden channel's label may stand nowhere, not even inside a
        // longer text.
        QVERIFY(!svg.contains(QStringLiteral("Elbow")));
        QVERIFY(asText(QStringLiteral("0 ms")));
        QVERIFY(!svg.contains(QStringLiteral("Drag here")));
        QVERIFY(!svg.contains(QStringLiteral("#ddebfa"), Qt::CaseInsensitive)); // the selection

        // The PNG alike: taller than the plot by the title and the legend.
        work_.files.nextPath = work_.folder.filePath(QStringLiteral("arm.png"));
        t.exportPicture();
        const QImage png(work_.folder.filePath(QStringLiteral("arm.png")));
        QVERIFY(!png.isNull());
        // The PNG has two pixels per unit of the plot. For a plot 300 high the picture needs at
        // least 602 rows, as 601 / 2 is still 300.
        QVERIFY(png.height() / 2 > t.plot()->height());
        QCOMPARE(png.width() / 2, t.plot()->width());
    }

    void aFullDiskKeepsTheOldPicture_data() { bothFormats(); }
    void aFullDiskKeepsTheOldPicture()
    {
        QFETCH(QString, name);
        SmallTmpfs disk(64 * 1024);
        SERVO_RUN_WHERE_MOUNTED(disk);
        const QString target = disk.path(name);
        QVERIFY(writeAll(target, QByteArray(1000, 'o')));
        QVERIFY(disk.fill());
        exportFailsKeepingTheOldPicture(target);
    }

    // The system refuses a write past the process's file size limit as it
    // refuses one on a full disk: with nothing written, and cut short.
    void beyondTheFileSizeLimitKeepsTheOldPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("PNG, nothing written") << QStringLiteral("plot.png") << 0;
        QTest::newRow("PNG, cut short") << QStringLiteral("plot.png") << 300;
        QTest::newRow("SVG, nothing written") << QStringLiteral("plot.svg") << 0;
        QTest::newRow("SVG, cut short") << QStringLiteral("plot.svg") << 300;
    }
    void beyondTheFileSizeLimitKeepsTheOldPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        const QString target = work_.folder.filePath(name);
        QVERIFY(writeAll(target, QByteArray(1000, 'o')));
        const FileSizeLimit small(limit); // a refused write, not the end of the process
        QVERIFY2(small.isSet(), qPrintable(small.whyNot()));
        exportFailsKeepingTheOldPicture(target);
    }

    void anUnwritableFolderIsReported()
    {
        Form1 &w = work_.open();
        // The folder "missing" is never created, so here the file can't even be opened, unlike the
        // tests above, where writing fails.
        const QString target = work_.folder.filePath(QStringLiteral("missing/plot.svg"));
        work_.files.nextPath = target;
        Form1Access::timelineWindow(w).exportPicture();
        QCOMPARE(work_.messages.messages.size(), 1);
        QVERIFY(work_.messages.messages[0].text.startsWith(QStringLiteral("Picture Not Saved!\n") +
                                                           target + QLatin1Char('\n')));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestTimelinePicture)
#include "tst_timelinepicture.moc"
