// Recovery copies in the main window: a restored copy keeps the file of its
// work and is not lost to a file named at the start, a copy that cannot be
// restored is kept aside and said so, work that no buffer file can hold is
// not saved into one, and a copy that cannot be written is said once.

#include "files/FileFormat.h"
#include "history/RecoveryCopy.h"
#include "history/RecoveryKeeper.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

// The main window with recording seams; "Quit" counts instead of ending.
struct Window : test::WindowRig {
    int rows() const { return ui(w).ListSequence->model()->rowCount(); }
    QString title() const { return w.windowTitle(); }
    RecoveryKeeper &keeper() { return *Form1Access::recovery(w); }
};

QString titled(const QString &name)
{
    return name + QStringLiteral("[*] - Servo Sequencer 1.0.0");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Work whose first sequences hold `steps` steps in all, channel 0 called `label`.
std::unique_ptr<files::BufferData> work(int steps, const QString &label)
{
    Declaration d;
    d.config.ChannelLabel[0] = label;
    for (int n = 0; n < kSequences && steps > 0; ++n) {
        d.store.StepCount[n] = std::int16_t(std::min(steps, kSteps));
        for (int k = 0; k < d.store.StepCount[n]; ++k)
            d.store.Sequences[n].position(3, k) = std::uint8_t(40 + k % 100);
        steps -= d.store.StepCount[n];
    }
    return files::BufferData::from(d.config, d.store);
}

} // namespace

