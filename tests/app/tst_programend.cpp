// The end of the real program, as it ships: servo-sequencer runs as a
// process (offscreen, with data, settings and runtime folders of the test's
// own), the driver plugin (tests/app/driver) plays the user inside it, and
// each way of quitting must end with status 0 and leave no recovery copy.

#include "app/DrivenProgram.h"
#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"
#include "support/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;

namespace {

using test::kProgram;

// A file that cannot be opened reads as empty, so the caller has to judge the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        environment_ = test::drivenEnvironment(QProcessEnvironment::systemEnvironment());
        QVERIFY(test::makeXdgFolders(home_->path(), &environment_));
        recovery_ = home_->filePath("XDG_DATA_HOME/Servo Sequencer/recovery");
        QVERIFY(QFileInfo(kProgram).isExecutable());
    }

    void quitLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("saves");
        // The copy is waited for, so that there is one to remove.
        const QString changed =
            QStringLiteral("click CommandAdd; wait-file %1/*.dat; trigger Quit");
        QTest::newRow("nothing changed") << "trigger Quit" << false;
        QTest::newRow("unsaved, discarded") << changed + "; answer Discard" << false;
        QTest::newRow("unsaved, saved") << changed + "; answer Save; save %2; answer OK" << true;
    }

    void quitLeavesNothingBehind()
    {
        QFETCH(QString, script);
        QFETCH(bool, saves);
        const QString saved = home_->filePath("saved.dat");
        // Both places are filled in one pass: %1 is the recovery folder and %2 the file to save.
        // The driver splits the script at each ';', so neither path may contain one.
        environment_.insert("SERVO_DRIVER_SCRIPT", script.arg(recovery_, saved));

        QProcess program;
        program.setProcessEnvironment(environment_);
        // The driver logs to standard error; merging the channels puts its lines into the output
        // that is checked and shown on failure.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(kProgram, {});
        QVERIFY(program.waitForStarted());
        // Leaves room for the recovery delay, which the scripts with a change sit through, and a
        // minute for the rest.
        const bool finished = program.waitForFinished(RecoveryKeeper::kDelayMs + 60000);
        const QByteArray output = program.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(program.exitCode() == 0, output.constData());
        // Status 0 alone would also fit a program that ended by itself. The driver only queues the
        // action before it logs the gesture, so this line is written before quitting begins.
        QVERIFY2(output.contains("driver: trigger Quit"), output.constData());

        // Hidden files count too, so a leftover whose name starts with a dot also fails the test.
        QCOMPARE(QDir(recovery_).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY2(QFile::exists(saved) == saves, output.constData());
        if (saves) {
            const auto file = files::readBufferFile(readAll(saved));
            QVERIFY(file.ok());
            // The script clicked CommandAdd once, hence one step in the first sequence's count.
            QCOMPARE(file.data->stepCount[0], std::int16_t(1));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
    QProcessEnvironment environment_;
    QString recovery_;
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
