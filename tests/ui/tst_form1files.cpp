// The file commands from the main window's menus, through its seams.

#include "files/FileFormat.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace seq;
using Message = test::RecordingMessenger::Message;

namespace {

// The main window with recording seams installed.
using Window = test::WindowRig;

// A file that cannot be opened reads as empty, so a save that wrote nothing fails the caller's
// content check instead of stopping here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A buffer file of two sequences, six channels and labels of its own.
QByteArray workFile()
{
    // The values are picked so that a load can be told from a fresh window: three steps in two
    // sequences, own labels, one narrowed limit and fewer channels than kChannels.
    Declaration d;
    for (int c = 0; c < kChannels; ++c)
        d.config.ChannelLabel[c] = QStringLiteral("J%1").arg(c);
    // The comma checks that a label holding punctuation comes back from the file whole.
    d.config.ChannelLabel[2] = QStringLiteral("Wrist, left");
    d.config.ConstraintMax[2] = 60;
    d.config.ChannelCount = 6;
    d.config.SequenceName[0] = QStringLiteral("Wave");
    d.store.StepCount[0] = 2;
    // Sequence 7 lies apart from sequence 0, so the empty sequences between them have to keep
    // their places in the file.
    d.store.StepCount[7] = 1;
    for (int c = 0; c < kChannels; ++c) {
        d.store.Sequences[0].position(c, 0) = 100;
        d.store.Sequences[0].position(c, 1) = 200;
        d.store.Sequences[7].position(c, 0) = 50;
    }
    d.store.Sequences[0].StepTime = {500, 40};
    return files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value();
}

} // namespace

// Each test builds its own window, puts the path the file dialog will return in nextPath, triggers
// a menu action and then compares the recorded messages with the window and its store.
class TestForm1Files : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and skips the function if the check fails.
    // Replacing dir_ also removes the previous test's folder, so no file carries over.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void saveBufferFromTheMenu();
    void loadBufferShowsTheLoadedWork();
    void failedLoadLeavesTheWindow();
    void loadConfigShowsLabelsAfterTheMessage();
    void saveConfigFromTheMenu();

private:
    QString path(const char *name) const { return dir_->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestForm1Files::saveBufferFromTheMenu()
{
    Window win;
    QTest::mouseClick(test::ui(win.w).CommandAdd, Qt::LeftButton); // one step in sequence 0
    win.dialog.nextPath = path("mine.dat");
    test::ui(win.w).SaveBuffer->trigger();
    QCOMPARE(win.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));
    QCOMPARE(win.dialog.shown.at(0).fileName, QStringLiteral("Sequences 1"));
    const QByteArray saved = readAll(win.dialog.nextPath);
    // The index gives the step count of each sequence in turn: 1 for sequence 0, which got the
    // added step, then 0 for sequence 1.
    QVERIFY(saved.contains("Index\r\n 1 \r\n 0 \r\n"));
    // The single step is twelve positions of 128 and the time 1000, each followed by a tab.
    // "Sequence 1" coming right after shows that no second step was written.
    QVERIFY(saved.contains("Sequence 0\r\n128\t128\t128\t128\t128\t128\t128\t128\t128\t128\t128\t"
                           "128\t1000\t\r\nSequence 1\r\n"));
}

void TestForm1Files::loadBufferShowsTheLoadedWork()
{
    Window win;
    // isVisible() is false for any child of a hidden window, so the slider checks below need the
    // window shown.
    win.w.show();
    win.dialog.nextPath = path("work.dat");
    QFile file(win.dialog.nextPath);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(workFile()) > 0);
    // Closing flushes the buffered bytes to disk before the window opens the same file.
    file.close();
    // Work in another sequence gives the load something to replace: it has to return to sequence 0
    // and drop this step.
    test::ui(win.w).CommandMoreSeq->click(); // sequence 1 shown
    QTest::mouseClick(test::ui(win.w).CommandAdd, Qt::LeftButton);
    // Adding a step counts as a change, so the flag is cleared to prove that the load itself sets
    // it.
    win.d.store.SequencesChanged = false;

    test::ui(win.w).LoadBuffer->trigger();
    QCOMPARE(win.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));
    QCOMPARE(win.d.store.CurrentSequence, std::uint8_t(0));
    QVERIFY(bool(win.d.store.SequencesChanged));
    QCOMPARE(test::ui(win.w).ListSequence->model()->rowCount(), 2);
    QVERIFY(test::ui(win.w).ListSequence->model()->index(1, 0).data().toString().startsWith(
        QStringLiteral("36 \u00B0\t36 \u00B0\t")));
    QCOMPARE(test::ui(win.w).LabelSeq->text(), QStringLiteral("Sequence N\u00B0 0"));
    QCOMPARE(test::ui(win.w).LabelStep->text(), QStringLiteral("Step N\u00B0 ..."));
    // A step takes 14 bytes, and the total covers all sequences: 2 steps in sequence 0 and 1 in
    // sequence 7 make 3 * 14 = 42.
    QCOMPARE(test::ui(win.w).LabelByte->text(), QStringLiteral("42 bytes"));
    QCOMPARE(test::ui(win.w).LabelChannels[2]->text(), QStringLiteral("Wrist, left"));
    QCOMPARE(test::ui(win.w).CWSlide1[2]->caption(), QStringLiteral("Wrist, left"));
    QCOMPARE(test::ui(win.w).LabelSequenceName->text(), QStringLiteral("Wave"));
    // With six channels, index 5 is the last slider shown and index 6 the first one hidden.
    QVERIFY(test::ui(win.w).CWSlide1[5]->isVisible());
    QVERIFY(!test::ui(win.w).CWSlide1[6]->isVisible());
    QCOMPARE(win.d.config.ConstraintMax[2], std::int16_t(60));
    QCOMPARE(test::ui(win.w).CWSlide1[2]->axisMaximum(),
             255); // only the dialog narrows the sliders
    QCOMPARE(win.d.store.StepCount[1], std::int16_t(0));
    QCOMPARE(win.d.store.StepCount[7], std::int16_t(1));
}