class TestForm1Recovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        folder_ = path("recovery");
        QVERIFY(QDir().mkpath(folder_));
    }

    // Work of arm.dat left by a crash comes back as arm.dat's, unsaved.
    void restoredCopyKeepsTheFileOfItsWork()
    {
        QVERIFY(writeFile(path("arm.dat"), files::writeBufferFile(*work(3, "Arm")).value()));
        {
            Window crashed;
            crashed.w.keepRecoveryCopies(folder_);
            crashed.w.openFile(path("arm.dat"));
            ui(crashed.w).CommandAdd->click();
            crashed.keeper().keepPastEnd(); // left behind, as by a crash
        }
        Window next;
        next.messenger.answer = Answer::Restore;
        next.w.keepRecoveryCopies(folder_);
        QCOMPARE(next.messenger.questions.size(), 1);
        QCOMPARE(next.rows(), 4);
        QCOMPARE(next.title(), titled("arm.dat"));
        QVERIFY(next.w.isWindowModified());
        next.dialog.nextPath.clear();
        ui(next.w).SaveBuffer->trigger();
        QCOMPARE(next.dialog.shown.last().fileName, path("arm.dat"));
        // Its own copy records the file too.
        const recovery::ReadCopy own = recovery::readCopy(readAll(next.keeper().copyPath()));
        QVERIFY(own.copy);
        QCOMPARE(own.copy->workFile, path("arm.dat"));
    }

    // A file named on the command line waits for the question about the
    // restored work.
    void fileNamedAtTheStartAsksFirst_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancel") << Answer::Cancel << "" << false;
        QTest::newRow("discard") << Answer::Discard << "" << true;
        QTest::newRow("save") << Answer::Save << "kept.dat" << true;
        QTest::newRow("save cancelled") << Answer::Save << "" << false;
    }

    void fileNamedAtTheStartAsksFirst()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, savePath);
        QFETCH(bool, opens);
        QVERIFY(writeFile(folder_ + "/left.dat", files::writeBufferFile(*work(4, "Left")).value()));
        QVERIFY(writeFile(path("real.dat"), files::writeBufferFile(*work(2, "Real")).value()));
        Window win;
        win.messenger.answer = Answer::Restore;
        win.w.keepRecoveryCopies(folder_);
        QCOMPARE(win.rows(), 4);

        win.messenger.answer = answer;
        win.dialog.nextPath = savePath.isEmpty() ? QString() : path(savePath);
        win.w.openFile(path("real.dat"));
        QCOMPARE(win.messenger.questions.size(), 2);
        QCOMPARE(win.messenger.questions[1].text,
                 QStringLiteral("The sequences have unsaved changes. Save them before opening "
                                "real.dat?"));
        QCOMPARE(win.messenger.questions[1].buttons,
                 (QList<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
        QCOMPARE(win.rows(), opens ? 2 : 4);
        QCOMPARE(win.title(), titled(opens ? "real.dat" : "Untitled"));
        QCOMPARE(win.w.isWindowModified(), !opens);
        // Kept work keeps its copy.
        QCOMPARE(QFile::exists(win.keeper().copyPath()), !opens);
        if (!savePath.isEmpty())
            QCOMPARE(files::readBufferFile(readAll(path(savePath))).data->stepCount[0],
                     std::int16_t(4));
    }

    // Nothing unsaved: the file opens at once.
    void fileNamedAtTheStartOpensOverNothing()
    {
        QVERIFY(writeFile(path("real.dat"), files::writeBufferFile(*work(2, "Real")).value()));
        Window win;
        win.w.keepRecoveryCopies(folder_);
        win.w.openFile(path("real.dat"));
        QVERIFY(win.messenger.questions.isEmpty());
        QCOMPARE(win.rows(), 2);
    }

    // The editor goes on past 2340 steps; the copy keeps them and comes back.
    void copyOfMoreStepsThanAFileHoldsRestores()
    {
        const QByteArray copy = recovery::writeCopy(*work(2341, "Big"), QString()).value();
        QVERIFY(writeFile(folder_ + "/big.dat", copy));
        Window win;
        win.messenger.answer = Answer::Restore;
        win.w.keepRecoveryCopies(folder_);
        QCOMPARE(Form1Access::declaration(win.w).store.StepCount[9], std::int16_t(37));
        QCOMPARE(win.rows(), 256);
        QVERIFY(!QFile::exists(folder_ + "/big.dat"));

        // Saving it would write a file that no load takes: refused, saying
        // why, the old file whole, the work still unsaved.
        const QByteArray old = files::writeBufferFile(*work(1, "Old")).value();
        QVERIFY(writeFile(path("old.dat"), old));
        win.messenger.clear();
        win.dialog.nextPath = path("old.dat");
        ui(win.w).SaveBuffer->trigger();
        QCOMPARE(win.messenger.texts().last(),
                 QStringLiteral("Data Not Saved!\n2341 steps: a buffer file holds at most 2340"));
        QVERIFY(!win.messenger.texts().contains("Data Saved!"));
        QCOMPARE(readAll(path("old.dat")), old);
        QVERIFY(win.w.isWindowModified());
        QVERIFY(QFile::exists(win.keeper().copyPath()));
    }

    // A copy that cannot be restored stays, out of the way, and the user is
    // told which copy, why and where.
    void unrestorableCopyIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QString>("why");
        const QByteArray good = recovery::writeCopy(*work(5, "Good"), path("arm.dat")).value();
        QTest::newRow("cut short") << good.left(good.size() / 2) << "it ends too early";
        QByteArray damaged = good;
        damaged.replace("Index", "Indx");
        QTest::newRow("damaged") << damaged << "it is damaged";
        QTest::newRow("empty") << QByteArray() << "it ends too early";
    }

    void unrestorableCopyIsKeptAside()
    {
        QFETCH(QByteArray, copy);
        QFETCH(QString, why);
        QVERIFY(writeFile(folder_ + "/left.dat", copy));
        const QString kept = RecoveryKeeper::keptFolder(folder_) + "/left.dat";
        Window win;
        win.messenger.answer = Answer::Restore;
        win.w.keepRecoveryCopies(folder_);
        QCOMPARE(win.messenger.messages.size(), 1);
        const QString text = win.messenger.messages[0].text;
        QVERIFY2(text.startsWith("The recovery copy of the unsaved work from "), qPrintable(text));
        QVERIFY2(text.contains(" cannot be restored: " + why), qPrintable(text));
        QVERIFY2(text.endsWith("The copy is kept in " + QDir::toNativeSeparators(kept) + "."),
                 qPrintable(text));
        QCOMPARE(readAll(kept), copy);
        QVERIFY(!QFile::exists(folder_ + "/left.dat"));
        QCOMPARE(win.rows(), 0);
        QVERIFY(!win.w.isWindowModified());

        // Not offered again, and still there.
        Window other;
        other.w.keepRecoveryCopies(folder_);
        QVERIFY(other.messenger.questions.isEmpty());
        QCOMPARE(readAll(kept), copy);
    }

    // A copy that cannot be written is said once, and written when it can be.
    void copyThatCannotBeWrittenIsSaidOnce()
    {
        // A file where the folder should be: the folder cannot be made.
        const QString blocked = path("blocked");
        QVERIFY(writeFile(blocked, "in the way"));
        Window win;
        win.w.keepRecoveryCopies(blocked + "/recovery");
        win.keeper().setDelay(20);
        ui(win.w).CommandAdd->click();
        QTRY_COMPARE(win.messenger.messages.size(), 1);
        const QString text = win.messenger.messages[0].text;
        QVERIFY2(text.startsWith("The copy of your unsaved work that would bring it back after a "
                                 "crash cannot be written in " +
                                 QDir::toNativeSeparators(blocked + "/recovery") + ": "),
                 qPrintable(text));
        ui(win.w).CommandAdd->click();
        QTest::qWait(200); // several tries
        QCOMPARE(win.messenger.messages.size(), 1);
        QVERIFY(win.keeper().isPending()); // and tries again

        QVERIFY(QFile::remove(blocked));
        QTRY_VERIFY(QFile::exists(win.keeper().copyPath()));
        const recovery::ReadCopy copy = recovery::readCopy(readAll(win.keeper().copyPath()));
        QVERIFY(copy.copy);
        QCOMPARE(copy.copy->data->stepCount[0], std::int16_t(2));
        QCOMPARE(win.messenger.messages.size(), 1);
    }

private:
    QString path(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
};

QTEST_MAIN(TestForm1Recovery)
#include "tst_form1recovery.moc"