void TestForm1Files::failedLoadLeavesTheWindow()
{
    Window win;
    win.w.show();
    QTest::mouseClick(test::ui(win.w).CommandAdd, Qt::LeftButton);
    QTest::mouseClick(test::ui(win.w).CommandAdd, Qt::LeftButton);
    // The row and step texts are taken before the load, so the checks compare with what the user
    // saw and not with fixed strings.
    const QString rows = test::ui(win.w).ListSequence->model()->index(0, 0).data().toString();
    const QString step = test::ui(win.w).LabelStep->text();
    win.d.store.SequencesChanged = false;
    // This file is never created, so opening it fails with ENOENT, whose system text ends the
    // expected message.
    win.dialog.nextPath = path("missing.dat");
    test::ui(win.w).LoadBuffer->trigger();
    QCOMPARE(win.messenger.messages,
             (QList<Message>{{"Load", QStringLiteral("Data Not Loaded!\n%1 cannot be read: %2")
                                          .arg(QDir::toNativeSeparators(path("missing.dat")),
                                               QString::fromLocal8Bit(strerror(ENOENT)))}}));
    QCOMPARE(test::ui(win.w).ListSequence->model()->rowCount(), 2);
    QCOMPARE(test::ui(win.w).ListSequence->model()->index(0, 0).data().toString(), rows);
    QCOMPARE(test::ui(win.w).LabelStep->text(), step);
    QCOMPARE(win.d.store.StepCount[0], std::int16_t(2));
    QVERIFY(!win.d.store.SequencesChanged);

    // Messages add up over the window's life; without this the failed load's message would hide
    // whether cancelling is silent.
    win.messenger.clear();
    win.dialog.nextPath.clear(); // cancelled
    test::ui(win.w).LoadBuffer->trigger();
    QVERIFY(win.messenger.messages.isEmpty());
    QCOMPARE(test::ui(win.w).ListSequence->model()->rowCount(), 2);
}

void TestForm1Files::loadConfigShowsLabelsAfterTheMessage()
{
    Window win;
    win.dialog.nextPath = path("work.dat");
    QFile file(win.dialog.nextPath);
    // A whole buffer file serves as the source, which shows that loading a configuration takes the
    // labels and leaves the file's sequences alone.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(workFile()) > 0);
    file.close();
    // One step here against two in the file's sequence 0 makes the row count tell whether the list
    // was replaced.
    QTest::mouseClick(test::ui(win.w).CommandAdd, Qt::LeftButton);
    QString labelWhileShown;
    // The callback runs while the message is being given, the only moment at which the old label
    // "Ch2" can still be seen.
    win.messenger.onMessage = [&](const Message &) {
        labelWhileShown = test::ui(win.w).LabelChannels[2]->text();
    };
    test::ui(win.w).LoadConfig->trigger();
    QCOMPARE(win.messenger.messages, (QList<Message>{{"Load", "Configuration Loaded!"}}));
    QCOMPARE(labelWhileShown, QStringLiteral("Ch2"));
    QCOMPARE(test::ui(win.w).LabelChannels[2]->text(), QStringLiteral("Wrist, left"));
    QCOMPARE(test::ui(win.w).ListSequence->model()->rowCount(), 1); // the store and the list stay
    QCOMPARE(win.d.store.StepCount[7], std::int16_t(0));
}

void TestForm1Files::saveConfigFromTheMenu()
{
    Window win;
    win.dialog.nextPath = path("mine.cfg");
    test::ui(win.w).SaveConfig->trigger();
    QCOMPARE(win.messenger.messages, (QList<Message>{{"Save", "Configuration Saved!"}}));
    QCOMPARE(win.dialog.shown.at(0).fileName, QStringLiteral("Configuration 1"));
    // Counting line ends checks the length of the file and its CR LF endings together; an
    // unreadable file would count 0.
    QCOMPARE(readAll(win.dialog.nextPath).count("\r\n"), files::kConfigLines);
}

QTEST_MAIN(TestForm1Files)
#include "tst_form1files.moc"
